// Linux side of the platform seam. The fault guard is a signal handler with a saved context per guarded
// step; key state comes from a stand-in of GetAsyncKeyState that the reference host drives.
#include "platform/platform.h"

#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Provided by the reference host in place of the Windows call.
extern "C" short GetAsyncKeyState(int virtual_key);

namespace Lanternwick::Platform {

bool key_down(std::uint32_t virtual_key) {
    return (static_cast<unsigned short>(GetAsyncKeyState(static_cast<int>(virtual_key))) & 0x8000u) != 0;
}

namespace {
// Marks this library; its address finds the library's own file.
const int g_module_marker = 0;
} // namespace

std::optional<std::wstring> own_library_path() {
    Dl_info info{};
    if (dladdr(&g_module_marker, &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    std::error_code error;
    auto path = std::filesystem::absolute(std::filesystem::path(info.dli_fname), error);
    if (error) {
        return std::nullopt;
    }
    std::wstring wide = path.wstring();
    if (wide.empty() || wide.size() >= 260) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::int64_t> file_write_time(const std::wstring& path) {
    struct stat st {};
    if (::stat(std::filesystem::path(path).c_str(), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// ---------------------------------------------------------------------------------------------------------
// Fault guard

namespace {

// Code a game built for Windows raises for a C++ exception.
constexpr std::uint32_t kCppException = 0xE06D7363;

struct GuardFrame {
    sigjmp_buf resume;
    std::uint32_t code;
    GuardFrame* outer;
};

thread_local GuardFrame* t_innermost = nullptr;

constexpr std::array<int, 5> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
struct sigaction g_previous[NSIG];

bool passes_on(std::uint32_t code) {
    return code == kBreakpoint || code == kSingleStep || code == kStackOverflow ||
           code == kStackBufferOverrun || code == kFailFast;
}

// The stack running out: the thread's stack pointer has reached the low end of its stack and the fault lies
// next to it. An ordinary bad read elsewhere never matches, wherever the page sits in memory.
bool is_stack_overflow(const siginfo_t* info, const void* context) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) {
        return false;
    }
    void* stack_low = nullptr;
    std::size_t stack_size = 0;
    pthread_attr_getstack(&attr, &stack_low, &stack_size);
    pthread_attr_destroy(&attr);
    const auto fault = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const auto low = reinterpret_cast<std::uintptr_t>(stack_low);
    constexpr std::uintptr_t kNear = 64 * 1024;
#if defined(__x86_64__)
    const auto sp =
        static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
    const bool sp_at_low_end = sp < low + kNear;
    const bool fault_at_sp = fault + kNear > sp && fault < sp + kNear;
    return sp_at_low_end && fault_at_sp;
#else
    (void)context;
    return fault + kNear > low && fault < low + 4096;
#endif
}

std::uint32_t code_of(int signal, const siginfo_t* info, const void* context) {
    switch (signal) {
    case SIGSEGV:
        return is_stack_overflow(info, context) ? kStackOverflow : kAccessViolation;
    case SIGBUS:
        return kAccessViolation;
    case SIGFPE:
        return info->si_code == FPE_INTDIV ? kIntegerDivideByZero : kFloatInvalid;
    case SIGILL:
        return kIllegalInstruction;
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? kSingleStep : kBreakpoint;
    default:
        return kAccessViolation;
    }
}

// Hands the signal to whoever handled it before the guard was installed.
void pass_on(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = g_previous[signal];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN) {
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: terminate the way the signal would have without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void on_signal(int signal, siginfo_t* info, void* context) {
    GuardFrame* frame = t_innermost;
    // Only faults raised by the processor count; a signal sent by a process travels on.
    const bool hardware = info != nullptr && info->si_code > 0;
    if (frame != nullptr && hardware) {
        const std::uint32_t code = code_of(signal, info, context);
        if (!passes_on(code)) {
            frame->code = code;
            siglongjmp(frame->resume, 1);
        }
    }
    pass_on(signal, info, context);
}

void install_handler() {
    // The handler must be able to run when the stack itself has run out.
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals) {
        sigaction(signal, &action, &g_previous[signal]);
    }
}

// Alternate signal stack for the guarding thread, kept for the thread's life.
struct AltStack {
    AltStack() {
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
            return; // the thread already has one
        }
        memory = static_cast<char*>(std::malloc(kSize));
        if (memory == nullptr) {
            return;
        }
        stack_t alt{};
        alt.ss_sp = memory;
        alt.ss_size = kSize;
        sigaltstack(&alt, nullptr);
    }
    ~AltStack() {
        if (memory != nullptr) {
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            sigaltstack(&disable, nullptr);
            std::free(memory);
        }
    }
    static constexpr std::size_t kSize = 64 * 1024;
    char* memory = nullptr;
};

} // namespace

bool run_guarded(void (*step)(void*), void* context, std::uint32_t& fault_code) {
    // Installed once per process, on first use; the check is a plain load after that.
    static const bool installed = (install_handler(), true);
    (void)installed;
    thread_local AltStack alt_stack;
    GuardFrame frame;
    frame.code = 0;
    frame.outer = t_innermost;
    // The handler leaves SA_NODEFER signals unblocked, so the mask need not be saved here.
    if (sigsetjmp(frame.resume, 0) != 0) {
        t_innermost = frame.outer;
        fault_code = frame.code;
        return false;
    }
    t_innermost = &frame;
    try {
        step(context);
    } catch (...) {
        t_innermost = frame.outer;
        fault_code = kCppException;
        return false;
    }
    t_innermost = frame.outer;
    return true;
}

} // namespace Lanternwick::Platform
