// The only ways the mod touches the game's outline system and its neighbourhood search.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"
#include "game/symbols.h"
#include "game/values.h"
#include "highlight/outline_calls.h"
#include "highlight/outline_record.h"
#include "highlight/outline_state.h"
#include "host/engine_array.h"

#include <cstdint>

namespace Lanternwick {

// The game's side of those calls: the functions, and the subsystem instances the mod found.
struct OutlineSystem {
    const Symbols& symbols;
    const RC::Unreal::FWeakObjectPtr& outline_subsystem;
    const RC::Unreal::FWeakObjectPtr& nearby_actors_subsystem;
};

// Asks the nearby-actors subsystem to track the class, unless it says it does already; whether it did.
bool track_class(const OutlineSystem& game, RC::Unreal::UClass* cls);
// The actors of the class within radius of the location (the pass's `range`, or the report's own).
EngineArray<RC::Unreal::UObject*> find_nearby(const OutlineSystem& game, const Location& location,
                                              RC::Unreal::UClass* cls, float radius);
OutlineCallResult add_outline(const OutlineSystem& game, RC::Unreal::UObject* target, std::uint8_t stencil);
OutlineCallResult remove_outline(const OutlineSystem& game, RC::Unreal::UObject* target);
// Which removals are tried while the removal function faults: every one (a one-off take-down: the hotkey,
// lost control, unload), or only while the round's budget of faulting calls lasts (a pass, and the periodic
// retry while highlighting is off).
enum class RemovalTries : std::uint8_t { Every, WithinFaultBudget };

// Sends the removal the record under key owes and keeps in the record what the game accepted: what the game
// took, or what had nothing left to call it on, goes; a removal that faulted may have left the outline in
// place, so its record stays, unconfirmed; a removal not made (refused, or held back once the budget of
// faulting calls is spent, when `tries` says so) leaves the record as it was.
void send_removal(const OutlineSystem& game, OutlineRecords& records, ObjectAddress key,
                  OutlineFaultBudget& removals, RemovalTries tries);
// Takes every outline of the mod down, in send order. What the game accepted goes; a removal that faulted
// may have left the outline in place, so its record stays, unconfirmed, for the next attempt; a removal not
// made (refused, or held back once the function has faulted a few times) leaves its record as it was.
void remove_all_outlines(const OutlineSystem& game, OutlineState& outlines,
                         RemovalTries tries = RemovalTries::Every);

} // namespace Lanternwick
