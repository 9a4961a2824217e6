// The player character, its sensor and whether the player controls it: found by the player search, kept
// up by the view-target check, read by the pass, the sensor hook and the report.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UClass.hpp"

namespace Lanternwick {

struct PlayerTracker {
    RC::Unreal::FWeakObjectPtr player;
    RC::Unreal::FWeakObjectPtr player_sensor;
    // The camera looks through something else (dialogue, looting): every outline stays down.
    bool suspended = false;
    // Whether a view-target line was logged, and the view target's class at the last logged change.
    bool view_target_logged = false;
    const RC::Unreal::UClass* last_view_class = nullptr;
};

} // namespace Lanternwick
