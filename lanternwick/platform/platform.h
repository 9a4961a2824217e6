// The mod's few operating-system calls. Everything that differs between the Windows build and the Linux
// build lives behind this seam; the rest of the mod is the same code on both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Lanternwick::Platform {

// Whether the key with this Windows virtual-key code is down now (bit 15 of GetAsyncKeyState).
bool key_down(std::uint32_t virtual_key);

// Whether the game's window has the focus, so that a key press is meant for the game: the foreground
// window belongs to this process. A key pressed in another program is none of the mod's business.
bool game_has_focus();

// Full file name of the library that holds the mod's code, or nothing when it cannot be had or is
// 260 wide characters or longer.
std::optional<std::wstring> own_library_path();

// Keeps the library that holds the mod's code in memory for the rest of the process, however often it is
// unloaded: the host cannot take back a hook once registered, and the hook's code must stay where it is.
// False when the system refused.
bool pin_own_library();

// Last-write time of a file, following symbolic links; nothing when the file cannot be examined.
std::optional<std::int64_t> file_write_time(const std::wstring& path);

// Replaces the file at target with the file at replacement in one step, so that target names the old or the
// new contents at every moment, never a part of either. False when that could not be done, target missing
// included; both files then stay as they were.
bool replace_file(const std::wstring& replacement, const std::wstring& target);

// Exception codes in the form the game's platform raises them.
inline constexpr std::uint32_t kAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kBreakpoint = 0x80000003;
inline constexpr std::uint32_t kSingleStep = 0x80000004;
inline constexpr std::uint32_t kStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t kStackBufferOverrun = 0xC0000409;
inline constexpr std::uint32_t kFailFast = 0xC0000602;
inline constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kFloatInvalid = 0xC0000090;

// Runs step(context) under the fault guard. Returns true when it ran to the end; false when a fault (or a
// C++ exception leaving the step) was caught, with its code in fault_code. Faults the guard must not
// catch (breakpoint, single step, stack overflow, stack buffer overrun, fail-fast) travel on as if no
// guard were there. The step must not rely on destructors of its own locals running after a fault.
bool run_guarded(void (*step)(void*), void* context, std::uint32_t& fault_code);

} // namespace Lanternwick::Platform
