// The per-tick driver: key polls and player state on every tick; on every thirtieth tick the settings
// reload, subsystem lookups, tracking requests, the sensor hook, the player search, cache ageing and the
// highlight pass.
#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectGlobals.hpp"
#include "game/layouts.h"
#include "host/guard.h"
#include "mod/lanternwick_mod.h"
#include "platform/platform.h"

#include <cstddef>

namespace Lanternwick {

namespace {

constexpr std::uint32_t kPeriod = 30;
constexpr std::uint32_t kAgeingPeriod = 600;
constexpr std::int32_t kGraceTicks = 180;

// Points the handle at the last instance of the class, when there is one.
void find_last_instance(FWeakObjectPtr& handle, const wchar_t* class_name) {
    std::vector<UObject*> found;
    RC::Unreal::UObjectGlobals::FindAllOf(class_name, found);
    if (!found.empty()) {
        handle = found.back();
    }
}

} // namespace

bool LanternwickMod::highlighting_on() const {
    return hotkey_mode == HotkeyMode::Hold && toggle_key != 0 ? hotkey_was_down : highlight_enabled;
}

void LanternwickMod::on_tick() {
    const GuardScope faults(fault_log);
    ++tick_count;

    if (toggle_key != 0) {
        const bool down = Platform::key_down(toggle_key);
        if (hotkey_mode == HotkeyMode::Hold) {
            // On while held: nothing is written and nothing logged per press; a release takes the outlines
            // down at once, as switching off does.
            if (!down && hotkey_was_down && !outlined_actors.empty()) {
                remove_all_outlines();
            }
        } else if (down && !hotkey_was_down) {
            highlight_enabled = !highlight_enabled;
            save_toggle_state(highlight_enabled);
            RC::Output::send(L"[LWK] highlighting {} (hotkey)\n", highlight_enabled ? L"ON" : L"OFF");
            if (!highlight_enabled && !outlined_actors.empty()) {
                remove_all_outlines();
            }
        }
        hotkey_was_down = down;
    }

    if (dump_key != 0) {
        const bool dump_down = Platform::key_down(dump_key);
        if (dump_down && !dump_key_was_down) {
            dump_diagnostics();
        }
        dump_key_was_down = dump_down;
    }

    update_player_state();

    if (tick_count % kPeriod != 0) {
        return;
    }

    if (settings_changed()) {
        load_settings();
        RC::Output::send(L"[LWK] settings.ini changed — applied live.\n");
        report_settings_notes();
        params_applied_for.Reset();
        // The keys may have changed: their edges start again from the state the keys are in now, so that a
        // key already down neither toggles nor counts as held under the old name.
        hotkey_was_down = toggle_key != 0 && Platform::key_down(toggle_key);
        dump_key_was_down = dump_key != 0 && Platform::key_down(dump_key);
    }

    if (!highlighting_on()) {
        if (!outlined_actors.empty()) {
            remove_all_outlines();
        }
        // In hold mode the key comes and goes: the lookups and the player search go on while it is up, so
        // that holding it shows the outlines at the next pass instead of after a new search and its grace.
        if (hotkey_mode != HotkeyMode::Hold) {
            return;
        }
    }

    if (unlootable_resolved < kUnlootableClassCount) {
        const std::int32_t resolved = resolve_unlootable_classes();
        if (resolved != unlootable_resolved) {
            unlootable_resolved = resolved;
            RC::Output::send(L"[LWK] unlootable classes resolved: {}/{}\n", resolved, kUnlootableClassCount);
        }
    }

    if (outline_subsystem.Get() == nullptr) {
        find_last_instance(outline_subsystem, L"OutlineSubsystem");
    }
    // Outlines belong to the subsystem instance that placed them: when the game replaces it (a level
    // change that keeps the player), they went with the old one, and the records with them. Identities
    // are weak handles, so a new instance at the old address is still a new instance.
    if (!same_handle(outline_subsystem, outlines_placed_in)) {
        drop_outline_records();
        outlines_placed_in = outline_subsystem;
    }
    if (outline_subsystem.Get() != nullptr && !same_handle(outline_subsystem, params_applied_for)) {
        apply_outline_parameters();
    }

    if (highlight_forbidden && ownership_subsystem.Get() == nullptr) {
        find_last_instance(ownership_subsystem, L"OwnershipSubsystem");
    }

    if (nearby_actors_subsystem.Get() == nullptr) {
        std::vector<UObject*> found;
        RC::Unreal::UObjectGlobals::FindAllOf(L"NearbyActorsSubsystem", found);
        if (!found.empty()) {
            nearby_actors_subsystem = found.back();
            tracking_registered = false;
        }
    }

    if (!tracking_registered) {
        UObject* subsystem = nearby_actors_subsystem.Get();
        if (is_usable(subsystem)) {
            const std::pair<UClass*, const wchar_t*> tracked[] = {
                {interactive_class, L"InteractiveObjectActor"}, {character_class, L"GothicCharacter"}};
            for (const auto& [cls, name] : tracked) {
                if (cls == nullptr) {
                    continue;
                }
                bool already_tracking = false;
                if (is_tracking_fn != nullptr) {
                    IsTrackingBlock block{};
                    block.actor_class = cls;
                    // A call that faulted says nothing, whatever it wrote before the fault.
                    already_tracking =
                        call_guarded(subsystem, is_tracking_fn, block) && block.already_tracking != 0;
                }
                if (!already_tracking && track_class_fn != nullptr) {
                    TrackClassBlock block{};
                    block.actor_class = cls;
                    call_guarded(subsystem, track_class_fn, block);
                }
                RC::Output::send(L"[LWK] tracking {} (alreadyTracking={})\n", name, already_tracking);
            }
            tracking_registered = true;
        }
    }

    ensure_sensor_hook();

    if (player.Get() == nullptr) {
        // The world may well still stand: take the mod's outlines down rather than strand them.
        remove_all_outlines();
        dead_cache.clear();
        ownership_cache.clear();
        character_loot_cache.clear();
        container_loot_cache.clear();
        find_player();
        if (player.Get() != nullptr) {
            highlight_start_tick = static_cast<std::int32_t>(tick_count) + kGraceTicks;
        }
    }

    if (tick_count % kAgeingPeriod == 0) {
        dead_cache.prune(tick_count, kMaxCacheAge);
        ownership_cache.prune(tick_count, kMaxCacheAge);
        character_loot_cache.prune(tick_count, kMaxCacheAge);
        container_loot_cache.prune(tick_count, kMaxCacheAge);
    }

    if (suspended || !highlighting_on()) {
        return;
    }
    if (static_cast<std::int32_t>(tick_count) < highlight_start_tick || player.Get() == nullptr ||
        outline_subsystem.Get() == nullptr) {
        return;
    }
    if (core_symbols_present()) {
        run_highlight_pass();
        return;
    }
    if (!symbols_warning_shown) {
        symbols_warning_shown = true;
        RC::Output::send(
            L"[LWK] WARNING: core symbols missing — highlighting disabled (interactive={} addOutline={} "
            L"removeOutline={} getLocation={} findInRadius={}). A game update may have changed symbol "
            L"names/offsets.\n",
            interactive_class != nullptr, add_outline_fn != nullptr, remove_outline_fn != nullptr,
            get_location_fn != nullptr, find_in_radius_fn != nullptr);
    }
}

} // namespace Lanternwick
