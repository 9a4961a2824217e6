// The thread's processor time through GetThreadTimes.
#if defined(_WIN32)

#include "sim/reference_host/thread_time.h"

#include <windows.h>

namespace Lanternwick::Sim::ThreadTime {

namespace {
// A FILETIME counts 100-nanosecond units.
std::uint64_t nanoseconds(const FILETIME& time) {
    return ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100u;
}
} // namespace

std::uint64_t cpu_nanoseconds() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    return nanoseconds(kernel) + nanoseconds(user);
}

} // namespace Lanternwick::Sim::ThreadTime

#endif
