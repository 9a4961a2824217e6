// Linux side of the platform seam. The fault guard is a signal handler with a saved context per guarded
// step; key state comes from a stand-in of GetAsyncKeyState that the reference host drives.
#include "platform/platform.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Provided by the reference host in place of the Windows calls.
extern "C" short GetAsyncKeyState(int virtual_key);
extern "C" int LanternwickHostFocus();

namespace Lanternwick::Platform {

bool key_down(std::uint32_t virtual_key) {
    return (static_cast<unsigned short>(GetAsyncKeyState(static_cast<int>(virtual_key))) & 0x8000u) != 0;
}

bool game_has_focus() {
    return LanternwickHostFocus() != 0;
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

namespace {
// Whether the address lies in the program itself (the first object the loader lists), which is never
// unloaded.
bool in_main_program(const void* address) {
    struct Search {
        std::uintptr_t address;
        bool found;
    } search{reinterpret_cast<std::uintptr_t>(address), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && wanted.address >= begin &&
                    wanted.address < begin + segment.p_memsz) {
                    wanted.found = true;
                }
            }
            return 1;
        },
        &search);
    return search.found;
}
} // namespace

bool pin_own_library() {
    if (in_main_program(&g_module_marker)) {
        return true; // linked into the program
    }
    Dl_info info{};
    if (dladdr(&g_module_marker, &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    // Opens the already loaded library once more, marked never to be unloaded; the handle is kept for good.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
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
//
// Everything the signal handler needs is prepared outside it: the process-wide handlers when the guard is
// first used, and per thread (on the thread's first guarded step) its stack bounds and an alternate signal
// stack. The handler itself only compares numbers and jumps, so a fault costs the kernel's signal delivery
// and nothing more, and it stays safe when the game faults while holding a lock the C library needs.

namespace {

// Code a game built for Windows raises for a C++ exception.
constexpr std::uint32_t kCppException = 0xE06D7363;

struct GuardFrame {
    sigjmp_buf resume;
    std::uint32_t code;
    GuardFrame* outer;
};

// One thread's guard state; trivially destructible, so that it never holds the library in memory.
struct ThreadGuard {
    GuardFrame* innermost = nullptr;
    std::uintptr_t stack_low = 0; // lowest address of the thread's stack; 0 when unknown
    bool prepared = false;
};

thread_local ThreadGuard t_guard;

constexpr std::array<int, 5> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
struct sigaction g_previous[NSIG];

bool passes_on(std::uint32_t code) {
    return code == kBreakpoint || code == kSingleStep || code == kStackOverflow ||
           code == kStackBufferOverrun || code == kFailFast;
}

// The stack running out: the thread's stack pointer has reached the low end of its stack and the fault lies
// next to it. An ordinary bad read elsewhere never matches, wherever the page sits in memory.
bool is_stack_overflow(const ThreadGuard& thread, const siginfo_t* info, const void* context) {
    if (thread.stack_low == 0) {
        return false;
    }
    const auto fault = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::uintptr_t low = thread.stack_low;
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

std::uint32_t code_of(const ThreadGuard& thread, int signal, const siginfo_t* info, const void* context) {
    switch (signal) {
    case SIGSEGV:
        return is_stack_overflow(thread, info, context) ? kStackOverflow : kAccessViolation;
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
    ThreadGuard& thread = t_guard;
    GuardFrame* frame = thread.innermost;
    // Only faults raised by the processor count; a signal sent by a process travels on.
    const bool hardware = info != nullptr && info->si_code > 0;
    if (frame != nullptr && hardware) {
        const std::uint32_t code = code_of(thread, signal, info, context);
        if (!passes_on(code)) {
            frame->code = code;
            siglongjmp(frame->resume, 1);
        }
    }
    pass_on(signal, info, context);
}

constexpr std::size_t kAltStackSize = 64 * 1024;

// Frees a thread's alternate signal stack when the thread ends.
void release_alt_stack(void* memory) {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
    }
    std::free(memory);
}

// The process-wide part: the handlers, installed on first use and put back as they were when the library
// goes, and the key that frees each thread's alternate stack.
class Installation {
public:
    Installation() {
        key_ready_ = pthread_key_create(&alt_stack_key_, release_alt_stack) == 0;
        // The handler must be able to run when the stack itself has run out.
        struct sigaction action {};
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int signal : kFaultSignals) {
            sigaction(signal, &action, &g_previous[signal]);
        }
    }

    ~Installation() {
        for (int signal : kFaultSignals) {
            // A handler installed after ours keeps its place; it chains to whatever it saw.
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
                current.sa_sigaction == on_signal) {
                sigaction(signal, &g_previous[signal], nullptr);
            }
        }
        if (key_ready_) {
            // This thread's stack goes now; other threads keep theirs (the key's destructor would be code
            // of a library that is gone).
            if (void* memory = pthread_getspecific(alt_stack_key_); memory != nullptr) {
                pthread_setspecific(alt_stack_key_, nullptr);
                release_alt_stack(memory);
            }
            pthread_key_delete(alt_stack_key_);
        }
    }

    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Gives the thread an alternate signal stack unless it has one already.
    void give_alt_stack() const {
        stack_t current{};
        if (!key_ready_ || (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)) {
            return;
        }
        void* memory = std::malloc(kAltStackSize);
        if (memory == nullptr) {
            return;
        }
        stack_t alt{};
        alt.ss_sp = memory;
        alt.ss_size = kAltStackSize;
        if (sigaltstack(&alt, nullptr) != 0 || pthread_setspecific(alt_stack_key_, memory) != 0) {
            release_alt_stack(memory);
        }
    }

private:
    pthread_key_t alt_stack_key_{};
    bool key_ready_ = false;
};

// Lowest address of the calling thread's stack, or 0 when it cannot be had (this reads /proc/self/maps for
// the main thread, so it runs once per thread, never in the handler).
std::uintptr_t stack_low_end() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) {
        return 0;
    }
    void* stack_low = nullptr;
    std::size_t stack_size = 0;
    const bool known = pthread_attr_getstack(&attr, &stack_low, &stack_size) == 0;
    pthread_attr_destroy(&attr);
    return known ? reinterpret_cast<std::uintptr_t>(stack_low) : 0;
}

void prepare_thread(ThreadGuard& thread) {
    static const Installation installation;
    installation.give_alt_stack();
    thread.stack_low = stack_low_end();
    thread.prepared = true;
}

} // namespace

bool run_guarded(void (*step)(void*), void* context, std::uint32_t& fault_code) {
    ThreadGuard& thread = t_guard;
    if (!thread.prepared) {
        prepare_thread(thread);
    }
    GuardFrame frame;
    frame.code = 0;
    frame.outer = thread.innermost;
    // The handler leaves SA_NODEFER signals unblocked, so the mask need not be saved here.
    if (sigsetjmp(frame.resume, 0) != 0) {
        thread.innermost = frame.outer;
        fault_code = frame.code;
        return false;
    }
    thread.innermost = &frame;
    try {
        step(context);
    } catch (...) {
        thread.innermost = frame.outer;
        fault_code = kCppException;
        return false;
    }
    thread.innermost = frame.outer;
    return true;
}

} // namespace Lanternwick::Platform
