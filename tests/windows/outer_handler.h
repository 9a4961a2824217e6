// A vectored exception handler last in line, standing for whoever handles an exception after the fault
// guard: it takes the codes it was armed with, counts them and lets the thread go on.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace Lanternwick::Testing {

class OuterHandler {
public:
    explicit OuterHandler(DWORD code) {
        s_code = code;
        s_seen = 0;
        handle_ = AddVectoredExceptionHandler(0, on_exception);
    }
    ~OuterHandler() { RemoveVectoredExceptionHandler(handle_); }
    OuterHandler(const OuterHandler&) = delete;
    OuterHandler& operator=(const OuterHandler&) = delete;

    int seen() const { return s_seen; }

private:
    static LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
        if (info->ExceptionRecord->ExceptionCode != s_code) {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        ++s_seen;
        // A hardware breakpoint leaves the thread on its int3; step over it.
        auto* next = reinterpret_cast<const unsigned char*>(info->ContextRecord->Rip);
        if (s_code == EXCEPTION_BREAKPOINT && *next == 0xCC) {
            info->ContextRecord->Rip += 1;
        }
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static inline std::atomic<DWORD> s_code{0};
    static inline std::atomic<int> s_seen{0};
    void* handle_;
};

} // namespace Lanternwick::Testing
