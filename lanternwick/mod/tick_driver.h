// The tick driver: what it keeps from tick to tick, and its steps. The mod object's tick runs them in order
// (mod/mod_tick.cpp), handing each the parts it reads or changes; the parts' own operations do the work.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "classify/answer_caches.h"
#include "game/symbols.h"
#include "highlight/material_params.h"
#include "highlight/outline_ops.h"
#include "highlight/outline_state.h"
#include "player/player_tracker.h"
#include "settings/settings_values.h"

#include <cstdint>

namespace Lanternwick {

struct TickDriver {
    TickStamp tick_count = 0; // compared as signed
    // The hotkeys as they were at the last poll: a press is an edge from up to down.
    bool hotkey_was_down = false;
    bool report_key_was_down = false;
    // The first tick a pass may run at: the player's grace after the search found them.
    std::int32_t highlight_start_tick = 0;
    bool sensor_hook_installed = false;
    bool tracking_registered = false;
    bool symbols_warning_shown = false;
    // The game's subsystems the mod works through, as the driver found them; the outline subsystem is the
    // outline state's.
    RC::Unreal::FWeakObjectPtr ownership_subsystem;
    RC::Unreal::FWeakObjectPtr nearby_actors_subsystem;
};

// Whether highlighting is on now: in hold mode (with a hotkey) while the key is held, otherwise the switch
// HighlightEnabled.
bool highlighting_on(const TickDriver& driver, const Settings& settings);
// Whether a hotkey can be down now: one is set and the game's window has the focus.
bool keys_focused(const Settings& settings);

// The toggle key: in toggle mode a press flips the switch and writes it back; in hold mode the key is the
// switch.
void poll_toggle_key(TickDriver& driver, Settings& settings, OutlineState& outlines,
                     const OutlineSystem& game, bool focused);
// Whether the report key went down since the last poll.
bool report_key_pressed(TickDriver& driver, const Settings& settings, bool focused);
// Loads settings.ini again when it changed; whether it did.
bool reload_changed_settings(TickDriver& driver, Settings& settings);

void resolve_missing_unlootable_classes(Symbols& symbols);
// Follows the outline subsystem instance: a new one takes the place of one gone, with the records and side
// sets dropped (their outlines went with the old one), and gets the outline parameters pushed once.
void follow_outline_subsystem(OutlineState& outlines, MaterialParams& material, const Settings& settings,
                              const Symbols& symbols, const RC::Unreal::FWeakObjectPtr& player);
void find_ownership_subsystem(TickDriver& driver, const Settings& settings);
void find_nearby_actors_subsystem(TickDriver& driver);
// Asks the nearby-actors subsystem, once per instance, to track the two classes the pass searches for.
void register_tracking(TickDriver& driver, const OutlineSystem& game);
// While there is no player: the outlines come down, the caches forget the world's objects, and the search
// runs; a player found starts the grace before the first pass.
void find_lost_player(TickDriver& driver, PlayerTracker& tracker, AnswerCaches& caches,
                      OutlineState& outlines, const OutlineSystem& game);
// Whether everything a pass needs is there, apart from the core symbols.
bool pass_may_run(const TickDriver& driver, const Settings& settings, const PlayerTracker& tracker,
                  const OutlineState& outlines);
// Whether the core symbols are there; without them, one warning for the life of the mod object.
bool core_symbols_ready(TickDriver& driver, const Symbols& symbols);

} // namespace Lanternwick
