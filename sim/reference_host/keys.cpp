// Key state and the focus of the game's window, process-wide like the operating system's, and the queries
// the mod calls for them.
#include "sim/reference_host/host.h"

#include <array>
#include <atomic>

namespace Lanternwick::Sim {

namespace {
std::array<std::atomic<bool>, 256> g_keys_down{};
std::atomic<bool> g_focus{true};
} // namespace

void Host::set_focus(bool focused) {
    g_focus = focused;
}

bool Host::has_focus() {
    return g_focus;
}

void Host::set_key_down(std::uint32_t virtual_key, bool down) {
    if (virtual_key < g_keys_down.size()) {
        g_keys_down[virtual_key] = down;
    }
}

bool Host::key_down(std::uint32_t virtual_key) {
    return virtual_key < g_keys_down.size() && g_keys_down[virtual_key];
}

} // namespace Lanternwick::Sim

// Whether the game's window has the focus (1) or another program's (0); the mod asks for it on Linux, and
// looks for it in the host library on Windows (x86-64 has one calling convention).
extern "C" SIM_API int LanternwickHostFocus() {
    return Lanternwick::Sim::Host::has_focus() ? 1 : 0;
}

#if !defined(_WIN32)
// Bit 15 set while the key is down, as on Windows.
extern "C" SIM_API short GetAsyncKeyState(int virtual_key) {
    return Lanternwick::Sim::Host::key_down(static_cast<std::uint32_t>(virtual_key))
               ? static_cast<short>(0x8000)
               : 0;
}
#else
// On Windows the mod keeps the system's GetAsyncKeyState and asks the host library for this key source
// first; answers as GetAsyncKeyState does.
extern "C" SIM_API short __stdcall LanternwickHostKeyState(int virtual_key) {
    return Lanternwick::Sim::Host::key_down(static_cast<std::uint32_t>(virtual_key))
               ? static_cast<short>(0x8000)
               : 0;
}
#endif
