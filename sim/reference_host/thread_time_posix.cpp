// The thread's processor time through clock_gettime.
#if !defined(_WIN32)

#include "sim/reference_host/thread_time.h"

#include <time.h>

namespace Lanternwick::Sim::ThreadTime {

std::uint64_t cpu_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace Lanternwick::Sim::ThreadTime

#endif
