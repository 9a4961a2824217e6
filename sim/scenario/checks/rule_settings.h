// The settings file as the rules read it, written here a second time and apart from the mod's own reader,
// so that a misreading of the mod's is caught instead of agreed with: lines split at the first "=", "#"
// starts a comment anywhere, keys compared byte for byte, the words true/yes/false/no in any case, otherwise
// the longest number at the front (strtof's reading; a range error skips the line). A key left out keeps
// the value it had; Range is taken as written. The hotkey's name, the report key and the hotkey's mode
// follow their own small grammars.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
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
    bool furniture = true; // false: the game's own outline is taken off furniture that is not forbidden
    bool forbidden = false;
    bool defeated = true;
    bool trophies = true;
    bool enabled = true; // the master switch
    std::uint32_t toggle_key = 0x70;
    std::uint32_t dump_key = 0x79;
    bool hold_mode = false; // highlighting shows only while the toggle key is held
    bool operator==(const RuleSettings&) const = default;
};

// One reading of the file's text: the numbers of every key it sets, and the three keys read otherwise.
struct RuleFile {
    std::map<std::string, float, std::less<>> numbers;
    std::optional<std::uint32_t> toggle_key;
    std::optional<std::uint32_t> dump_key;
    std::optional<bool> hold_mode;
    bool refused = false; // not text the loader takes (UTF-16, zero bytes, over 1 MiB): read as empty
};

RuleFile read_rule_file(std::string_view text);

// The virtual-key code a key name gives, or 0: F1 to F24, one letter or digit, or a name of the table, in
// any case.
std::uint32_t rule_key_code(std::string_view name);

// Takes in one load of the file's text. The first load decides the switch from "StartEnabled" or
// "HighlightEnabled"; later ones read "HighlightEnabled" alone.
void load_rule_settings(RuleSettings& settings, std::string_view text, bool first_load);

} // namespace Lanternwick::Sim
