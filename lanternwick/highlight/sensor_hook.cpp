// Nothing here may let a fault or an error escape into the game.
#include "highlight/sensor_hook.h"

#include "Unreal/FFrame.hpp"
#include "game/layouts.h"
#include "game/offset_checks.h"
#include "highlight/outline_parameter_names.h"
#include "host/guard.h"
#include "host/object_list.h"
#include "host/object_memory.h"

#include <cstddef>

namespace Lanternwick {

using RC::Unreal::UObject;

namespace {

// The object the player's sensor focuses, or null.
UObject* sensor_focus(const PlayerTracker& tracker) {
    UObject* sensor = tracker.player_sensor.Get();
    if (!is_usable(sensor)) {
        return nullptr;
    }
    auto* focus = reinterpret_cast<UObject*>(
        guarded_read_u64(address_of(sensor) + offsetof(InteractSensorLayout, focus), kRawReadLabel));
    return is_usable(focus) ? focus : nullptr;
}

// What one sensor update reports: the objects in the sensor and the action object, any of them possibly
// null or no longer usable.
struct SensorReport {
    const ObjectList& elements;
    UObject* action;
};

// Calls visit for every element, then for the action object.
template <typename Visit>
void for_each_reported(const SensorReport& report, Visit&& visit) {
    for (std::int32_t i = 0; i < report.elements.size(); ++i) {
        visit(report.elements[i]);
    }
    visit(report.action);
}

// The objects of a side set lose the game's outline, or get the mod's.
void remove_where(const OutlineSystem& game, const SensorReport& report, const ObjectSet& set) {
    for_each_reported(report, [&](UObject* object) {
        if (is_usable(object) && set.contains(object)) {
            remove_outline(game, object);
        }
    });
}

void add_where(const OutlineSystem& game, const SensorReport& report, const ObjectSet& set) {
    for_each_reported(report, [&](UObject* object) {
        if (is_usable(object) && set.contains(object)) {
            add_outline(game, object, kStencilDefault);
        }
    });
}

// Forbidden objects get the forbidden outline. An action object apart from the sensor's focus keeps the
// game's own outline; only the colour of the action outline shows that it is forbidden.
void mark_forbidden(SensorFrame& frame, const SensorReport& report) {
    const OutlineSystem& game = frame.game;
    UObject* action = report.action;
    UObject* focus = sensor_focus(frame.tracker);
    const bool action_is_separate =
        is_usable(action) && (focus == nullptr || action->GetOuterPrivate() != focus);
    for (std::int32_t i = 0; i < report.elements.size(); ++i) {
        UObject* element = report.elements[i];
        if (action_is_separate && element == action) {
            continue;
        }
        if (is_usable(element) && is_forbidden_target(frame, element)) {
            add_outline(game, element, kStencilForbidden);
        }
    }
    if (!action_is_separate) {
        if (is_forbidden_target(frame, action)) {
            add_outline(game, action, kStencilForbidden);
        }
    } else if (frame.settings.get<SettingId::ApplyStencilColors>() && is_forbidden_target(frame, action)) {
        UObject* collection = find_stencil_collection(frame.material);
        if (collection != nullptr) {
            set_collection_colour(game.symbols, world_context(frame.tracker.player, game.outline_subsystem),
                                  collection, outline_parameter_names(frame.material).action,
                                  forbidden_colour(frame.settings));
        }
    }
}

// Hidden veins lose the game's outline. A shown vein that left the sensor may have lost its outline to the
// game; the next pass adds it again.
void follow_ore_veins(OutlineState& outlines, const OutlineSystem& game, const SensorReport& report) {
    ObjectSet seen_now;
    for_each_reported(report, [&](UObject* object) {
        if (!is_usable(object)) {
            return;
        }
        if (outlines.sides.ore_hidden.contains(object)) {
            remove_outline(game, object);
        } else if (outlines.sides.ore_shown.contains(object)) {
            seen_now.insert(object);
        }
    });
    for (const auto& [address, handle] : outlines.sensor_ore_seen) {
        const UObject* seen = handle.Get();
        if (seen != nullptr && !seen_now.contains(seen)) {
            outlines.readd_requests.insert(HeldObject{seen, handle});
        }
    }
    outlines.sensor_ore_seen = std::move(seen_now);
}

// Whether the actor of a reported target keeps its outline target where the mod reads it, by the verdict of
// the actor's class: the hook leaves the objects of a class whose offset does not hold alone, as the pass
// and the report do. An actor of neither kind, or one whose target field holds nothing usable, is left to
// the checks that follow.
bool owner_offset_holds(const SensorFrame& frame, UObject* target) {
    const Symbols& symbols = frame.classify.symbols;
    UObject* owner = target->GetOuterPrivate();
    if (!is_usable(owner)) {
        return true;
    }
    std::size_t offset = kInteractiveTargetOffset;
    if (symbols.interactive_class == nullptr || !owner->IsA(symbols.interactive_class)) {
        if (symbols.character_class == nullptr || !owner->IsA(symbols.character_class)) {
            return true;
        }
        offset = kCharacterTargetOffset;
    }
    UObject* held = read_pointer<UObject>(owner, offset);
    return !is_usable(held) ||
           offset_holds(frame.classify.caches.target_offsets, owner->GetClassPrivate(), offset, held,
                        symbols.outline_target_class, L"the outline target");
}

} // namespace

bool is_forbidden_target(const SensorFrame& frame, UObject* object) {
    if (!is_usable(object) || !owner_offset_holds(frame, object)) {
        return false;
    }
    const OutlineRecord* record = frame.outlines.record(object);
    if (record != nullptr && record->stencil == kStencilForbidden) {
        return true;
    }
    return query_ownership_cached(frame.classify, hold_if_usable(object->GetOuterPrivate()), false);
}

void on_sensor_update(SensorFrame& frame, RC::Unreal::UnrealScriptFunctionCallableContext& context) {
    const Settings& settings = frame.settings;
    const OutlineSystem& game = frame.game;
    OutlineState& outlines = frame.outlines;
    const auto params = read_field<SensorUpdateParams>(context.TheStack.Locals(), 0);
    // The array lives in game memory: each element is read through the guard, and an array that breaks its
    // own invariants counts as empty.
    const ObjectList elements(params.data, params.count, params.capacity);
    const SensorReport report{elements, params.action_object};

    // Every update, not only for a new outline subsystem as the tick driver does: "Outline Action" goes
    // back to the default colour here and turns forbidden below only while a forbidden object is the
    // separate action object, so the colour follows the action object from one update to the next.
    apply_outline_parameters(frame.material, settings, game.symbols, game.outline_subsystem,
                             frame.tracker.player);

    // While the player has no control, nothing the sensor reports keeps an outline.
    if (frame.tracker.suspended) {
        for_each_reported(report, [&](UObject* object) { remove_outline(game, object); });
        return;
    }
    if (!outlines.sides.furniture_hidden.empty()) {
        remove_where(game, report, outlines.sides.furniture_hidden);
    }
    if (settings.get<SettingId::HighlightForbidden>()) {
        mark_forbidden(frame, report);
    }
    if (settings.get<SettingId::HighlightCorpses>() && !outlines.sides.corpses_shown.empty()) {
        add_where(game, report, outlines.sides.corpses_shown);
    }
    if (settings.get<SettingId::HighlightOreVeins>() || !outlines.sides.ore_hidden.empty()) {
        follow_ore_veins(outlines, game, report);
    }
}

} // namespace Lanternwick
