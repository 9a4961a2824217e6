/*
 * Writes a line about a memory fault to standard error and then passes the signal on to whoever
 * handled it before. A CrashReport publishes its world and tick through globals, because a signal
 * handler is given no object of its own. Its destructor clears them, after which the handler stays
 * installed but only forwards. On Windows the class does nothing.
 */
#include "sim/scenario/run/crash_report.h"

#if defined(_WIN32)

namespace Lanternwick::Sim {
// Wine and Windows report unhandled exceptions themselves.
CrashReport::CrashReport(const World&, const std::atomic<std::uint64_t>&) {}
CrashReport::~CrashReport() = default;
void CrashReport::set_epilogue(std::string_view) {}
} // namespace Lanternwick::Sim

#else

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Lanternwick::Sim {

namespace {

// Null outside a run. The handler prints only when world and tick are both set, so a
// half-published pair counts as no run.
std::atomic<const World*> g_world{nullptr};
std::atomic<const std::atomic<std::uint64_t>*> g_tick{nullptr};
// A fixed buffer, so that the handler can print it without allocating memory.
char g_epilogue[256] = {};
struct sigaction g_previous_segv;
struct sigaction g_previous_bus;

void report(int signal, siginfo_t* info, void* context) {
    const World* world = g_world.load();
    const auto* tick = g_tick.load();
    // Only faults raised by the processor during a run; whatever else travels on untouched.
    if (world != nullptr && tick != nullptr && info != nullptr && info->si_code > 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        // Rounds down to the start of the 4096-byte page: 0x7F0012345678 becomes 0x7F0012345000.
        const auto page = reinterpret_cast<const void*>(address & ~std::uintptr_t{0xFFF});
        const char* what = world->in_unloaded_code(info->si_addr) ? " (code of an unloaded library)"
                           : world->was_destroyed(page)           ? " (memory of a destroyed object)"
                                                                  : "";
        char line[200];
        // The longest line, with 16 hex digits, 20 digits of tick and the longer note, is 133
        // bytes, so the length returned never exceeds the buffer.
        const int length = std::snprintf(
            line, sizeof line,
            "[SIM] crash: access violation at 0x%012llX outside any fault guard, tick %llu%s\n",
            static_cast<unsigned long long>(address), static_cast<unsigned long long>(tick->load()), what);
        if (length > 0) {
            [[maybe_unused]] const auto written = ::write(2, line, static_cast<std::size_t>(length));
        }
        if (g_epilogue[0] != '\0') {
            [[maybe_unused]] const auto written = ::write(2, g_epilogue, std::strlen(g_epilogue));
        }
    }
    const struct sigaction& previous = signal == SIGBUS ? g_previous_bus : g_previous_segv;
    // The flag tells which form of handler was stored, and calling the wrong one would pass the
    // wrong arguments.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    // When nobody else handles the signal, the default action is restored and the signal raised
    // again, so the process ends by that signal.
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void install_once() {
    // Installed for the life of the process: handlers installed after it (the mod's guard) chain to it,
    // so it is never taken out again; between runs it stays silent.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = report;
        // SA_ONSTACK lets the handler run after a stack overflow if the thread has an alternate
        // stack. SA_NODEFER keeps the signal unblocked, so the raise in the handler takes effect
        // at once.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, &g_previous_segv);
        sigaction(SIGBUS, &action, &g_previous_bus);
        return true;
    }();
    (void)installed;
}

} // namespace

CrashReport::CrashReport(const World& world, const std::atomic<std::uint64_t>& tick) {
    install_once();
    // Only the addresses are kept, so world and tick must outlive this object.
    g_tick.store(&tick);
    g_world.store(&world);
}

CrashReport::~CrashReport() {
    g_world.store(nullptr);
    g_tick.store(nullptr);
}

void CrashReport::set_epilogue(std::string_view line) {
    // Keeps at most 255 bytes and the closing zero. An empty line switches the epilogue off, and
    // the text outlasts the CrashReport until it is set again.
    const std::size_t length = std::min(line.size(), sizeof g_epilogue - 1);
    std::memcpy(g_epilogue, line.data(), length);
    g_epilogue[length] = '\0';
}

} // namespace Lanternwick::Sim

#endif
