// Hotkey names: function keys, single letters and digits, table names, and what names no key.
#include "settings/key_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Lanternwick {
namespace {

struct KeyNameCase {
    std::string text;
    std::uint32_t code;
};

TEST(SettingsKeyName, TextGivesItsVirtualKeyCode) {
    const KeyNameCase cases[] = {
        {"F1", 0x70},         {"f5", 0x74},        {"F24", 0x87},     {"F0", 0},        {"F25", 0},
        {"F", 0x46},                               // the letter key, not a function key
        {"f", 0x46},          {"F1abc", 0x70},     // text behind the number is ignored
        {"F +3", 0x72},                            // a space and a sign before the number are accepted
        {"F-3", 0},           {"Fx", 0},           // a word beginning with F
        {"FOO", 0},           {"F99999999999", 0}, // does not fit an int
        {"7", 0x37},                               // main-row digit, not the keypad
        {"k", 0x4B},          {"del", 0x2E},       {"Del", 0x2E},     {"DELETE", 0x2E}, {"PageDown", 0x22},
        {"ScrollLock", 0x91}, {"numpad0", 0x60},   {"NumPad9", 0x69}, {"NUMPAD10", 0},  {" \tHome\t ", 0x24},
        {"Page Up", 0},       {"0x70", 0}, // codes written as numbers are not names
        {"112", 0},           {"Escape", 0},       {"", 0},           {" \t ", 0},      {"\xE4", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_key_name(c.text), c.code) << '"' << c.text << '"';
    }
}

// The exact form the scenario runner names keys by: one accepted name and nothing else.
TEST(SettingsKeyName, ExactNamesOnly) {
    const std::pair<std::string, std::optional<std::uint32_t>> cases[] = {
        {"F10", 0x79},
        {"f24", 0x87},
        {"k", 0x4B},
        {"7", 0x37},
        {"NumPad3", 0x63},
        {"del", 0x2E},
        {"F1abc", std::nullopt},
        {"F +3", std::nullopt},
        {"F25", std::nullopt},
        {" F1", std::nullopt},
        {"", std::nullopt},
        {"F", 0x46},
        {"Escape", std::nullopt},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(key_code_of_name(name), code) << '"' << name << '"';
    }
}

} // namespace
} // namespace Lanternwick
