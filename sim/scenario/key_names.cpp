/*
 * Turns a key name into its code by upper-casing it and trying the forms in turn: a single letter
 * or digit, F1 to F24, a numpad digit, then a table of fixed names. The first form that fits
 * answers; a name that fits none gives nothing, and the caller reports it.
 */
#include "sim/scenario/key_names.h"

#include <cctype>
#include <charconv>
#include <string>

namespace Lanternwick::Sim {

namespace {

struct NamedKey {
    std::string_view name;
    std::uint32_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"HOME", 0x24},     {"END", 0x23},        {"INSERT", 0x2D},  {"DELETE", 0x2E},    {"DEL", 0x2E},
    {"PAGEUP", 0x21},   {"PAGEDOWN", 0x22},   {"TAB", 0x09},     {"BACKSPACE", 0x08}, {"PAUSE", 0x13},
    {"CAPSLOCK", 0x14}, {"SCROLLLOCK", 0x91}, {"NUMLOCK", 0x90}, {"SPACE", 0x20},     {"UP", 0x26},
    {"DOWN", 0x28},     {"LEFT", 0x25},       {"RIGHT", 0x27},   {"ESCAPE", 0x1B},    {"ENTER", 0x0D},
    {"SHIFT", 0x10},    {"CONTROL", 0x11},    {"ALT", 0x12},
};

} // namespace

std::optional<std::uint32_t> key_code(std::string_view name) {
    std::string upper;
    for (char c : name) {
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (upper.size() == 1 && ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9'))) {
        // Letters and digits have their ASCII value as code, so "a" gives 0x41. A lone "F" ends
        // here and never reaches the function keys.
        return static_cast<std::uint32_t>(upper[0]);
    }
    if (upper.size() >= 2 && upper[0] == 'F') {
        unsigned n = 0;
        auto [end, error] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
        // The digits must run to the end and lie in range: "F10" gives 0x79, while "F25" and "F1X"
        // fall through and match nothing.
        if (error == std::errc() && end == upper.data() + upper.size() && n >= 1 && n <= 24) {
            return 0x6F + n;
        }
    }
    if (upper.size() == 7 && upper.starts_with("NUMPAD") && upper[6] >= '0' && upper[6] <= '9') {
        // "NUMPAD7" gives 0x67, unlike "7", which gives 0x37.
        return 0x60 + static_cast<std::uint32_t>(upper[6] - '0');
    }
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == upper) {
            return key.code;
        }
    }
    return std::nullopt;
}

} // namespace Lanternwick::Sim
