#include "settings/settings_file.h"

#include "DynamicOutput/Output.hpp"
#include "mod/lanternwick_mod.h"
#include "platform/platform.h"
#include "settings/settings_path.h"
#include "settings/write_back.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>

namespace Lanternwick {
namespace {

constexpr std::int64_t kUnreadableTime = std::numeric_limits<std::int64_t>::min();

// The start state: "StartEnabled" when present, else on unless "HighlightEnabled" is present and 0.
bool start_state(const KeyValues& key_values) {
    if (const auto start = key_values.find("StartEnabled"); start != key_values.end()) {
        return start->second != 0.0f;
    }
    const auto stored = key_values.find("HighlightEnabled");
    return stored == key_values.end() || stored->second != 0.0f;
}

} // namespace

void read_bool_key(const KeyValues& key_values, std::string_view key, bool& field) {
    if (const auto found = key_values.find(std::string(key)); found != key_values.end()) {
        field = found->second != 0.0f;
    }
}

void read_colour_keys(const KeyValues& key_values, std::string_view base, LinearColour& colour) {
    const std::pair<const char*, float*> components[] = {
        {"R", &colour.r}, {"G", &colour.g}, {"B", &colour.b}};
    for (const auto& [suffix, component] : components) {
        if (const auto found = key_values.find(std::string(base) + suffix); found != key_values.end()) {
            *component = found->second;
        }
    }
}

void load_settings_from(LanternwickMod& mod, const std::wstring& path) {
    mod.key_values.clear();
    // A read error part-way ends the loop; the lines read until then apply.
    if (std::ifstream file(std::filesystem::path(path), std::ios::binary); file) {
        for (std::string line; std::getline(file, line);) {
            parse_settings_line(line, mod.key_values, mod.toggle_key);
        }
    }
    const KeyValues& values = mod.key_values;

    if (const auto found = values.find("Range"); found != values.end()) {
        mod.range = found->second;
    }
    if (mod.start_applied) {
        read_bool_key(values, "HighlightEnabled", mod.highlight_enabled);
    } else {
        mod.start_applied = true;
        mod.highlight_enabled = start_state(values);
        save_toggle_state_to(mod, path, mod.highlight_enabled);
    }

    read_bool_key(values, "FilterEmptyLoot", mod.filter_empty_loot);
    read_bool_key(values, "HighlightItems", mod.highlight_items);
    read_bool_key(values, "HighlightContainers", mod.highlight_containers);
    read_bool_key(values, "HighlightCorpses", mod.highlight_corpses);
    read_bool_key(values, "HighlightPouches", mod.highlight_pouches);
    read_bool_key(values, "HighlightOreVeins", mod.highlight_ore_veins);
    read_bool_key(values, "HighlightFurniture", mod.highlight_furniture);
    read_bool_key(values, "HighlightForbidden", mod.highlight_forbidden);
    read_bool_key(values, "HighlightDefeated", mod.highlight_defeated);
    read_bool_key(values, "HighlightTrophies", mod.highlight_trophies);
    read_bool_key(values, "ApplyStencilColors", mod.apply_stencil_colors);
    read_colour_keys(values, "ColourDefault", mod.colour_default);
    read_colour_keys(values, "ColourForbidden", mod.colour_forbidden);

    mod.loaded_write_time = Platform::file_write_time(path).value_or(kUnreadableTime);
}

bool settings_changed_at(const LanternwickMod& mod, const std::wstring& path) {
    const auto time = Platform::file_write_time(path);
    return time && *time != mod.loaded_write_time;
}

void LanternwickMod::load_settings() {
    load_settings_from(*this, settings_path());
    // One summary per process: later loads, and later mod objects, are quiet.
    static std::atomic<bool> summary_logged{false};
    if (!summary_logged.exchange(true)) {
        RC::Output::send(L"[LWK] settings: {} ({} keys loaded)\n", settings_path(), key_values.size());
    }
}

bool LanternwickMod::settings_changed() const {
    return settings_changed_at(*this, settings_path());
}

} // namespace Lanternwick
