// The player character, its sensor and whether the player controls it: found by the player search, kept
// up by the view-target check, read by the pass, the sensor hook and the report.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"
#include "game/symbols.h"

#include <cstdint>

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

// Looks for the player: the owner of an "InteractSensor" whose class name holds "PlayerCharacterBP".
// Whether one was found (and logged).
bool find_player(PlayerTracker& tracker);

// The object the camera looks through, asked of the player's controller; null when it cannot be told, and
// then is_player stays true, since an undetermined camera never suspends highlighting.
RC::Unreal::UObject* query_view_target(const PlayerTracker& tracker, const Symbols& symbols, bool& is_player);

enum class ControlChange { None, Lost, Regained };

// What one view-target check found: whether the player lost or regained control, and the view target's class.
struct ViewTargetCheck {
    ControlChange change = ControlChange::None;
    const RC::Unreal::UClass* view_class = nullptr;
};

// On every third tick, while there is a player: logs a change of the view target's class and follows whether
// the player controls the character. On a loss of control the caller takes every outline down and then
// logs it with log_control_lost.
ViewTargetCheck update_player_state(PlayerTracker& tracker, const Symbols& symbols, std::uint32_t tick);

void log_control_lost(const RC::Unreal::UClass* view_class);

} // namespace Lanternwick
