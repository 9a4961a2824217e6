// Runs a step and tells whether it raised a hardware fault, which is caught here and abandoned.
#pragma once

#include <csetjmp>
#include <csignal>
#include <functional>

namespace Lanternwick::Testing {

inline sigjmp_buf& fault_probe_jump() {
    static sigjmp_buf jump;
    return jump;
}

inline bool raises_fault(const std::function<void()>& step) {
    struct sigaction probe {};
    struct sigaction old_segv {};
    struct sigaction old_bus {};
    probe.sa_handler = [](int) { siglongjmp(fault_probe_jump(), 1); };
    sigemptyset(&probe.sa_mask);
    sigaction(SIGSEGV, &probe, &old_segv);
    sigaction(SIGBUS, &probe, &old_bus);
    bool faulted = true;
    if (sigsetjmp(fault_probe_jump(), 1) == 0) {
        step();
        faulted = false;
    }
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGBUS, &old_bus, nullptr);
    return faulted;
}

} // namespace Lanternwick::Testing
