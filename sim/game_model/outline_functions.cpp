// The outline subsystem: each instance keeps the game's table of outlined targets and their stencils.
// AddOutline places or re-stencils a target at once; QueueRemoveOutline marks it and the row goes at the next
// game tick, unless an AddOutline for it comes first. OnActorsInSensorUpdate is the game's own sensor logic:
// it outlines what the sensor reports and drops the outline of what left the report, whoever placed it.
#include "sim/game_model/native_frame.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {

// Defines the subsystem's three callable functions and the table operations behind them. A call
// arrives as a raw parameter block, is read through one of the structs below, and ends in
// place_outline, queue_removal or drop_outline. These three first trace the call and note the
// change, then edit the table of the subsystem they were given. Queued rows stay in the table
// until apply_queued_removals, whereas the sensor's drops take effect at once. Every row is keyed
// by the target's address.
struct AddOutlineParms {
    UObject* Target;
    std::uint8_t Stencil;
    bool bInstant;
    bool bIgnoreOcclusion;
    std::uint8_t Padding;
    std::int32_t Priority;
};
// The block is read in place, so the layout must match the caller's byte for byte: 8 for the
// pointer, four single bytes, then 4 for the priority make 16.
static_assert(sizeof(AddOutlineParms) == 16);

struct QueueRemoveOutlineParms {
    UObject* Target;
    bool bInstant;
    std::uint8_t Padding[7];
};
static_assert(sizeof(QueueRemoveOutlineParms) == 16);

// Data, Num and Max form the 16-byte array header and the action object follows at offset 16.
// run_sensor fills a block of the same layout, so the two must change together.
struct SensorUpdateParms {
    UObject** Data;
    std::int32_t Num;
    std::int32_t Max;
    UObject* ActionObject;
};
static_assert(sizeof(SensorUpdateParms) == 24);

constexpr std::wstring_view kSubsystem = L"/Script/G1R.OutlineSubsystem";
constexpr std::wstring_view kOutlinable = L"/Script/Engine.PrimitiveComponent";

// This judges the number alone and does not touch the memory. For example, 0x18 is a multiple of 8
// but lies below 0x10000, so it is refused before anything is read through it.
bool plausible(const void* data) {
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    return address >= 0x10000 && address <= 0x7FFFFFFFFFFF && address % 8 == 0;
}

void sensor_update(Game::Impl& game, Call& call) {
    NativeFrame<SensorUpdateParms> frame(call, game);
    const SensorUpdateParms& parms = frame.parms;
    // A malformed array (made on purpose by the scenario or a test), or one in the freed block of a destroyed
    // object, is skipped by the game's own logic, which still outlines the action object, a parameter of its
    // own.
    const bool array_usable =
        parms.Num >= 0 && parms.Num <= parms.Max &&
        (parms.Num == 0 || (plausible(parms.Data) && !call.world.was_destroyed(parms.Data)));
    // With Num 3 and Max 2, or with Num -1, the count becomes 0 and Data is not read. An empty
    // array is usable whatever Data holds.
    const std::int32_t count = array_usable ? parms.Num : 0;
    std::vector<UObject*> report;
    if (count > 0) {
        report.assign(parms.Data, parms.Data + count);
    }
    if (parms.ActionObject != nullptr) {
        report.push_back(parms.ActionObject);
    }
    // Dead objects must not enter sensor_report, which is compared by address at the next update.
    // The action object may be in the list twice, which does no harm to the searches made on it.
    std::erase_if(report, [&](UObject* target) { return !call.world.is_alive(target); });
    OutlineSubsystemState* state = game.outline_table(call.self);
    if (state == nullptr) {
        return;
    }
    const std::vector<UObject*> previous = state->sensor_report;
    // With a previous report of A and B and a new one of B and C, A is dropped here, and B and C
    // are placed below. A row the mod has re-stencilled goes too, as the drop does not look at
    // placed_by.
    for (UObject* target : previous) {
        if (std::find(report.begin(), report.end(), target) == report.end()) {
            game.drop_outline(call.self, target, OutlineCaller::Sensor);
        }
    }
    // The loop runs over the array and not over report, so that an action object outside the array
    // does not get the sensor stencil first.
    for (std::int32_t i = 0; i < count; ++i) {
        if (call.world.is_alive(parms.Data[i])) {
            game.place_outline(call.self, parms.Data[i], game.options.sensor_stencil, OutlineCaller::Sensor);
        }
    }
    // The action object usually stands in the array as well. It is placed last so that its stencil
    // replaces the sensor stencil just given to the same row.
    if (parms.ActionObject != nullptr && call.world.is_alive(parms.ActionObject)) {
        game.place_outline(call.self, parms.ActionObject, game.options.action_stencil, OutlineCaller::Sensor);
    }
    state->sensor_report = std::move(report);
}

} // namespace

void define_outline_functions(Game::Impl& game) {
    // The handlers hold game by reference, so it must outlive the functions registered here.
    game.define_function(
        kSubsystem, {L"AddOutline", sizeof(AddOutlineParms), sizeof(AddOutlineParms), [&game](Call& call) {
                         NativeFrame<AddOutlineParms> frame(call, game);
                         // A target that fails the class check leaves the table and the trace
                         // untouched.
                         if (frame.object_of(frame.parms.Target, "Target", kOutlinable)) {
                             game.place_outline(call.self, frame.parms.Target, frame.parms.Stencil,
                                                OutlineCaller::Mod);
                         }
                     }});
    game.define_function(kSubsystem, {L"QueueRemoveOutline", sizeof(QueueRemoveOutlineParms),
                                      sizeof(QueueRemoveOutlineParms), [&game](Call& call) {
                                          NativeFrame<QueueRemoveOutlineParms> frame(call, game);
                                          if (frame.object_of(frame.parms.Target, "Target", kOutlinable)) {
                                              game.queue_removal(call.self, frame.parms.Target,
                                                                 OutlineCaller::Mod);
                                          }
                                      }});
    game.define_function(kSubsystem,
                         {L"OnActorsInSensorUpdate", sizeof(SensorUpdateParms), sizeof(SensorUpdateParms),
                          [&game](Call& call) { sensor_update(game, call); }});

    using Type = ParamField::Type;
    const std::wstring path(kSubsystem);
    game.describe(path + L":AddOutline", {{"Target", offsetof(AddOutlineParms, Target), Type::Object},
                                          {"Stencil", offsetof(AddOutlineParms, Stencil), Type::Byte}});
    game.describe(path + L":QueueRemoveOutline", {{"Target", 0, Type::Object}});
    game.describe(path + L":OnActorsInSensorUpdate",
                  {{"Actors", offsetof(SensorUpdateParms, Data), Type::ObjectArray},
                   {"ActionObject", offsetof(SensorUpdateParms, ActionObject), Type::Object}});
}

UObject* Game::Impl::current(Subsystem which) const {
    const auto& instances = subsystems[static_cast<std::size_t>(which)];
    // Going backwards finds the instance added last that is still alive, so a newer instance takes
    // over from an older one even if both live.
    for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
        if (world.is_alive(*it)) {
            return *it;
        }
    }
    return nullptr;
}

OutlineSubsystemState* Game::Impl::outline_table(const UObject* subsystem) {
    auto found = outline_state.find(subsystem);
    return found != outline_state.end() ? &found->second : nullptr;
}

// Callers run this before they look up the table, so a call on a subsystem without a table is
// traced too. The actor's name is copied now, since the actor may be gone when the trace is read;
// a dead target gives an empty name.
void Game::Impl::record_call(OutlineCaller caller, bool add, UObject* target, std::uint8_t stencil) {
    if (!options.record_trace) {
        return;
    }
    const auto* actor = world.is_alive(target) ? world.read<const UObject*>(target, Layout::kOuter) : nullptr;
    trace.push_back(OutlineCall{tick, caller, add, target, add ? stencil : std::uint8_t{0},
                                actor != nullptr ? world.object_name(actor) : std::wstring()});
}

// The set holds targets whose latest change came during a sensor update. What counts is the flag
// run_sensor raises around its call, not who the caller is, and a later change outside an update
// takes the target out again.
void Game::Impl::note_outline_change(const UObject* target) {
    outline_call_faulted.erase(target);
    if (in_sensor_update) {
        changed_in_sensor_update.insert(target);
    } else {
        changed_in_sensor_update.erase(target);
    }
}

void Game::Impl::place_outline(UObject* subsystem, UObject* target, std::uint8_t stencil,
                               OutlineCaller caller) {
    record_call(caller, true, target, stencil);
    note_outline_change(target);
    OutlineSubsystemState* state = outline_table(subsystem);
    if (state == nullptr) {
        return;
    }
    // The search keeps the table to one row per target: a second placement edits the row where it
    // stands instead of adding another.
    auto entry = std::find_if(state->table.begin(), state->table.end(),
                              [&](const OutlineEntry& row) { return row.target == target; });
    if (entry == state->table.end()) {
        auto* actor = world.read<UObject*>(target, Layout::kOuter);
        state->table.push_back(OutlineEntry{target, stencil, actor,
                                            actor != nullptr ? world.object_name(actor) : std::wstring(),
                                            caller, false});
        return;
    }
    entry->stencil = stencil;
    entry->placed_by = caller;
    // This is what cancels a pending removal. If a removal is queued and the target is placed
    // again before the next tick, the row stays, with the new stencil and caller.
    entry->removal_queued = false;
}

void Game::Impl::queue_removal(UObject* subsystem, UObject* target, OutlineCaller caller) {
    record_call(caller, false, target, 0);
    note_outline_change(target);
    if (OutlineSubsystemState* state = outline_table(subsystem)) {
        for (OutlineEntry& row : state->table) {
            if (row.target == target) {
                // The row keeps its stencil and its caller while it waits. A target without a row
                // is traced and noted but changes nothing in the table.
                row.removal_queued = true;
            }
        }
    }
}

// Unlike queue_removal, this erases the row at once, so a placement that follows starts a new row
// at the end of the table.
void Game::Impl::drop_outline(UObject* subsystem, UObject* target, OutlineCaller caller) {
    record_call(caller, false, target, 0);
    note_outline_change(target);
    if (OutlineSubsystemState* state = outline_table(subsystem)) {
        std::erase_if(state->table, [&](const OutlineEntry& row) { return row.target == target; });
    }
}

void Game::Impl::apply_queued_removals() {
    // Tables of older subsystem instances are swept as well as the current one's. Rows that were
    // placed again since their removal was queued carry no mark and stay.
    for (auto& [subsystem, state] : outline_state) {
        std::erase_if(state.table, [](const OutlineEntry& row) { return row.removal_queued; });
    }
}

} // namespace Lanternwick::Sim
