// The syntax of "settings.ini": "Key = value" lines, "#" comments, the boolean words, numbers. Works on
// text in memory, so that the file reader, the tests and the fuzzer share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Lanternwick {

// Every accepted key with its number; the last line with a key wins.
using KeyValues = std::unordered_map<std::string, float>;

// Takes one line (without its line feed) apart. A "ToggleKey" line sets toggle_key; any other line with a
// key and a readable value sets key_values[key]. Lines that hold no setting change nothing.
void parse_settings_line(std::string_view line, KeyValues& key_values, std::uint32_t& toggle_key);

// parse_settings_line for every line of the text, in order.
void parse_settings_text(std::string_view text, KeyValues& key_values, std::uint32_t& toggle_key);

} // namespace Lanternwick
