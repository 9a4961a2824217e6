// The syntax of "settings.ini": "Key = value" lines, "#" comments, the boolean words, numbers, key names and
// the hotkey mode, with every line that could not be taken as written noted down. Works on text in memory,
// so that the file reader, the scenario runner, the tests and the fuzzers share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lanternwick {

// Every number the file gives, by key, unknown keys included; the last line with a key wins.
using KeyValues = std::unordered_map<std::string, float>;

enum class HotkeyMode : std::uint8_t { Toggle, Hold };

// The UTF-8 byte order mark a file may start with: read past, and written back where it was.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The shortest text that reads back as the same float, without the locale's say: whole numbers in their
// plain digits (100000, not 1e+05).
std::string number_text(float value);

// A line that was not taken as written: its number (from 1), its text, what was wrong with it and what was
// done instead.
struct SettingsMistake {
    std::size_t line = 0;
    std::string text;
    std::string message;
};

// How many mistakes are kept in full; the rest are only counted, so that a huge file of bad lines costs
// neither memory nor the search for near key names.
inline constexpr std::size_t kListedMistakes = 20;

// What a settings file says. The hotkey fields are set only by a line that names them; a key code of 0
// means no key.
struct SettingsText {
    KeyValues key_values;
    std::optional<std::uint32_t> toggle_key;
    std::optional<std::uint32_t> report_key;
    std::optional<HotkeyMode> hotkey_mode;
    std::vector<SettingsMistake> mistakes; // the first kListedMistakes, in line order
    std::size_t unlisted_mistakes = 0;     // lines with a mistake after those
    // The line that last set each known key (the one that counts).
    std::unordered_map<std::string, std::size_t> key_lines;
    // Why the whole text was not read (it is not text the mod can read as written); nothing else is then set.
    std::optional<std::string> refused;
};

// What the note on a line that sets a key again says: the line that set it before, and that the later one
// counts.
std::string repeated_key_message(std::string_view key, std::size_t earlier_line);

// Takes one line (without its line feed) apart into `into`; number is its line number, for the notes.
void parse_settings_line(std::string_view line, std::size_t number, SettingsText& into);

// parse_settings_line for every line of the text, in order. A UTF-8 byte-order mark at the start is skipped;
// text in UTF-16 (or holding zero bytes) is refused whole.
SettingsText parse_settings_text(std::string_view text);

// The reason, when the contents are not a text the mod may read or rewrite line by line.
std::optional<std::string> unreadable_settings_reason(std::string_view contents);

// The longest number at the front of the text as the C library's strtof reads it in the "C" locale: a sign,
// decimal or 0x-hexadecimal digits with an exponent, inf or nan. `length` is how much of the text it took;
// `overflow` is set when it is too large or too small for a float (the value is then meaningless).
struct LeadingNumber {
    float value = 0.0f;
    std::size_t length = 0;
    bool overflow = false;
};
std::optional<LeadingNumber> leading_number(std::string_view text);

} // namespace Lanternwick
