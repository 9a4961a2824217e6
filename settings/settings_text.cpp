/*
 * Splits the text of settings.ini into lines and each line into key and value, without touching a
 * file. parse_settings_text feeds the lines in order to parse_settings_line, and both write into
 * the caller's map and hotkey, which they never clear. What is there beforehand therefore stays
 * unless a line replaces it.
 */
#include "settings/settings_text.h"

#include "settings/key_name.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace Lanternwick {
namespace {

std::string_view trim(std::string_view text) {
    // The carriage return is among the blanks so that a file with CR LF line ends gives the same
    // values as one with LF.
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The boolean words in any case, else the longest float at the front as strtof reads it. Nothing when no
// number is there or it does not fit a float.
std::optional<float> read_number(std::string_view value) {
    std::string lower(value);
    for (char& c : lower) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // may be; hence the detour through unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "true" || lower == "yes") {
        return 1.0f;
    }
    if (lower == "false" || lower == "no") {
        return 0.0f;
    }
    // strtof needs a terminating null, which a view into the file's text does not have.
    const std::string text(value);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not reset it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const float number = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE) {
        return std::nullopt;
    }
    return number;
}

} // namespace

void parse_settings_line(std::string_view line, KeyValues& key_values, std::uint32_t& toggle_key) {
    // "Range = 750 # far" becomes the key "Range" and the value "750". Without a "#", find gives
    // npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    const auto key = trim(line.substr(0, equals));
    const auto value = trim(line.substr(equals + 1));
    if (key.empty() || value.empty()) {
        return;
    }
    if (key == "ToggleKey") {
        toggle_key = parse_key_name(value);
        return;
    }
    if (const auto number = read_number(value)) {
        key_values[std::string(key)] = *number;
    }
}

void parse_settings_text(std::string_view text, KeyValues& key_values, std::uint32_t& toggle_key) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        parse_settings_line(text.substr(0, end), key_values, toggle_key);
        // The last line may lack its line feed; it has been parsed by now.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

} // namespace Lanternwick
