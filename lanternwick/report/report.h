// The F10 report: the mod's state and what it knows about every interactive object and character within
// 500 units of the player. It places and removes no outline.
#pragma once

#include "classify/classify.h"
#include "highlight/outline_ops.h"
#include "highlight/outline_state.h"
#include "host/fault_log.h"
#include "player/player_tracker.h"

#include <string>

namespace Lanternwick {

// What the report reads: the game's search, the classifying questions (with a query budget of the
// report's own), the player, the mod's outlines, its fault count and its state line.
struct ReportFrame {
    OutlineSystem game;
    ClassifyContext classify;
    const PlayerTracker& tracker;
    const OutlineState& outlines;
    const FaultLog& faults;
    std::wstring state_line;
};

void write_report(const ReportFrame& frame);

} // namespace Lanternwick
