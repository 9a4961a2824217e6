#include "sim/scenario/checks/rule_settings.h"

#include "settings/settings_schema.h"
#include "settings/settings_text.h"

#include <optional>
#include <string>

namespace Lanternwick::Sim {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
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

// The number the last "Range" line gives, read as written: no limits applied.
std::optional<float> written_range(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::optional<float> range;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line = line.substr(0, line.find('#'));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            trimmed(line.substr(0, equals)) != key_name(SettingId::Range)) {
            continue;
        }
        const std::string_view value = trimmed(line.substr(equals + 1));
        const std::string word = lower(value);
        if (word == "true" || word == "yes") {
            range = 1.0f;
        } else if (word == "false" || word == "no") {
            range = 0.0f;
        } else if (const auto number = leading_number(value); number && !number->overflow && !value.empty()) {
            range = number->value;
        }
    }
    return range;
}

void read_switch(const KeyValues& values, SettingId id, bool& field) {
    if (const auto found = values.find(std::string(key_name(id))); found != values.end()) {
        field = found->second != 0.0f;
    }
}

} // namespace

void load_rule_settings(RuleSettings& settings, std::string_view text, bool first_load) {
    const SettingsText parsed = parse_settings_text(text);
    const KeyValues& values = parsed.key_values;
    if (first_load) {
        settings.enabled = true;
        read_switch(values, SettingId::HighlightEnabled, settings.enabled);
        read_switch(values, SettingId::StartEnabled, settings.enabled);
    } else {
        read_switch(values, SettingId::HighlightEnabled, settings.enabled);
    }
    if (parsed.refused) {
        return;
    }
    if (const auto range = written_range(text)) {
        settings.range = *range;
    }
    read_switch(values, SettingId::FilterEmptyLoot, settings.filter_empty_loot);
    read_switch(values, SettingId::HighlightItems, settings.items);
    read_switch(values, SettingId::HighlightContainers, settings.containers);
    read_switch(values, SettingId::HighlightCorpses, settings.corpses);
    read_switch(values, SettingId::HighlightPouches, settings.pouches);
    read_switch(values, SettingId::HighlightOreVeins, settings.ore_veins);
    read_switch(values, SettingId::HighlightForbidden, settings.forbidden);
    read_switch(values, SettingId::HighlightDefeated, settings.defeated);
    read_switch(values, SettingId::HighlightTrophies, settings.trophies);
    if (parsed.toggle_key) {
        settings.toggle_key = *parsed.toggle_key;
    }
    if (parsed.hotkey_mode) {
        settings.hold_mode = *parsed.hotkey_mode == HotkeyMode::Hold;
    }
}

} // namespace Lanternwick::Sim
