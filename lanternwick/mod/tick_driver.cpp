#include "mod/tick_driver.h"

#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectGlobals.hpp"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/names.h"
#include "game/timings.h"
#include "host/guard.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/write_back.h"

#include <string_view>
#include <utility>
#include <vector>

namespace Lanternwick {

using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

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

} // namespace

bool highlighting_on(const TickDriver& driver, const Settings& settings) {
    return hold_to_show(settings) ? driver.hotkey_was_down : settings.get<SettingId::HighlightEnabled>();
}

bool keys_focused(const Settings& settings) {
    return (settings.get<SettingId::ToggleKey>() != 0 || settings.get<SettingId::DumpKey>() != 0) &&
           Platform::game_has_focus();
}

void poll_toggle_key(TickDriver& driver, Settings& settings, OutlineState& outlines,
                     const OutlineSystem& game, bool focused) {
    if (settings.get<SettingId::ToggleKey>() == 0) {
        return;
    }
    const bool down = key_down_in_game(settings.get<SettingId::ToggleKey>(), focused);
    if (settings.get<SettingId::HotkeyMode>() == HotkeyMode::Hold) {
        // On while held: nothing is written and nothing logged per press; a release takes the outlines
        // down at once, as switching off does.
        if (!down && driver.hotkey_was_down && !outlines.outlined_actors.empty()) {
            remove_all_outlines(game, outlines);
        }
    } else if (down && !driver.hotkey_was_down) {
        bool& enabled = settings.get<SettingId::HighlightEnabled>();
        enabled = !enabled;
        save_toggle_state(settings, enabled);
        RC::Output::send(L"[LWK] highlighting {} (hotkey)\n", enabled ? L"ON" : L"OFF");
        if (!enabled && !outlines.outlined_actors.empty()) {
            remove_all_outlines(game, outlines);
        }
    }
    driver.hotkey_was_down = down;
}

bool report_key_pressed(TickDriver& driver, const Settings& settings, bool focused) {
    if (settings.get<SettingId::DumpKey>() == 0) {
        return false;
    }
    const bool down = key_down_in_game(settings.get<SettingId::DumpKey>(), focused);
    const bool pressed = down && !driver.report_key_was_down;
    driver.report_key_was_down = down;
    return pressed;
}

bool reload_changed_settings(TickDriver& driver, Settings& settings) {
    if (!settings_changed(settings)) {
        return false;
    }
    load_settings(settings);
    RC::Output::send(L"[LWK] settings.ini changed — applied live.\n");
    report_settings_notes(settings);
    // The keys may have changed: their edges start again from the state the keys are in now, so that a
    // key already down neither toggles nor counts as held under the old name.
    const bool focused = Platform::game_has_focus();
    driver.hotkey_was_down = key_down_in_game(settings.get<SettingId::ToggleKey>(), focused);
    driver.report_key_was_down = key_down_in_game(settings.get<SettingId::DumpKey>(), focused);
    return true;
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

void follow_outline_subsystem(OutlineState& outlines, MaterialParams& material, const Settings& settings,
                              const Symbols& symbols, const FWeakObjectPtr& player) {
    // Outlines belong to the subsystem instance that placed them: when the game replaces it (a level
    // change that keeps the player), they went with the old one, and the records with them. Identities
    // are weak handles, so a new instance at the old address is still a new instance: the handle to the
    // old one no longer resolves.
    if (outlines.outline_subsystem.Get() == nullptr) {
        FWeakObjectPtr found;
        if (find_last_instance(found, GameNames::kOutlineSubsystem)) {
            outlines.drop_records();
            outlines.outline_subsystem = found;
            material.params_applied = false;
        }
    }
    if (outlines.outline_subsystem.Get() != nullptr && !material.params_applied) {
        apply_outline_parameters(material, settings, symbols, outlines.outline_subsystem, player);
    }
}

void find_ownership_subsystem(TickDriver& driver, const Settings& settings) {
    if (settings.get<SettingId::HighlightForbidden>() && driver.ownership_subsystem.Get() == nullptr) {
        find_last_instance(driver.ownership_subsystem, GameNames::kOwnershipSubsystem);
    }
}

void find_nearby_actors_subsystem(TickDriver& driver) {
    if (driver.nearby_actors_subsystem.Get() == nullptr &&
        find_last_instance(driver.nearby_actors_subsystem, GameNames::kNearbyActorsSubsystem)) {
        driver.tracking_registered = false;
    }
}

void register_tracking(TickDriver& driver, const OutlineSystem& game) {
    if (driver.tracking_registered || !is_usable(game.nearby_actors_subsystem.Get())) {
        return;
    }
    const std::pair<UClass*, std::wstring_view> tracked[] = {
        {game.symbols.interactive_class, GameNames::kInteractiveObjectActor},
        {game.symbols.character_class, GameNames::kGothicCharacter}};
    for (const auto& [cls, name] : tracked) {
        if (cls == nullptr) {
            continue;
        }
        const bool already_tracking = track_class(game, cls);
        RC::Output::send(L"[LWK] tracking {} (alreadyTracking={})\n", name, already_tracking);
    }
    driver.tracking_registered = true;
}

// The world may well still stand without a player, so the mod's outlines come down rather than be
// stranded, and what the caches know of its objects is forgotten; then the search, and a grace period
// before the first pass.
void find_lost_player(TickDriver& driver, PlayerTracker& tracker, AnswerCaches& caches,
                      OutlineState& outlines, const OutlineSystem& game) {
    if (tracker.player.Get() != nullptr) {
        return;
    }
    remove_all_outlines(game, outlines);
    caches.forget_objects();
    find_player(tracker);
    if (tracker.player.Get() != nullptr) {
        driver.highlight_start_tick = static_cast<std::int32_t>(driver.tick_count) + kGraceTicks;
    }
}

bool pass_may_run(const TickDriver& driver, const Settings& settings, const PlayerTracker& tracker,
                  const OutlineState& outlines) {
    return !tracker.suspended && highlighting_on(driver, settings) &&
           static_cast<std::int32_t>(driver.tick_count) >= driver.highlight_start_tick &&
           tracker.player.Get() != nullptr && outlines.outline_subsystem.Get() != nullptr;
}

bool core_symbols_ready(TickDriver& driver, const Symbols& symbols) {
    if (core_present(symbols)) {
        return true;
    }
    if (!driver.symbols_warning_shown) {
        driver.symbols_warning_shown = true;
        RC::Output::send(
            L"[LWK] WARNING: core symbols missing — highlighting disabled ({}). A game update may "
            L"have changed symbol names/offsets.\n",
            core_symbols_found(symbols));
    }
    return false;
}

} // namespace Lanternwick
