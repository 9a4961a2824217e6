/*
 * Turns the text of a settings file into values in two steps. The text is first cut into lines and
 * gathered into a RuleFile, which holds just what the file sets. load_rule_settings then lays that
 * over the RuleSettings it was handed, so what the file leaves out survives from the load before.
 * No error is reported: a line that cannot be read is passed over, and a refused text gives a
 * RuleFile without values. Key names have a grammar of their own, in which an unknown name gives
 * code 0.
 */
#include "sim/scenario/checks/rule_settings.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Lanternwick::Sim {

namespace {

// 1,048,576 bytes; a text of exactly this size is still read.
constexpr std::size_t kLargestFile = std::size_t{1} << 20;

// The result is a view into the text passed in, so it must not outlive that text. Text made of
// blanks alone gives an empty view; past that check the search from the end must find something.
std::string_view trim(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Changes ASCII letters alone, whatever the locale; other bytes pass through as they are.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// strtof's reading: the longest number at the front; nothing when there is none or it is out of range.
std::optional<float> leading_float(const std::string& value) {
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const float number = std::strtof(value.c_str(), &end);
    // An end still at the start means no digits were read. "12abc" gives 12, "abc" gives nothing.
    if (end == value.c_str() || errno == ERANGE) {
        return std::nullopt;
    }
    return number;
}

// Words must match whole: "Yes" gives 1, while "yes please" goes on to the number reading and
// gives nothing.
std::optional<float> word_or_number(std::string_view value) {
    const std::string word = lower(value);
    if (word == "true" || word == "yes") {
        return 1.0f;
    }
    if (word == "false" || word == "no") {
        return 0.0f;
    }
    return leading_float(std::string(value));
}

// The decimal number at the front, as stoi reads it (blanks and a sign first); nothing on overflow.
std::optional<long> leading_integer(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // long may be wider than 32 bits, so the range of a 32-bit int is checked by hand. The lower
    // bound is written as a subtraction because its magnitude does not fit a 32-bit long.
    if (end == text.c_str() || errno == ERANGE || number > 0x7FFFFFFFL || number < -0x7FFFFFFFL - 1) {
        return std::nullopt;
    }
    return number;
}

void read_line(std::string_view line, RuleFile& file) {
    // Without a "#", find gives npos and substr keeps the whole line. "Range = 700 # near" leaves
    // the key "Range" and the value "700".
    line = line.substr(0, line.find('#'));
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    constexpr std::string_view kBlanks = " \t\r";
    const std::string_view key = trim(line.substr(0, equals), kBlanks);
    const std::string_view value = trim(line.substr(equals + 1), kBlanks);
    if (key.empty() || value.empty()) {
        return;
    }
    if (key == "ToggleKey") {
        // An unknown name stores 0, which still counts as set and later replaces the key held
        // before.
        file.toggle_key = rule_key_code(value);
    } else if (key == "DumpKey") {
        // "0" is caught first, since as a key name it would be the digit key, code 0x30.
        file.dump_key = value == "0" ? 0 : rule_key_code(value);
    } else if (key == "HotkeyMode") {
        const std::string mode = lower(value);
        // Any other word leaves hold_mode as an earlier line set it, or unset.
        if (mode == "toggle" || mode == "hold") {
            file.hold_mode = mode == "hold";
        }
    } else if (const auto number = word_or_number(value)) {
        // Range, the one number the rules use, must be finite: a line that is not is skipped.
        if (key != "Range" || std::isfinite(*number)) {
            // When a key appears twice, the later readable line wins.
            file.numbers.insert_or_assign(std::string(key), *number);
        }
    }
}

void read_switch(const RuleFile& file, std::string_view key, bool& field) {
    if (const auto found = file.numbers.find(key); found != file.numbers.end()) {
        // Any number but zero switches the field on, so 0.5 and -1 count as true.
        field = found->second != 0.0f;
    }
}

} // namespace

std::uint32_t rule_key_code(std::string_view name) {
    // Must be an owning string: upper returns a temporary, and a view trimmed from it would dangle
    // after this statement.
    const std::string text(trim(upper(name), " \t"));
    if (text.empty()) {
        return 0;
    }
    // "F12" reads 12 and gives 0x6F + 12 = 0x7B. A lone "F" is too short and is taken as a letter
    // below; "F25" matches nothing further and ends as 0.
    if (text.size() >= 2 && text[0] == 'F') {
        if (const auto n = leading_integer(text.substr(1)); n && *n >= 1 && *n <= 24) {
            return static_cast<std::uint32_t>(0x6F + *n);
        }
    }
    // The codes of letters and digits equal their ASCII values, "A" being 0x41, which is why the
    // text had to be upper case.
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9'))) {
        return static_cast<std::uint32_t>(text[0]);
    }
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 18> kNamed{{
        {"HOME", 0x24},
        {"END", 0x23},
        {"INSERT", 0x2D},
        {"DELETE", 0x2E},
        {"DEL", 0x2E},
        {"PAGEUP", 0x21},
        {"PAGEDOWN", 0x22},
        {"TAB", 0x09},
        {"BACKSPACE", 0x08},
        {"PAUSE", 0x13},
        {"CAPSLOCK", 0x14},
        {"SCROLLLOCK", 0x91},
        {"NUMLOCK", 0x90},
        {"SPACE", 0x20},
        {"UP", 0x26},
        {"DOWN", 0x28},
        {"LEFT", 0x25},
        {"RIGHT", 0x27},
    }};
    for (const auto& [named, code] : kNamed) {
        if (text == named) {
            return code;
        }
    }
    // "NUMPAD7" gives 0x60 + 7 = 0x67.
    if (text.size() == 7 && text.starts_with("NUMPAD") && text[6] >= '0' && text[6] <= '9') {
        return static_cast<std::uint32_t>(0x60 + (text[6] - '0'));
    }
    return 0;
}

RuleFile read_rule_file(std::string_view text) {
    RuleFile file;
    // Tested before any line is read, so a refused text sets no key at all.
    if (text.size() > kLargestFile || text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
        text.find('\0') != std::string_view::npos) {
        file.refused = true;
        return file;
    }
    // Left in place, the UTF-8 mark would become part of the first key, which would then match no
    // known name.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // Each round takes one line off the front; a last line without a newline is read too, and then
    // the text is emptied to end the loop. The "\r" of a Windows line end is trimmed in read_line.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        read_line(text.substr(0, end), file);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return file;
}

void load_rule_settings(RuleSettings& settings, std::string_view text, bool first_load) {
    const RuleFile file = read_rule_file(text);
    if (first_load) {
        // The order decides: on by default, then HighlightEnabled, then StartEnabled on top. With
        // HighlightEnabled=0 and StartEnabled=1 the first load ends switched on.
        settings.enabled = true;
        read_switch(file, "HighlightEnabled", settings.enabled);
        read_switch(file, "StartEnabled", settings.enabled);
    } else {
        read_switch(file, "HighlightEnabled", settings.enabled);
    }
    if (const auto range = file.numbers.find("Range"); range != file.numbers.end()) {
        settings.range = range->second;
    }
    read_switch(file, "FilterEmptyLoot", settings.filter_empty_loot);
    read_switch(file, "HighlightItems", settings.items);
    read_switch(file, "HighlightContainers", settings.containers);
    read_switch(file, "HighlightCorpses", settings.corpses);
    read_switch(file, "HighlightPouches", settings.pouches);
    read_switch(file, "HighlightOreVeins", settings.ore_veins);
    read_switch(file, "HighlightFurniture", settings.furniture);
    read_switch(file, "HighlightForbidden", settings.forbidden);
    read_switch(file, "HighlightDefeated", settings.defeated);
    read_switch(file, "HighlightTrophies", settings.trophies);
    // value_or tests whether the key was set, not whether its code is zero, so a stored 0 replaces
    // the old key.
    settings.toggle_key = file.toggle_key.value_or(settings.toggle_key);
    settings.dump_key = file.dump_key.value_or(settings.dump_key);
    settings.hold_mode = file.hold_mode.value_or(settings.hold_mode);
}

} // namespace Lanternwick::Sim
