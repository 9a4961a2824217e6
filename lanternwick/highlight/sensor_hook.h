// Runs after each call of the game's OnActorsInSensorUpdate, inside the game's own call: keeps the game's
// sensor outlines in line with the last pass's decisions and leaves re-add requests for the next pass.
#pragma once

#include "Unreal/FFrame.hpp"
#include "Unreal/UObject.hpp"
#include "classify/classify.h"
#include "highlight/material_params.h"
#include "highlight/outline_ops.h"
#include "highlight/outline_state.h"
#include "player/player_tracker.h"
#include "settings/settings_values.h"

namespace Lanternwick {

// What the hook reads and changes beyond the sensor's report.
struct SensorFrame {
    const Settings& settings;
    OutlineSystem game;
    ClassifyContext classify;
    const PlayerTracker& tracker;
    MaterialParams& material;
    OutlineState& outlines;
};

// Whether the object is usable and either carries the mod's forbidden outline or has an Outer the game
// calls forbidden to the player.
bool is_forbidden_target(const SensorFrame& frame, RC::Unreal::UObject* object);

// The hook's work on one sensor update, read from the game's call; the caller has checked that
// highlighting is on, inside a guard scope.
void on_sensor_update(SensorFrame& frame, RC::Unreal::UnrealScriptFunctionCallableContext& context);

} // namespace Lanternwick
