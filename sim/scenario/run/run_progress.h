// Progress of a long run on standard error, so that a run of millions of ticks does not look hung: on a
// terminal once the run has taken a few seconds, or from the start when asked for (--progress).
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace Lanternwick::Sim {

enum class ProgressMode { Off, Terminal, Always };

class RunProgress {
public:
    RunProgress(ProgressMode mode, std::uint64_t ticks, std::ostream& out);

    // After each tick played; looks at the clock only every few hundred ticks.
    void at_tick(std::uint64_t tick);
    // The run is over at this tick: a last line when asked for, or when a line was written before.
    void finish(std::uint64_t tick);

private:
    using Clock = std::chrono::steady_clock;
    void write(std::uint64_t tick);

    ProgressMode mode_;
    std::uint64_t ticks_;
    std::ostream& out_;
    Clock::time_point start_;
    Clock::time_point next_;
    bool written_ = false;
};

} // namespace Lanternwick::Sim
