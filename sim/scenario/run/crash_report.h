// While a run is in progress, a fault that no guard catches (the mod touching memory it must not, as a
// real game would crash on) is reported on standard error with its address and tick, saying when the
// address belongs to a destroyed object; then the process ends as it would have without the report.
#pragma once

#include "sim/engine/world.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace Lanternwick::Sim {

class CrashReport {
public:
    CrashReport(const World& world, const std::atomic<std::uint64_t>& tick);
    ~CrashReport();
    CrashReport(const CrashReport&) = delete;
    CrashReport& operator=(const CrashReport&) = delete;

    // A line written after the report, such as how to reproduce the run; cut at 255 bytes.
    static void set_epilogue(std::string_view line);
};

} // namespace Lanternwick::Sim
