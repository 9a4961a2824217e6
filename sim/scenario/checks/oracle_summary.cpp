// The rules oracle's summary line: what it judged and what it skipped, by reason.
#include "sim/scenario/checks/rules_oracle.h"

namespace Lanternwick::Sim {

std::string RulesOracle::summary() const {
    const std::uint64_t seen = judged_ + skipped_;
    // Whole-number division rounds down: 2 judged and 1 skipped give 200 / 3 = 66, and 999 of 1000
    // give 99, so 100 means nothing was skipped. The zero test keeps a run that saw no object from
    // dividing by zero.
    const std::uint64_t percent = seen == 0 ? 0 : judged_ * 100 / seen;
    std::string line =
        "rules oracle: " + std::to_string(passes_) + " passes, " + std::to_string(running_passes_) +
        " judged running, " + std::to_string(off_passes_) + " judged with outlines down; " +
        std::to_string(judged_) + " objects judged in running passes (" + std::to_string(outlined_) +
        " to be outlined), " + std::to_string(skipped_) + " skipped (" + std::to_string(percent) +
        "% judged), " + std::to_string(judged_down_) + " judged with outlines down; " +
        std::to_string(sensor_judged_) + " sensor updates judged; " + std::to_string(question_periods_) +
        " pass periods' questions counted";
    if (!skips_.empty()) {
        line += "; skipped as";
        // The first reason follows a space and the later ones a comma, giving text like "; skipped
        // as a 2, b 1".
        const char* separator = " ";
        for (const auto& [reason, count] : skips_) {
            line += separator + reason + " " + std::to_string(count);
            separator = ", ";
        }
    }
    // This reason returns early, so the general note about running passes below is not added on
    // top of it.
    if (never_judged_) {
        return line + "; nothing judged: " + *never_judged_;
    }
    if (running_passes_ == 0) {
        line += "; no running pass was judged: this run says nothing of which objects the rules outline";
    }
    return line;
}

} // namespace Lanternwick::Sim
