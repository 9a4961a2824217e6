// Windows side of the platform seam. The fault guard is structured exception handling on the guarded
// step's own frame; key state comes from GetAsyncKeyState and the focus from the foreground window, or both
// from the host's own sources when the host library offers them.
#include "platform/platform.h"

#include <windows.h>

namespace Lanternwick::Platform {

// ---------------------------------------------------------------------------------------------------------
// Keys

namespace {

using KeyStateFn = SHORT(WINAPI*)(int);

// A host that drives the keys itself (the reference host in tests) exports its key source under this name;
// any other host leaves the query to the system.
constexpr char kHostKeySource[] = "LanternwickHostKeyState";
constexpr wchar_t kHostLibrary[] = L"UE4SS.dll";

KeyStateFn key_source() {
    static const KeyStateFn source = [] {
        if (HMODULE host = GetModuleHandleW(kHostLibrary); host != nullptr) {
            if (FARPROC found = GetProcAddress(host, kHostKeySource); found != nullptr) {
                return reinterpret_cast<KeyStateFn>(reinterpret_cast<void (*)()>(found));
            }
        }
        return static_cast<KeyStateFn>(&GetAsyncKeyState);
    }();
    return source;
}

} // namespace

bool key_down(std::uint32_t virtual_key) {
    return (static_cast<unsigned short>(key_source()(static_cast<int>(virtual_key))) & 0x8000u) != 0;
}

namespace {

using FocusFn = int(WINAPI*)();

// The reference host models the focus of a window it does not have; it exports the answer under this name.
constexpr char kHostFocusSource[] = "LanternwickHostFocus";

// The foreground window belongs to this process: the game's window, or one of its own (a console the host
// opened, for instance).
int WINAPI foreground_is_ours() {
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) {
        return 0;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    return process == GetCurrentProcessId() ? 1 : 0;
}

FocusFn focus_source() {
    static const FocusFn source = [] {
        if (HMODULE host = GetModuleHandleW(kHostLibrary); host != nullptr) {
            if (FARPROC found = GetProcAddress(host, kHostFocusSource); found != nullptr) {
                return reinterpret_cast<FocusFn>(reinterpret_cast<void (*)()>(found));
            }
        }
        return static_cast<FocusFn>(&foreground_is_ours);
    }();
    return source;
}

} // namespace

bool game_has_focus() {
    return focus_source()() != 0;
}

// ---------------------------------------------------------------------------------------------------------
// Files

namespace {
// Marks this library; its address finds the library's own file.
const int g_module_marker = 0;
} // namespace

std::optional<std::wstring> own_library_path() {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&g_module_marker), &module) ||
        module == nullptr) {
        return std::nullopt;
    }
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
    if (length < 1 || length >= MAX_PATH) {
        return std::nullopt;
    }
    return std::wstring(buffer, length);
}

bool pin_own_library() {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
    return GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&g_module_marker), &module) != 0;
}

std::optional<std::int64_t> file_write_time(const std::wstring& path) {
    // Opening the file (not the link) follows symbolic links; a zero access mask needs no rights to it.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    FILETIME written{};
    const bool ok = GetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                     written.dwLowDateTime);
}

// ---------------------------------------------------------------------------------------------------------
// Fault guard
//
// The guarded step runs below a frame of its own whose exception handler is found through the unwind
// data, as the compiler's own __try/__except is: nothing is registered, so no handler outlives the step,
// its thread or the library. A caught exception unwinds the step's frames and returns its code.

namespace {

// Codes that travel on as if no guard were there: a debugger's, and the ones after which the process
// must not go on.
bool passes_on(DWORD code) {
    switch (code) {
    case kBreakpoint:
    case kSingleStep:
    case kStackOverflow:
    case kStackBufferOverrun:
    case kFailFast:
        return true;
    default:
        return false;
    }
}

} // namespace

#if defined(_MSC_VER)

bool run_guarded(void (*step)(void*), void* context, std::uint32_t& fault_code) {
    DWORD code = 0;
    __try {
        step(context);
    } __except (code = GetExceptionCode(),
                passes_on(code) ? EXCEPTION_CONTINUE_SEARCH : EXCEPTION_EXECUTE_HANDLER) {
        fault_code = code;
        return false;
    }
    return true;
}

#else

namespace {

// Code a mingw-built C++ runtime raises for a thrown exception; reported for one that leaves a step.
constexpr std::uint32_t kGccCppException = 0x20474343;

// What the guarded call returns when the step ran to the end; any other value is a caught code.
constexpr std::uint64_t kRanToTheEnd = std::uint64_t{1} << 32;

} // namespace

extern "C" {

// Calls step(context) in a frame whose handler is lanternwick_guard_handler below.
std::uint64_t lanternwick_guarded_call(void (*step)(void*), void* context);

// Language handler of that frame. For a code it catches it unwinds every frame above its own (the step's)
// and resumes at the landing point its handler data names, with the code as the call's result. A C++
// exception of this runtime goes on to the catch in run_guarded, which this runtime's unwinder needs.
EXCEPTION_DISPOSITION lanternwick_guard_handler(EXCEPTION_RECORD* record, void* establisher_frame,
                                                CONTEXT* /*context*/, DISPATCHER_CONTEXT* dispatch) {
    const DWORD code = record->ExceptionCode;
    if ((record->ExceptionFlags & EXCEPTION_UNWIND) != 0 || passes_on(code) || code == kGccCppException) {
        return ExceptionContinueSearch;
    }
    const auto landing_rva = *static_cast<const DWORD*>(dispatch->HandlerData);
    RtlUnwindEx(establisher_frame, reinterpret_cast<void*>(dispatch->ImageBase + landing_rva), record,
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(code)), dispatch->ContextRecord,
                dispatch->HistoryTable);
    return ExceptionContinueSearch; // not reached: the unwind resumes at the landing point
}

} // extern "C"

// The frame: 32 bytes of shadow space for the step plus 8 to align the stack, no saved registers. The
// landing point leaves through the same epilogue, with the code in eax.
__asm__(".text\n"
        ".globl lanternwick_guarded_call\n"
        ".def lanternwick_guarded_call; .scl 2; .type 32; .endef\n"
        ".seh_proc lanternwick_guarded_call\n"
        "lanternwick_guarded_call:\n"
        "    subq $40, %rsp\n"
        "    .seh_stackalloc 40\n"
        "    .seh_endprologue\n"
        "    .seh_handler lanternwick_guard_handler, @except\n"
        "    .seh_handlerdata\n"
        "    .rva .Llanternwick_guard_landing\n"
        "    .text\n"
        "    movq %rcx, %rax\n"
        "    movq %rdx, %rcx\n"
        "    callq *%rax\n"
        "    movabsq $0x100000000, %rax\n"
        "    addq $40, %rsp\n"
        "    ret\n"
        ".Llanternwick_guard_landing:\n"
        "    movl %eax, %eax\n"
        "    addq $40, %rsp\n"
        "    ret\n"
        ".seh_endproc\n");

bool run_guarded(void (*step)(void*), void* context, std::uint32_t& fault_code) {
    std::uint64_t result = 0;
    try {
        result = lanternwick_guarded_call(step, context);
    } catch (...) {
        fault_code = kGccCppException;
        return false;
    }
    if (result == kRanToTheEnd) {
        return true;
    }
    fault_code = static_cast<std::uint32_t>(result);
    return false;
}

#endif

} // namespace Lanternwick::Platform
