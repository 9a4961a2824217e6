// What the guard caught for one mod object: how many faults, and which game functions it refused for a
// parameter block too small (said once each). Each mod object keeps its own, so that two in one process
// never share a count or a report.
#pragma once

#include <cstdint>
#include <unordered_set>

namespace Lanternwick {

class FaultLog {
public:
    std::uint32_t count() const { return count_; }
    // Counts one fault and gives its number.
    std::uint32_t add() { return ++count_; }
    // True the first time the function is named, false after.
    bool first_report_of(const void* function) { return reported_.insert(function).second; }

private:
    std::uint32_t count_ = 0;
    std::unordered_set<const void*> reported_;
};

// While it lives, the guard on this thread reports into `log`. The mod object opens one at each entry from
// the host (engine init, the tick, the sensor hook, the report, uninstall), so that its faults are its
// own. Scopes nest: the previous log is back when one ends.
class GuardScope {
public:
    explicit GuardScope(FaultLog& log);
    ~GuardScope();
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    FaultLog* previous_;
};

// The log the guard reports to now: the innermost open scope's, or, with none open (code run outside any
// mod object, such as the guard's own tests), one that belongs to this thread.
FaultLog& current_fault_log();

} // namespace Lanternwick
