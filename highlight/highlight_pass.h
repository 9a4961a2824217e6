// The periodic pass: decides which objects around the player carry an outline and sends the game only
// the differences from the last pass.
#pragma once

#include "Unreal/UObject.hpp"
#include "classify/classify.h"
#include "highlight/outline_ops.h"
#include "highlight/outline_state.h"
#include "settings/settings_values.h"

#include <cstdint>

namespace Lanternwick {

// What one pass reads beyond the outline state, gathered once when the pass starts: the settings, the
// game's outline system, what the classifying questions need, and the player. The pass's budget of fresh
// character queries starts at zero with it.
struct PassFrame {
    const Settings& settings;
    OutlineSystem game;
    ClassifyContext classify;
    RC::Unreal::UObject* player = nullptr;
    std::int32_t queries_spent = 0;
};

// One pass around the player: the outlines it decides replace the record and the side sets the sensor
// hook reads, and the re-adds the hook asked for are served.
void run_highlight_pass(PassFrame& frame, OutlineState& outlines);

} // namespace Lanternwick
