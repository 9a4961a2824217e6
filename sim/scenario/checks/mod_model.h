// The mod's state as the rules make it, followed from the world's truth alone: the settings file as written
// (read with the checkers' own reader), the keys and the window's focus as the host has them, the
// scenario's edits of the file, and the camera. It says whether highlighting is on, which settings are in
// force and when they were reloaded, when a report was asked for, and whether the player has control.
//
// The mod's log lines are claims, checked against this model: a switch line ("ON"/"OFF"), a reload line or
// a control line that is missing, extra or on another tick is a failure. Where the model cannot know (a
// camera function faulting, the player being collected), it says so and checks nothing until it knows again.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/checks/rule_settings.h"
#include "sim/scenario/format/scenario.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

class ModModel {
public:
    using SettingsReader = std::function<std::optional<std::string>()>;

    // The rules' own timings, written from the rules and deliberately not shared with the mod.
    static constexpr std::uint64_t kPassPeriod = 30;
    static constexpr std::uint64_t kViewPeriod = 3;

    ModModel(Game& game, SettingsReader read_settings);

    // The mod's engine init: the first load of the file and the keys' starting state.
    void engine_init();
    void before_event(const SceneEvent& event, std::uint64_t tick);
    void on_log_line(std::wstring_view line, std::uint64_t tick);
    // After the mod's tick and the game's: steps the model and holds this tick's claims against it.
    void after_tick(std::uint64_t tick);

    const RuleSettings& settings() const { return settings_; }
    // The settings in force before the last reload, and its tick.
    const RuleSettings& settings_before_reload() const { return before_reload_; }
    std::optional<std::uint64_t> reloaded_at() const { return reloaded_at_; }
    // The switch is on, or in hold mode the hotkey is held in the game's window.
    bool highlighting_on() const;
    // In hold mode with a hotkey: the lookups and the player search go on while the key is up.
    bool hold_to_show() const { return settings_.hold_mode && settings_.toggle_key != 0; }
    // A report was asked for at the tick (the report key went down in the game's window).
    bool report_at(std::uint64_t tick) const { return report_ticks_.contains(tick); }
    // The player has no control as the mod sees it; nothing when that cannot be known.
    std::optional<bool> suspended() const { return suspended_; }
    // The mod holds a live ownership subsystem, which it looks for only while HighlightForbidden is on:
    // without one every ownership question answers "allowed".
    bool holds_ownership() const { return item_of(ownership_) != nullptr; }
    // The tick the mod found the player it holds now; nothing while it holds none or which is unsure.
    std::optional<std::uint64_t> player_found_at() const {
        return player_.object != nullptr && !player_unsure_ ? player_found_at_ : std::nullopt;
    }

    const std::vector<std::string>& failures() const { return failures_; }

private:
    // An object as a weak handle holds it: its slot in the engine's object array and the serial there.
    struct Held {
        const UObject* object = nullptr;
        std::int32_t index = 0;
        std::int32_t serial = 0;
    };
    Held hold(const UObject* object) const;
    // The slot while it still holds that object; null once the object is gone.
    const ObjectItem* item_of(const Held& held) const;
    bool being_collected(const UObject* object) const;
    bool key_in_game(std::uint32_t key) const;
    void poll_keys(std::uint64_t tick);
    void reload(std::uint64_t tick);
    void follow_control(std::uint64_t tick);
    void follow_ownership(std::uint64_t tick);
    // Live characters of the player's class: the mod takes the first it meets for the player.
    std::vector<const UObject*> player_candidates() const;
    // Whether the camera looks through the player, as the mod asks it; nothing when the answer is unsure.
    std::optional<bool> camera_on_player() const;
    void expect_line(bool predicted, bool claimed, const std::string& what, std::uint64_t tick);
    void fail(std::string message);

    Game& game_;
    SettingsReader read_settings_;
    RuleSettings settings_;
    RuleSettings before_reload_;
    std::optional<std::uint64_t> reloaded_at_;
    bool hotkey_was_down_ = false;
    bool report_key_was_down_ = false;
    bool file_edited_ = false; // the world changed the file since the mod last read or wrote it
    std::set<std::uint64_t> report_ticks_;
    std::set<std::wstring> faulting_;
    // The player the mod has found, and whether it has lost control; unsure values are nothing.
    Held player_;
    Held ownership_;
    bool player_unsure_ = false;
    std::optional<std::uint64_t> player_found_at_;
    std::optional<bool> suspended_ = false;
    // This tick's claims from the log.
    std::optional<bool> claimed_switch_;
    bool claimed_reload_ = false;
    std::optional<bool> claimed_control_lost_;
    std::size_t dropped_ = 0;
    std::vector<std::string> failures_;
};

} // namespace Lanternwick::Sim
