#include "sim/scenario/format/random_settings.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

namespace {

using nlohmann::json;

enum class KeyType { Switch, Number, Hotkey, Mode };

struct Key {
    std::string_view name;
    KeyType type;
};

// Every key a player can set in settings.ini, as a player spells it.
constexpr Key kKeys[] = {
    {"ToggleKey", KeyType::Hotkey},
    {"HotkeyMode", KeyType::Mode},
    {"DumpKey", KeyType::Hotkey},
    {"Range", KeyType::Number},
    {"StartEnabled", KeyType::Switch},
    {"HighlightEnabled", KeyType::Switch},
    {"FilterEmptyLoot", KeyType::Switch},
    {"HighlightItems", KeyType::Switch},
    {"HighlightContainers", KeyType::Switch},
    {"HighlightCorpses", KeyType::Switch},
    {"HighlightPouches", KeyType::Switch},
    {"HighlightOreVeins", KeyType::Switch},
    {"HighlightFurniture", KeyType::Switch},
    {"HighlightForbidden", KeyType::Switch},
    {"HighlightDefeated", KeyType::Switch},
    {"HighlightTrophies", KeyType::Switch},
    {"ApplyStencilColors", KeyType::Switch},
    {"ColourDefaultR", KeyType::Number},
    {"ColourDefaultG", KeyType::Number},
    {"ColourDefaultB", KeyType::Number},
    {"ColourForbiddenR", KeyType::Number},
    {"ColourForbiddenG", KeyType::Number},
    {"ColourForbiddenB", KeyType::Number},
    {"OutlineClosestAlpha", KeyType::Number},
    {"OutlineFarthestAlpha", KeyType::Number},
    {"OutlineClosestThickness", KeyType::Number},
    {"OutlineFarthestThickness", KeyType::Number},
    {"OutlineClosestDistance", KeyType::Number},
    {"OutlineFarthestDistance", KeyType::Number},
};

// How a switch may be written. A word compares without regard to case; anything else is read as the number at
// its front, whatever follows it, and a NaN is not 0. A value that is neither leaves the switch as it was.
constexpr std::string_view kTrueWords[] = {"true", "TRUE", "True", "yes", "Yes", "YES",
                                           "1",    "2",    "-1",   "0.5", "1st", "nan"};
constexpr std::string_view kFalseWords[] = {"false", "FALSE", "no", "No", "0", "0.0", "-0", "0ff"};
// Range lines the reader skips, which leave the range as the line before set it.
constexpr std::string_view kRefusedRanges[] = {"Range=far", "Range=", "Range=1e999", "Range=#600"};
constexpr std::string_view kRefusedWords[] = {"on", "off", "enabled", "yes please", "#true", ""};
// Settings switches that decide what a calm stretch outlines; each is written in every calm stretch.
constexpr std::string_view kCalmSwitches[] = {"FilterEmptyLoot", "HighlightForbidden", "HighlightTrophies",
                                              "HighlightDefeated"};
// The kind switches, written now and then, mostly on.
constexpr std::string_view kKindSwitches[] = {"HighlightItems",    "HighlightContainers",
                                              "HighlightCorpses",  "HighlightPouches",
                                              "HighlightOreVeins", "HighlightFurniture"};
constexpr std::string_view kDumpKeys[] = {"F10", "F9", "F1", "0"};

template <typename T, std::size_t N>
T pick(SeededRandom& random, const T (&options)[N]) {
    return options[random.below(N)];
}

std::string line(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value);
}

// A switch's value in one of its spellings.
std::string switch_word(SeededRandom& random, bool on) {
    return std::string(on ? pick(random, kTrueWords) : pick(random, kFalseWords));
}

// A switch set to `on`, now and then followed by a line the reader refuses, which leaves it so.
void add_switch(SeededRandom& random, json& lines, std::string_view key, bool on) {
    lines.push_back(line(key, switch_word(random, on)));
    if (random.chance(0.2)) {
        lines.push_back(line(key, pick(random, kRefusedWords)));
    }
}

// A range as a number at the front of the value: plain, with a fraction, with a unit or an exponent behind
// it.
std::string range_word(SeededRandom& random, int range) {
    const std::string number = std::to_string(range);
    switch (random.below(6)) {
    case 0:
        return number + ".5";
    case 1:
        return number + "m";
    case 2:
        return " " + number + " units";
    case 3:
        return number + "e0";
    case 4:
        return "+" + number;
    default:
        return number;
    }
}

// Lines no settings file should hold, from a misspelt key to a byte-order mark in the middle of the file.
const std::vector<std::string>& malformed_lines() {
    static const std::vector<std::string> lines{"Range2=300",
                                                "OutlineFarthestAlpha=0,75",
                                                "just some words",
                                                "ToggleKey=Ctrl+F1",
                                                "=true",
                                                "HighlightItems = maybe",
                                                "\xEF\xBB\xBFRange=450",
                                                "Range=1e999",
                                                "Range=0",
                                                "HotkeyMode=press",
                                                "DumpKey=Ctrl",
                                                "[section]",
                                                "range=700",
                                                "Range=far"};
    return lines;
}

std::string random_value(SeededRandom& random, const Key& key, std::string& toggle_key) {
    switch (key.type) {
    case KeyType::Switch:
        return random.chance(0.15) ? std::string(pick(random, kRefusedWords))
                                   : switch_word(random, random.chance(0.7));
    case KeyType::Number: {
        const bool range = key.name == "Range";
        const int value =
            static_cast<int>(std::round(range ? random.uniform(-50, 2000) : random.uniform(-1, 3)));
        return range && random.chance(0.5) ? range_word(random, value) : std::to_string(value);
    }
    case KeyType::Hotkey:
        if (key.name == "ToggleKey") {
            toggle_key = random.chance(0.8) ? "F1" : "F10";
            return toggle_key;
        }
        return std::string(pick(random, kDumpKeys));
    case KeyType::Mode:
        return random.chance(0.5) ? "toggle" : "hold";
    }
    return {};
}

} // namespace

json random_settings_lines(SeededRandom& random, std::string& toggle_key) {
    json lines = json::array();
    for (const Key& key : kKeys) {
        const bool always = key.name == "ToggleKey";
        if (!always && !random.chance(key.type == KeyType::Switch ? 0.5 : 0.3)) {
            continue;
        }
        lines.push_back(line(key.name, random_value(random, key, toggle_key)));
    }
    while (random.chance(0.3)) {
        lines.push_back(malformed_lines()[random.below(malformed_lines().size())]);
    }
    return lines;
}

json junk_settings_lines(SeededRandom& random) {
    json lines = json::array();
    const std::uint64_t count = 1 + random.below(12);
    for (std::uint64_t i = 0; i < count; ++i) {
        switch (random.below(6)) {
        case 0: {
            std::string text;
            const std::uint64_t length = random.below(80);
            for (std::uint64_t c = 0; c < length; ++c) {
                text += static_cast<char>(1 + random.below(126)); // any ASCII but NUL, control characters too
            }
            lines.push_back(text);
            break;
        }
        case 1:
            lines.push_back(std::string(1 + random.below(20000), random.chance(0.5) ? '=' : 'x'));
            break;
        case 2:
            lines.push_back(line(pick(random, kKeys).name, std::string(random.below(5000), '9')));
            break;
        case 3:
            lines.push_back(std::string("Range=") + '\0' + "\xC3\xA9t\xC3\xA9"); // a NUL, then UTF-8 text
            break;
        case 4:
            lines.push_back(std::string(pick(random, kKeys).name));
            break;
        default: {
            std::string ignored;
            json good = random_settings_lines(random, ignored);
            if (!good.empty()) {
                lines.push_back(good[random.below(good.size())]);
            }
        }
        }
    }
    return lines;
}

json calm_settings_lines(SeededRandom& random) {
    json lines = json::array({"ToggleKey=F1", "HotkeyMode=toggle"});
    add_switch(random, lines, "HighlightEnabled", true);
    lines.push_back(line("Range", range_word(random, static_cast<int>(300 + random.below(900)))));
    if (random.chance(0.2)) {
        lines.push_back(std::string(pick(random, kRefusedRanges)));
    }
    for (std::string_view key : kCalmSwitches) {
        add_switch(random, lines, key, random.chance(0.5));
    }
    for (std::string_view key : kKindSwitches) {
        if (random.chance(0.5)) {
            add_switch(random, lines, key, random.chance(0.8));
        }
    }
    return lines;
}

} // namespace Lanternwick::Sim
