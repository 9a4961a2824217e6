// Windows side of the platform seam. The fault guard is a vectored exception handler that sends a faulting
// thread back to the recovery point its innermost guarded step saved; key state comes from
// GetAsyncKeyState, or from the host's own key source when the host library offers one.
#include "platform/platform.h"

#include <windows.h>

// Declared again so that the compiler treats the point after the capture as one that can be reached a
// second time, as it would after setjmp.
extern "C" __declspec(dllimport) __attribute__((returns_twice)) void WINAPI
    RtlCaptureContext(PCONTEXT context);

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

namespace {

// Code a mingw-built C++ runtime raises for a thrown exception; reported for one that leaves a step.
constexpr std::uint32_t kGccCppException = 0x20474343;

struct GuardFrame {
    CONTEXT resume;
    volatile DWORD code;
    volatile LONG faulted;
    GuardFrame* outer;
};

// The innermost active frame of each thread. A TLS slot, not a thread_local: the handler must read it
// without any allocation, and emulated thread-locals allocate on first use.
DWORD g_frame_slot = TLS_OUT_OF_INDEXES;

// Raised by the processor for the faulting instruction. Breakpoints, single steps, stack overflow, the
// runtime's fail-fast codes and software exceptions (C++ throws) never match.
bool is_caught_fault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    const DWORD last_error = GetLastError();
    auto* frame = static_cast<GuardFrame*>(TlsGetValue(g_frame_slot));
    SetLastError(last_error);
    if (frame == nullptr || !is_caught_fault(info->ExceptionRecord->ExceptionCode)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    frame->code = info->ExceptionRecord->ExceptionCode;
    frame->faulted = 1;
    *info->ContextRecord = frame->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Installed on first use, first in line; removed when the library unloads, so that no handler is left
// pointing into unloaded code.
class HandlerRegistration {
public:
    HandlerRegistration() {
        g_frame_slot = TlsAlloc();
        if (g_frame_slot != TLS_OUT_OF_INDEXES) {
            handle_ = AddVectoredExceptionHandler(1, on_exception);
        }
    }
    ~HandlerRegistration() {
        if (handle_ != nullptr) {
            RemoveVectoredExceptionHandler(handle_);
        }
        if (g_frame_slot != TLS_OUT_OF_INDEXES) {
            TlsFree(g_frame_slot);
            g_frame_slot = TLS_OUT_OF_INDEXES;
        }
    }
    HandlerRegistration(const HandlerRegistration&) = delete;
    HandlerRegistration& operator=(const HandlerRegistration&) = delete;

private:
    void* handle_ = nullptr;
};

void ensure_handler() {
    static HandlerRegistration registration;
}

// Makes the frame the thread's innermost for its lifetime; every way out of the step pops it.
class ActiveFrame {
public:
    explicit ActiveFrame(GuardFrame& frame) : frame_(frame) {
        frame_.outer = static_cast<GuardFrame*>(TlsGetValue(g_frame_slot));
        TlsSetValue(g_frame_slot, &frame_);
    }
    ~ActiveFrame() { TlsSetValue(g_frame_slot, frame_.outer); }
    ActiveFrame(const ActiveFrame&) = delete;
    ActiveFrame& operator=(const ActiveFrame&) = delete;

private:
    GuardFrame& frame_;
};

} // namespace

bool run_guarded(void (*step)(void*), void* context, std::uint32_t& fault_code) {
    ensure_handler();
    GuardFrame frame;
    frame.code = 0;
    frame.faulted = 0;
    ActiveFrame active(frame);
    RtlCaptureContext(&frame.resume);
    if (frame.faulted != 0) {
        fault_code = frame.code;
        return false;
    }
    try {
        step(context);
    } catch (...) {
        fault_code = kGccCppException;
        return false;
    }
    return true;
}

} // namespace Lanternwick::Platform
