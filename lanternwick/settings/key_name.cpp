// Function keys F1 to F24, single letters and main-row digits are computed; the other names come from a
// fixed table. Case mapping and number reading do not depend on the process locale.
#include "settings/key_name.h"

#include "settings/ascii.h"

#include <array>
#include <charconv>
#include <climits>

namespace Lanternwick {
namespace {

struct NamedKey {
    std::string_view name;
    std::uint32_t code;
};

// Names are in capitals because the lookups compare them exactly with text already turned to
// capitals. The array size must equal the number of rows: a larger one would add rows with an
// empty name and code 0, and an empty text would then match. DEL and DELETE share one code.
constexpr std::array<NamedKey, 28> kNamedKeys{{
    {"HOME", 0x24},     {"END", 0x23},        {"INSERT", 0x2D},  {"DELETE", 0x2E},    {"DEL", 0x2E},
    {"PAGEUP", 0x21},   {"PAGEDOWN", 0x22},   {"TAB", 0x09},     {"BACKSPACE", 0x08}, {"PAUSE", 0x13},
    {"CAPSLOCK", 0x14}, {"SCROLLLOCK", 0x91}, {"NUMLOCK", 0x90}, {"SPACE", 0x20},     {"UP", 0x26},
    {"DOWN", 0x28},     {"LEFT", 0x25},       {"RIGHT", 0x27},   {"NUMPAD0", 0x60},   {"NUMPAD1", 0x61},
    {"NUMPAD2", 0x62},  {"NUMPAD3", 0x63},    {"NUMPAD4", 0x64}, {"NUMPAD5", 0x65},   {"NUMPAD6", 0x66},
    {"NUMPAD7", 0x67},  {"NUMPAD8", 0x68},    {"NUMPAD9", 0x69},
}};

constexpr std::uint32_t kF1 = 0x70;
constexpr int kFunctionKeys = 24;

std::optional<std::uint32_t> table_code(std::string_view upper) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == upper) {
            return key.code;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> letter_or_digit(std::string_view upper) {
    if (upper.size() == 1 && ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9'))) {
        // Windows gives letters and main-row digits the code of their ASCII capital or digit, so K
        // becomes 0x4B and 7 becomes 0x37.
        return static_cast<unsigned char>(upper[0]);
    }
    return std::nullopt;
}

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal int at the front of the text, read as std::stoi reads it (leading white space and a sign
// accepted, anything behind the digits ignored), without its exceptions.
std::optional<int> leading_int(std::string_view text) {
    std::size_t at = 0;
    // White space and the sign are taken by hand because from_chars skips no blanks and accepts no
    // plus. A second sign, as in "+-5", makes the unsigned read below fail.
    while (at < text.size() && is_c_space(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), magnitude);
    // The negative side reaches one further, as int does: -2147483648 is accepted, 2147483648
    // gives nothing.
    if (error != std::errc() || magnitude > static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    // The sign is applied in long long, since the magnitude of the lowest int does not fit an int.
    return negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
}

std::uint32_t function_key(int number) {
    // F1 is number 1, hence the minus one: F5 gives 0x70 - 1 + 5 = 0x74. Numbers outside 1 to 24
    // give 0, which both callers take as no such key.
    return number >= 1 && number <= kFunctionKeys ? kF1 - 1 + static_cast<std::uint32_t>(number) : 0;
}

} // namespace

std::uint32_t parse_key_name(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return 0;
    }
    // The text has at least one character that is not blank by now, so the search from the end
    // finds one too and the length is at least 1.
    const std::string name = ascii_uppered(text.substr(first, text.find_last_not_of(" \t") - first + 1));

    // A lone F is too short for this branch and is read as the letter key below. "F5x" gives F5,
    // while "F25" yields no code here, falls through the other two lookups and ends as 0.
    if (name.size() >= 2 && name[0] == 'F') {
        if (const auto number = leading_int(std::string_view(name).substr(1))) {
            if (const std::uint32_t code = function_key(*number); code != 0) {
                return code;
            }
        }
    }
    // Digits are looked at as keys, so the text "0" gives the digit key 0x30 and not the 0 that
    // means no key.
    if (const auto code = letter_or_digit(name)) {
        return *code;
    }
    return table_code(name).value_or(0);
}

std::optional<std::uint32_t> key_code_of_name(std::string_view name) {
    const std::string upper = ascii_uppered(name);
    // Unlike parse_key_name, this reads strictly: blanks are not trimmed and the number must reach
    // the end of the text, so "F5x" gives nothing. Asking for a digit first keeps out "F-5", which
    // from_chars would read as a negative int.
    if (upper.size() >= 2 && upper[0] == 'F' && upper[1] >= '0' && upper[1] <= '9') {
        int number = 0;
        const auto [end, error] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), number);
        if (error == std::errc() && end == upper.data() + upper.size() && function_key(number) != 0) {
            return function_key(number);
        }
        return std::nullopt;
    }
    if (const auto code = letter_or_digit(upper)) {
        return code;
    }
    return table_code(upper);
}

std::string accepted_key_names() {
    std::string names = "F1 to F24, A to Z, 0 to 9";
    for (const NamedKey& key : kNamedKeys) {
        // The ten number pad names are left out of the list and given as one range at the end.
        if (!key.name.starts_with("NUMPAD")) {
            names.append(", ").append(key.name);
        }
    }
    return names + ", NUMPAD0 to NUMPAD9";
}

} // namespace Lanternwick
