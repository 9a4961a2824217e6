// The settings that decide which objects the mod outlines, followed as the mod holds them: the file's text
// at the first load and at each reload, each key that a text holds replacing the value before it, a key
// left out keeping its value. Range is taken as written.
#pragma once

#include <cstdint>
#include <string_view>

namespace Lanternwick::Sim {

struct RuleSettings {
    float range = 500.0f;
    bool filter_empty_loot = true;
    bool items = true;
    bool containers = true;
    bool corpses = true;
    bool pouches = true;
    bool ore_veins = true;
    bool forbidden = false;
    bool defeated = true;
    bool trophies = true;
    bool enabled = true; // the master switch
    std::uint32_t toggle_key = 0x70;
    bool hold_mode = false; // highlighting shows only while the toggle key is held
    bool operator==(const RuleSettings&) const = default;
};

// Takes in one load of the file's text. The first load decides the switch from "StartEnabled" or
// "HighlightEnabled"; later ones read "HighlightEnabled" alone.
void load_rule_settings(RuleSettings& settings, std::string_view text, bool first_load);

} // namespace Lanternwick::Sim
