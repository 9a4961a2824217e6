// The per-tick driver: key polls, player state and the share of a pass under way on every tick; on every
// thirtieth tick the settings reload, subsystem lookups, tracking requests, the sensor hook, the player
// search, cache ageing and the start of the highlight pass. on_tick is the list of these steps; each is a
// function of its own below.
#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectGlobals.hpp"
#include "diag/dump.h"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/names.h"
#include "host/guard.h"
#include "mod/lanternwick_mod.h"
#include "mod/version.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/write_back.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace Lanternwick {

namespace {

constexpr std::uint32_t kAgeingPeriod = 600;
constexpr std::int32_t kGraceTicks = 180;

// Points the handle at the last instance of the class, when there is one; whether it found one.
bool find_last_instance(FWeakObjectPtr& handle, std::wstring_view class_name) {
    std::vector<UObject*> found;
    RC::Unreal::UObjectGlobals::FindAllOf(class_name, found);
    if (found.empty()) {
        return false;
    }
    handle = found.back();
    return true;
}

// A key counts as down only while the game's window has the focus: a key pressed in another program is
// not meant for the game.
bool key_down_in_game(std::uint32_t key, bool focused) {
    return focused && key != 0 && Platform::key_down(key);
}

// The toggle key: in toggle mode a press flips the switch and writes it back; in hold mode the key is the
// switch.
void poll_toggle_key(LanternwickMod& mod, bool focused) {
    const Settings& settings = mod.settings;
    if (settings.get<SettingId::ToggleKey>() == 0) {
        return;
    }
    const bool down = key_down_in_game(settings.get<SettingId::ToggleKey>(), focused);
    if (settings.get<SettingId::HotkeyMode>() == HotkeyMode::Hold) {
        // On while held: nothing is written and nothing logged per press; a release takes the outlines
        // down at once, as switching off does.
        if (!down && mod.hotkey_was_down && !mod.outlines.outlined_actors.empty()) {
            remove_all_outlines(mod.outline_system(), mod.outlines);
        }
    } else if (down && !mod.hotkey_was_down) {
        bool& enabled = mod.settings.get<SettingId::HighlightEnabled>();
        enabled = !enabled;
        save_toggle_state(mod.settings, enabled);
        RC::Output::send(L"[LWK] highlighting {} (hotkey)\n", enabled ? L"ON" : L"OFF");
        if (!enabled && !mod.outlines.outlined_actors.empty()) {
            remove_all_outlines(mod.outline_system(), mod.outlines);
        }
    }
    mod.hotkey_was_down = down;
}

// The report key: a press writes the report.
void poll_report_key(LanternwickMod& mod, bool focused) {
    if (mod.settings.get<SettingId::DumpKey>() == 0) {
        return;
    }
    const bool down = key_down_in_game(mod.settings.get<SettingId::DumpKey>(), focused);
    if (down && !mod.dump_key_was_down) {
        dump_diagnostics(mod);
    }
    mod.dump_key_was_down = down;
}

void reload_changed_settings(LanternwickMod& mod) {
    if (!settings_changed(mod.settings)) {
        return;
    }
    load_settings(mod.settings);
    RC::Output::send(L"[LWK] settings.ini changed — applied live.\n");
    report_settings_notes(mod.settings);
    mod.material.params_applied_for.Reset();
    // The keys may have changed: their edges start again from the state the keys are in now, so that a
    // key already down neither toggles nor counts as held under the old name.
    const Settings& settings = mod.settings;
    const bool focused = Platform::game_has_focus();
    mod.hotkey_was_down = key_down_in_game(settings.get<SettingId::ToggleKey>(), focused);
    mod.dump_key_was_down = key_down_in_game(settings.get<SettingId::DumpKey>(), focused);
}

void resolve_missing_unlootable_classes(Symbols& symbols) {
    if (symbols.unlootable_resolved >= kUnlootableClassCount) {
        return;
    }
    const std::int32_t resolved = resolve_unlootable_classes(symbols);
    if (resolved != symbols.unlootable_resolved) {
        symbols.unlootable_resolved = resolved;
        RC::Output::send(L"[LWK] unlootable classes resolved: {}/{}\n", resolved, kUnlootableClassCount);
    }
}

void follow_outline_subsystem(LanternwickMod& mod) {
    if (mod.outline_subsystem.Get() == nullptr) {
        find_last_instance(mod.outline_subsystem, GameNames::kOutlineSubsystem);
    }
    // Outlines belong to the subsystem instance that placed them: when the game replaces it (a level
    // change that keeps the player), they went with the old one, and the records with them. Identities
    // are weak handles, so a new instance at the old address is still a new instance.
    if (!same_handle(mod.outline_subsystem, mod.outlines.outlines_placed_in)) {
        mod.outlines.drop_records();
        mod.outlines.outlines_placed_in = mod.outline_subsystem;
    }
    if (mod.outline_subsystem.Get() != nullptr &&
        !same_handle(mod.outline_subsystem, mod.material.params_applied_for)) {
        apply_outline_parameters(mod.material, mod.settings, mod.symbols, mod.outline_subsystem,
                                 mod.tracker.player);
    }
}

void find_ownership_subsystem(LanternwickMod& mod) {
    if (mod.settings.get<SettingId::HighlightForbidden>() && mod.ownership_subsystem.Get() == nullptr) {
        find_last_instance(mod.ownership_subsystem, GameNames::kOwnershipSubsystem);
    }
}

void find_nearby_actors_subsystem(LanternwickMod& mod) {
    if (mod.nearby_actors_subsystem.Get() == nullptr &&
        find_last_instance(mod.nearby_actors_subsystem, GameNames::kNearbyActorsSubsystem)) {
        mod.tracking_registered = false;
    }
}

// Asks the nearby-actors subsystem, once per instance, to track the two classes the pass searches for.
void register_tracking(const Symbols& symbols, const FWeakObjectPtr& nearby_actors_subsystem,
                       bool& tracking_registered) {
    if (tracking_registered) {
        return;
    }
    UObject* subsystem = nearby_actors_subsystem.Get();
    if (!is_usable(subsystem)) {
        return;
    }
    const std::pair<UClass*, std::wstring_view> tracked[] = {
        {symbols.interactive_class, GameNames::kInteractiveObjectActor},
        {symbols.character_class, GameNames::kGothicCharacter}};
    for (const auto& [cls, name] : tracked) {
        if (cls == nullptr) {
            continue;
        }
        bool already_tracking = false;
        if (!symbols.get(GameFunctions::kIsTracking).missing()) {
            IsTrackingBlock block{};
            block.actor_class = cls;
            // A call that faulted says nothing, whatever it wrote before the fault.
            already_tracking = call_guarded(subsystem, symbols.get(GameFunctions::kIsTracking), block) &&
                               block.already_tracking != 0;
        }
        if (!already_tracking && !symbols.get(GameFunctions::kTrackClass).missing()) {
            TrackClassBlock block{};
            block.actor_class = cls;
            call_guarded(subsystem, symbols.get(GameFunctions::kTrackClass), block);
        }
        RC::Output::send(L"[LWK] tracking {} (alreadyTracking={})\n", name, already_tracking);
    }
    tracking_registered = true;
}

// While there is no player: the world may well still stand, so the mod's outlines come down rather than be
// stranded, and what the caches know of its objects is forgotten; then the search, and a grace period
// before the first pass.
void find_lost_player(LanternwickMod& mod) {
    if (mod.tracker.player.Get() != nullptr) {
        return;
    }
    remove_all_outlines(mod.outline_system(), mod.outlines);
    mod.caches.forget_objects();
    find_player(mod.tracker);
    if (mod.tracker.player.Get() != nullptr) {
        mod.highlight_start_tick = static_cast<std::int32_t>(mod.tick_count) + kGraceTicks;
    }
}

void age_caches(AnswerCaches& caches, TickStamp tick_count) {
    if (tick_count % kAgeingPeriod == 0) {
        caches.prune(tick_count);
    }
}

// Whether everything a pass needs is there, apart from the core symbols.
bool pass_may_run(LanternwickMod& mod) {
    return !mod.tracker.suspended && mod.highlighting_on() &&
           static_cast<std::int32_t>(mod.tick_count) >= mod.highlight_start_tick &&
           mod.tracker.player.Get() != nullptr && mod.outline_subsystem.Get() != nullptr;
}

// The pass, once everything it needs is there; without the core symbols, one warning instead. A pass
// still under way is given up: each period starts afresh.
void run_pass_when_ready(LanternwickMod& mod) {
    mod.outlines.work.abandon();
    if (!pass_may_run(mod)) {
        return;
    }
    const Symbols& symbols = mod.symbols;
    if (core_present(symbols)) {
        run_highlight_pass(mod);
        return;
    }
    if (!mod.symbols_warning_shown) {
        mod.symbols_warning_shown = true;
        RC::Output::send(
            L"[LWK] WARNING: core symbols missing — highlighting disabled ({}). A game update may "
            L"have changed symbol names/offsets.\n",
            core_symbols_found(symbols));
    }
}

// What a tick of the pass reads, gathered now.
PassFrame pass_frame(LanternwickMod& mod) {
    return {mod.settings, mod.outline_system(), mod.classify_context(), mod.tracker.player.Get()};
}

} // namespace

void run_highlight_pass(LanternwickMod& mod) {
    PassFrame frame = pass_frame(mod);
    run_highlight_pass(frame, mod.outlines);
}

void continue_highlight_pass(LanternwickMod& mod) {
    if (!mod.outlines.work.under_way()) {
        return;
    }
    if (!pass_may_run(mod)) {
        mod.outlines.work.abandon();
        return;
    }
    PassFrame frame = pass_frame(mod);
    continue_highlight_pass(frame, mod.outlines);
}

void follow_player_control(LanternwickMod& mod) {
    const ViewTargetCheck check = update_player_state(mod.tracker, mod.symbols, mod.tick_count);
    if (check.change == ControlChange::Lost) {
        remove_all_outlines(mod.outline_system(), mod.outlines);
        log_control_lost(check.view_class);
    }
}

void dump_diagnostics(LanternwickMod& mod) {
    const GuardScope faults(mod.fault_log);
    write_report(ReportFrame{mod.outline_system(), mod.classify_context(), mod.tracker, mod.outlines,
                             mod.fault_log, report_state_line(mod.reported_state())});
}

ReportedState LanternwickMod::reported_state() const {
    return {highlighting_on(),
            hold_to_show(settings),
            settings.get<SettingId::HotkeyMode>(),
            tracker.player.Get() != nullptr,
            tracker.suspended,
            core_present(symbols),
            static_cast<std::int32_t>(tick_count) < highlight_start_tick,
            settings.get<SettingId::Range>(),
            kModVersion};
}

bool LanternwickMod::highlighting_on() const {
    return hold_to_show(settings) ? hotkey_was_down : settings.get<SettingId::HighlightEnabled>();
}

void LanternwickMod::on_tick() {
    const GuardScope faults(fault_log);
    ++tick_count;
    const bool focused =
        (settings.get<SettingId::ToggleKey>() != 0 || settings.get<SettingId::DumpKey>() != 0) &&
        Platform::game_has_focus();
    poll_toggle_key(*this, focused);
    poll_report_key(*this, focused);
    follow_player_control(*this);
    if (tick_count % kPassPeriod != 0) {
        continue_highlight_pass(*this);
        return;
    }

    reload_changed_settings(*this);
    if (!highlighting_on()) {
        if (!outlines.outlined_actors.empty()) {
            remove_all_outlines(outline_system(), outlines, true);
        }
        // In hold mode the key comes and goes: the lookups and the player search go on while it is up, so
        // that holding it shows the outlines at the next pass instead of after a new search and its grace.
        if (settings.get<SettingId::HotkeyMode>() != HotkeyMode::Hold) {
            return;
        }
    }
    resolve_missing_unlootable_classes(symbols);
    follow_outline_subsystem(*this);
    find_ownership_subsystem(*this);
    find_nearby_actors_subsystem(*this);
    register_tracking(symbols, nearby_actors_subsystem, tracking_registered);
    ensure_sensor_hook();
    find_lost_player(*this);
    age_caches(caches, tick_count);
    run_pass_when_ready(*this);
}

} // namespace Lanternwick
