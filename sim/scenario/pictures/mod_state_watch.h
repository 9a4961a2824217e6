// Whether the mod may outline anything now, as its log and its settings file tell it: switched off, the hold
// key up, paused while the player has no control, or no player in the game. The map states it in the
// picture, so that a scene without outlines says why.
#pragma once

#include "sim/game_model/game.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Lanternwick::Sim {

class ModStateWatch {
public:
    // Gives the settings file's text as it is now, or nothing when there is none.
    using SettingsReader = std::function<std::optional<std::string>()>;

    explicit ModStateWatch(SettingsReader read_settings);

    // Each line of the mod's log, as it is written.
    void on_log_line(std::wstring_view line);

    // Why the mod outlines nothing now, in a few words; empty when it may outline.
    std::string why_nothing_outlined(Game& game) const;

private:
    // The mod's settings load: the first decides the start state of the switch, later ones read it.
    void read_settings(bool first_load);

    SettingsReader read_settings_;
    bool enabled_ = true;
    bool hold_mode_ = false;
    std::uint32_t toggle_key_ = 0x70; // F1, the mod's default
    bool suspended_ = false;
};

} // namespace Lanternwick::Sim
