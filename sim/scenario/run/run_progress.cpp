/*
 * Writes progress lines at a limited rate: the tick number decides when the clock is read, and the
 * deadline in next_ decides when a line is due. Both at_tick and finish print through write, which
 * sets written_ so that finish knows whether a closing line is owed.
 */
#include "sim/scenario/run/run_progress.h"

#include <iomanip>

namespace Lanternwick::Sim {
namespace {

// On a terminal a short run stays quiet: the first line comes after this long.
constexpr std::chrono::seconds kQuietStart{3};
constexpr std::chrono::seconds kEvery{1};
constexpr std::uint64_t kClockEvery = 256;

} // namespace

RunProgress::RunProgress(ProgressMode mode, std::uint64_t ticks, std::ostream& out)
    : mode_(mode), ticks_(ticks), out_(out), start_(Clock::now()),
      next_(start_ + (mode == ProgressMode::Always ? kEvery : kQuietStart)) {}

void RunProgress::at_tick(std::uint64_t tick) {
    if (mode_ == ProgressMode::Off || tick % kClockEvery != 0) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < next_) {
        return;
    }
    write(tick);
    // Counted from now rather than from the old deadline, so a slow stretch is not followed by a
    // burst of lines.
    next_ = now + kEvery;
}

void RunProgress::finish(std::uint64_t tick) {
    if (mode_ == ProgressMode::Always || written_) {
        write(tick);
    }
}

void RunProgress::write(std::uint64_t tick) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // A run of no ticks counts as complete, which avoids dividing by zero. The division rounds
    // down: 999 of 1000 gives 99.
    const std::uint64_t percent = ticks_ == 0 ? 100 : tick * 100 / ticks_;
    out_ << "[SIM] progress: tick " << tick << " of " << ticks_ << " (" << percent << "%), " << std::fixed
         << std::setprecision(1) << seconds << " s\n"
         << std::defaultfloat << std::flush;
    written_ = true;
}

} // namespace Lanternwick::Sim
