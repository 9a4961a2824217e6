// Nothing here may let a fault or an error escape into the game.
#include "highlight/sensor_hook.h"

#include "Unreal/FFrame.hpp"
#include "game/layouts.h"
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
        guarded_read_u64(address_of(sensor) + offsetof(InteractSensorLayout, focus), L"rawread"));
    return is_usable(focus) ? focus : nullptr;
}

} // namespace

bool is_forbidden_target(const SensorFrame& frame, UObject* object) {
    if (!is_usable(object)) {
        return false;
    }
    const OutlineRecord* record = frame.outlines.record(object);
    if (record != nullptr && record->stencil == kStencilForbidden) {
        return true;
    }
    UObject* outer = object->GetOuterPrivate();
    return is_usable(outer) && query_ownership_cached(frame.classify, outer, false);
}

void on_sensor_update(SensorFrame& frame, RC::Unreal::UnrealScriptFunctionCallableContext& context) {
    const Settings& settings = frame.settings;
    const OutlineSystem& game = frame.game;
    OutlineState& outlines = frame.outlines;
    const auto params = read_field<SensorUpdateParams>(context.TheStack.Locals(), 0);
    // The array lives in game memory: each element is read through the guard, and an array that breaks its
    // own invariants counts as empty.
    const ObjectList elements(params.data, params.count, params.capacity);
    UObject* action = params.action_object;

    // Every update, not only for a new outline subsystem as the tick driver does: "Outline Action" goes
    // back to the default colour here and turns forbidden below only while a forbidden object is the
    // separate action object, so the colour follows the action object from one update to the next.
    apply_outline_parameters(frame.material, settings, game.symbols, game.outline_subsystem,
                             frame.tracker.player);

    // While the player has no control, nothing the sensor reports keeps an outline.
    if (frame.tracker.suspended) {
        for (std::int32_t i = 0; i < elements.size(); ++i) {
            remove_outline(game, elements[i]);
        }
        remove_outline(game, action);
        return;
    }

    if (!outlines.furniture_hidden.empty()) {
        for (std::int32_t i = 0; i < elements.size(); ++i) {
            UObject* element = elements[i];
            if (is_usable(element) && outlines.furniture_hidden.contains(element)) {
                remove_outline(game, element);
            }
        }
        if (is_usable(action) && outlines.furniture_hidden.contains(action)) {
            remove_outline(game, action);
        }
    }

    if (settings.get<SettingId::HighlightForbidden>()) {
        UObject* focus = sensor_focus(frame.tracker);
        // An action object apart from the sensor's focus keeps the game's own outline; only the colour of
        // the action outline shows that it is forbidden.
        const bool action_is_separate =
            is_usable(action) && (focus == nullptr || action->GetOuterPrivate() != focus);
        for (std::int32_t i = 0; i < elements.size(); ++i) {
            UObject* element = elements[i];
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
        } else if (settings.get<SettingId::ApplyStencilColors>() && is_forbidden_target(frame, action)) {
            UObject* collection = find_stencil_collection(frame.material);
            if (collection != nullptr) {
                set_collection_colour(
                    game.symbols, world_context(frame.tracker.player, game.outline_subsystem), collection,
                    outline_parameter_names(frame.material).action, forbidden_colour(settings));
            }
        }
    }

    if (settings.get<SettingId::HighlightCorpses>() && !outlines.corpses_shown.empty()) {
        for (std::int32_t i = 0; i < elements.size(); ++i) {
            UObject* element = elements[i];
            if (is_usable(element) && outlines.corpses_shown.contains(element)) {
                add_outline(game, element, kStencilDefault);
            }
        }
        if (is_usable(action) && outlines.corpses_shown.contains(action)) {
            add_outline(game, action, kStencilDefault);
        }
    }

    if (settings.get<SettingId::HighlightOreVeins>() || !outlines.ore_hidden.empty()) {
        ObjectSet seen_now;
        const auto handle_ore = [&](UObject* object) {
            if (!is_usable(object)) {
                return;
            }
            if (outlines.ore_hidden.contains(object)) {
                remove_outline(game, object);
            } else if (outlines.ore_shown.contains(object)) {
                seen_now.insert(object);
            }
        };
        for (std::int32_t i = 0; i < elements.size(); ++i) {
            handle_ore(elements[i]);
        }
        handle_ore(action);
        // A shown vein that left the sensor may have lost its outline to the game; the next pass adds it.
        for (const auto& [address, handle] : outlines.sensor_ore_seen) {
            const UObject* seen = handle.Get();
            if (seen != nullptr && !seen_now.contains(seen)) {
                outlines.readd_requests.insert(address, handle);
            }
        }
        outlines.sensor_ore_seen = std::move(seen_now);
    }
}

} // namespace Lanternwick
