// The processor time the calling thread has used, for the host's cost of a tick: unlike the wall clock it
// leaves out the time the thread waited for the processor on a busy machine. One small file per platform
// implements it.
#pragma once

#include <cstdint>

namespace Lanternwick::Sim::ThreadTime {

// Nanoseconds of processor time (user and kernel) the calling thread has used since it started.
std::uint64_t cpu_nanoseconds();

} // namespace Lanternwick::Sim::ThreadTime
