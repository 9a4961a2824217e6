// Function keys F1 to F24, single letters and main-row digits are computed; the other names come from a
// fixed table.
#include "settings/key_name.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

namespace Lanternwick {
namespace {

const std::unordered_map<std::string_view, std::uint32_t>& named_keys() {
    static const std::unordered_map<std::string_view, std::uint32_t> table{
        {"HOME", 0x24},     {"END", 0x23},        {"INSERT", 0x2D},  {"DELETE", 0x2E},    {"DEL", 0x2E},
        {"PAGEUP", 0x21},   {"PAGEDOWN", 0x22},   {"TAB", 0x09},     {"BACKSPACE", 0x08}, {"PAUSE", 0x13},
        {"CAPSLOCK", 0x14}, {"SCROLLLOCK", 0x91}, {"NUMLOCK", 0x90}, {"SPACE", 0x20},     {"UP", 0x26},
        {"DOWN", 0x28},     {"LEFT", 0x25},       {"RIGHT", 0x27},   {"NUMPAD0", 0x60},   {"NUMPAD1", 0x61},
        {"NUMPAD2", 0x62},  {"NUMPAD3", 0x63},    {"NUMPAD4", 0x64}, {"NUMPAD5", 0x65},   {"NUMPAD6", 0x66},
        {"NUMPAD7", 0x67},  {"NUMPAD8", 0x68},    {"NUMPAD9", 0x69},
    };
    return table;
}

// A decimal int at the front of the text, read as std::stoi reads it (leading white space and a sign
// accepted, anything behind the digits ignored), without its exceptions.
std::optional<int> leading_int(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

std::uint32_t parse_key_name(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return 0;
    }
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);

    if (name.size() >= 2 && name[0] == 'F') {
        const auto number = leading_int(name.substr(1));
        if (number && *number >= 1 && *number <= 24) {
            return 111 + static_cast<std::uint32_t>(*number);
        }
    }
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        return static_cast<unsigned char>(name[0]);
    }
    const auto found = named_keys().find(name);
    return found == named_keys().end() ? 0 : found->second;
}

} // namespace Lanternwick
