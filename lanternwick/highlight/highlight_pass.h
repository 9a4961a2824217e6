// The periodic pass: decides which objects around the player carry an outline and sends the game only
// the differences from the last pass, in shares of a tick's work.
#pragma once

#include "Unreal/UObject.hpp"
#include "classify/classify.h"
#include "highlight/outline_ops.h"
#include "highlight/outline_state.h"
#include "settings/settings_values.h"

#include <cstdint>

namespace Lanternwick {

// What a tick of the pass reads beyond the outline state, gathered once when the tick starts: the settings,
// the game's outline system, what the classifying questions need, and the player.
struct PassFrame {
    const Settings& settings;
    OutlineSystem game;
    ClassifyContext classify;
    RC::Unreal::UObject* player = nullptr;
};

// Starts a pass around the player (giving up one still under way): the outlines it decides replace the
// record and the side sets the sensor hook reads, and the re-adds the hook asked for are served. A pass
// that fits in kSliceWork runs through at once; a larger one stops there and goes on with
// continue_highlight_pass on the ticks that follow.
void run_highlight_pass(PassFrame& frame, OutlineState& outlines);
// One more tick's share of a pass under way; nothing when there is none.
void continue_highlight_pass(PassFrame& frame, OutlineState& outlines);

} // namespace Lanternwick
