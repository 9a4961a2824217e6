/*
 * Calls the game's outline and nearby-actor functions under the guard and keeps the outline
 * records in step with the results. Each wrapper resolves its weak subsystem handle anew, checks
 * that the function was found, and fills a parameter block for the call. Adding or removing a
 * single outline touches no record, so the caller must act on the returned result. The removal
 * helper does that for one record, and the full take-down runs it over the whole table with one
 * shared fault budget.
 */
#include "highlight/outline_ops.h"

#include "game/functions.h"
#include "game/layouts.h"
#include "highlight/outline_calls.h"
#include "host/guard.h"
#include "platform/contract.h"

#include <cstddef>
#include <vector>

namespace Lanternwick {

using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

OutlineCallResult outline_call_result(GuardedCall call) {
    switch (call) {
    case GuardedCall::Ran:
        return OutlineCallResult::Accepted;
    case GuardedCall::Faulted:
        return OutlineCallResult::Faulted;
    case GuardedCall::Refused:
        return OutlineCallResult::Refused;
    }
    // A value outside the three cases counts as a fault, so a removal's record stays, unconfirmed,
    // instead of being erased.
    return OutlineCallResult::Faulted;
}

} // namespace

// The answer is the state before this call: a class first requested here still gives false, even
// when the request ran. If the query function is missing or faults, the request is sent
// regardless.
bool track_class(const OutlineSystem& game, UClass* cls) {
    UObject* subsystem = game.nearby_actors_subsystem.Get();
    if (!is_usable(subsystem) || cls == nullptr) {
        return false;
    }
    bool already_tracking = false;
    if (!game.symbols.get(GameFunctions::kIsTracking).missing()) {
        IsTrackingBlock block{};
        block.actor_class = cls;
        // A call that faulted says nothing, whatever it wrote before the fault.
        already_tracking = call_guarded(subsystem, game.symbols.get(GameFunctions::kIsTracking), block) &&
                           block.already_tracking != 0;
    }
    if (!already_tracking && !game.symbols.get(GameFunctions::kTrackClass).missing()) {
        TrackClassBlock block{};
        block.actor_class = cls;
        call_guarded(subsystem, game.symbols.get(GameFunctions::kTrackClass), block);
    }
    return already_tracking;
}

EngineArray<UObject*> find_nearby(const OutlineSystem& game, const Location& location, UClass* cls,
                                  float radius) {
    UObject* subsystem = game.nearby_actors_subsystem.Get();
    // An empty result can therefore also mean that the search could not be made, not only that no
    // actor is near.
    if (!is_usable(subsystem) || game.symbols.get(GameFunctions::kFindInRadius).missing() || cls == nullptr) {
        return {};
    }
    FindInRadiusBlock block{};
    block.actor_class = cls;
    block.x = location.x;
    block.y = location.y;
    block.z = location.z;
    block.radius = radius;
    const bool ok = call_guarded(subsystem, game.symbols.get(GameFunctions::kFindInRadius), block);
    // Whatever the game handed back is ours to free, also after a fault part-way.
    EngineArray<UObject*> found(block.found_data, block.found_count, block.found_capacity);
    // After a fault the list may be half written, so its entries are not handed on.
    if (!ok) {
        return {};
    }
    return found;
}

OutlineCallResult add_outline(const OutlineSystem& game, UObject* target, std::uint8_t stencil) {
    LWK_ASSERT((stencil == kStencilDefault || stencil == kStencilForbidden) &&
               "the game outlines with its default or its forbidden stencil only");
    UObject* subsystem = game.outline_subsystem.Get();
    if (!is_usable(target) || !is_usable(subsystem) ||
        game.symbols.get(GameFunctions::kAddOutline).missing()) {
        return OutlineCallResult::Skipped;
    }
    AddOutlineBlock block{};
    block.target = target;
    block.stencil = stencil;
    return outline_call_result(guarded_call(subsystem, game.symbols.get(GameFunctions::kAddOutline), block));
}

OutlineCallResult remove_outline(const OutlineSystem& game, UObject* target) {
    UObject* subsystem = game.outline_subsystem.Get();
    if (!is_usable(target) || !is_usable(subsystem) ||
        game.symbols.get(GameFunctions::kRemoveOutline).missing()) {
        return OutlineCallResult::Skipped;
    }
    RemoveOutlineBlock block{};
    block.target = target;
    return outline_call_result(
        guarded_call(subsystem, game.symbols.get(GameFunctions::kRemoveOutline), block));
}

void send_removal(const OutlineSystem& game, OutlineRecords& records, ObjectAddress key,
                  OutlineFaultBudget& removals, RemovalTries tries) {
    OutlineRecord* record = records.find(key);
    if (record == nullptr) {
        return;
    }
    // A spent budget yields Refused without calling the game: after three faults in a round, the
    // fourth removal leaves its record untouched. With Every, faults are still counted but hold
    // nothing back.
    switch (tries == RemovalTries::WithinFaultBudget && removals.spent()
                ? OutlineCallResult::Refused
                : removals.counted(remove_outline(game, record->target.Get()))) {
    case OutlineCallResult::Accepted:
    // Skipped also covers a missing subsystem or removal function, so the record goes then too.
    case OutlineCallResult::Skipped:
        records.erase(key);
        break;
    case OutlineCallResult::Faulted:
        *record = unconfirmed(*record);
        break;
    case OutlineCallResult::Refused:
        break;
    }
}

void remove_all_outlines(const OutlineSystem& game, OutlineState& outlines, RemovalTries tries) {
    // Keys are collected first because each removal may erase from the table that the ordering
    // walks.
    std::vector<ObjectAddress> keys;
    in_send_order(
        outlines.outlined_actors,
        [](ObjectAddress, const OutlineRecord& record) {
            return record.confirmed ? SendOrder::First : SendOrder::Last;
        },
        [&](ObjectAddress key, const OutlineRecord&) { keys.push_back(key); });
    OutlineFaultBudget removals;
    for (const ObjectAddress key : keys) {
        send_removal(game, outlines.outlined_actors, key, removals, tries);
    }
    // Dropping the records also clears this table, so the ones left after faults or refusals are
    // moved out first and put back afterwards. The side sets, the sensor's lists and a pass under
    // way are still given up.
    OutlineRecords still_placed = std::move(outlines.outlined_actors);
    outlines.drop_records();
    outlines.outlined_actors = std::move(still_placed);
}

} // namespace Lanternwick
