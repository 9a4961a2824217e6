// The line syntax of the settings file: comments, the first "=", trimming, boolean words, numbers and their
// failures, the last line winning, "ToggleKey".
#include "settings/settings_file.h"
#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Lanternwick {
namespace {

// It differs from 0, the result for an unknown key name, so a skipped line can be told from a
// hotkey turned off.
constexpr std::uint32_t kUnset = 0xFFFF; // toggle_key before the text is read

// A case that leaves out toggle_key expects kUnset, meaning that the text did not touch it.
struct TextCase {
    const char* label;
    std::string text;
    KeyValues key_values;
    std::uint32_t toggle_key = kUnset;
};

TEST(SettingsText, LinesGiveKeysAndNumbers) {
    // The comment is cut first, so "1#2" gives 1. The split is at the first "=", so "A=1=2" has
    // the value "1=2", of which the leading number 1 is used, just as "250m" gives 250. A value
    // out of float range, such as 1e39 or 1e-50, is dropped, not stored as infinity or zero. An
    // unreadable later line does not erase an earlier one: after 1, 2 and "oops", Range is 2.
    const TextCase cases[] = {
        {"spaces around =", "Range = 750", {{"Range", 750.0f}}},
        {"tabs and CR trimmed", "\tRange\t=\t7.5\t\r", {{"Range", 7.5f}}},
        {"key in another case is kept apart", "range=750", {{"range", 750.0f}}},
        {"unknown key kept", "NotAnOption=3", {{"NotAnOption", 3.0f}}},
        {"boolean words in any case",
         "A=True\nB=YES\nC=no\nD=FALSE",
         {{"A", 1}, {"B", 1}, {"C", 0}, {"D", 0}}},
        {"any number", "A=2\nB=-1\nC=0.0", {{"A", 2.0f}, {"B", -1.0f}, {"C", 0.0f}}},
        {"unit after the number", "Range=250m\nB=3.5 units", {{"Range", 250.0f}, {"B", 3.5f}}},
        {"hexadecimal as strtof reads it", "Range=0x10", {{"Range", 16.0f}}},
        {"word that is no boolean", "HighlightItems=on", {}},
        {"comment after the value", "Range=12 # metres", {{"Range", 12.0f}}},
        {"# cuts the value", "Range=1#2", {{"Range", 1.0f}}},
        {"value only a comment", "Range=# none", {}},
        {"commented-out line", "# Range=12", {}},
        {"= inside a comment", "Range # =12", {}},
        {"too large for a float", "Range=1e39\nB=-1e39", {}},
        {"too small for a float", "Range=1e-50", {}},
        {"first = splits", "A=1=2", {{"A", 1.0f}}},
        {"no key", "=5", {}},
        {"no value", "Range=", {}},
        {"no =", "[General]\nfree text\n\n", {}},
        {"last line wins", "Range=1\nRange=2\r\nRange=oops", {{"Range", 2.0f}}},
        {"CR LF lines", "A=1\r\nB=2\r\n", {{"A", 1.0f}, {"B", 2.0f}}},
        {"ToggleKey name", "ToggleKey = f5", {}, 0x74},
        {"ToggleKey unknown name turns the hotkey off", "ToggleKey=Foo", {}, 0},
        {"ToggleKey empty is skipped", "ToggleKey=", {}},
        {"ToggleKey last line wins", "ToggleKey=F2\nToggleKey=Home", {}, 0x24},
        {"ToggleKey in another case is an unknown key", "togglekey=5", {{"togglekey", 5.0f}}},
    };
    for (const auto& c : cases) {
        KeyValues key_values;
        std::uint32_t toggle_key = kUnset;
        parse_settings_text(c.text, key_values, toggle_key);
        // Whole maps are compared, so a key stored by mistake fails as well as a missing one.
        EXPECT_EQ(key_values, c.key_values) << c.label;
        EXPECT_EQ(toggle_key, c.toggle_key) << c.label;
    }
}

// The earlier state is part of the case because an unreadable value leaves the option as it was.
struct SwitchCase {
    const char* value;
    bool before;
    bool after;
};

// What a value does to a boolean option that it is read into.
TEST(SettingsText, ValuesSetSwitches) {
    // Any number other than zero switches on, and so does "nan", which does not compare equal to
    // zero. "on" and "off" are not boolean words: nothing is stored for them, so "off" leaves an
    // enabled option enabled.
    const SwitchCase cases[] = {
        {"2", false, true},   {"-1", false, true}, {"0", true, false},   {"0.0", true, false},
        {"yes", false, true}, {"No", true, false}, {"nan", false, true}, {"on", true, true},
        {"on", false, false}, {"off", true, true},
    };
    for (const auto& c : cases) {
        KeyValues key_values;
        std::uint32_t toggle_key = kUnset;
        // The value takes two steps: the line parser stores a number under the key, then
        // read_bool_key turns it into the switch.
        parse_settings_line(std::string("HighlightItems=") + c.value, key_values, toggle_key);
        bool field = c.before;
        read_bool_key(key_values, "HighlightItems", field);
        EXPECT_EQ(field, c.after) << c.value << " on " << c.before;
    }
}

TEST(SettingsText, ColourComponentsAreSetOnlyWhenGiven) {
    KeyValues key_values;
    std::uint32_t toggle_key = kUnset;
    parse_settings_text("ColourForbiddenR=0.25\nColourForbiddenB=2\nColourForbiddenA=0\nColourDefaultG=0",
                        key_values, toggle_key);
    // Green starts at 0.5, so it would show if ColourDefaultG=0 were read under the wrong prefix.
    // Alpha starts at 1 and must survive ColourForbiddenA=0.
    LinearColour colour{1.0f, 0.5f, 0.0f, 1.0f};
    read_colour_keys(key_values, "ColourForbidden", colour);
    EXPECT_EQ(colour.r, 0.25f);
    EXPECT_EQ(colour.g, 0.5f);
    EXPECT_EQ(colour.b, 2.0f); // not clamped
    EXPECT_EQ(colour.a, 1.0f); // the file sets no alpha
}

} // namespace
} // namespace Lanternwick
