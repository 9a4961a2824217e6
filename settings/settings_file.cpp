/*
 * Brings settings.ini into a Settings object and tells when the file has changed since.
 * load_settings_from takes the write time, reads the text and copies over just what the file
 * names, so a field without a line keeps the value it had. loaded_write_time ties the parts
 * together: the load and the write-back set it, the change check compares against it, and the
 * notice about a missing file looks for its special value. The notes gathered by a load wait in
 * the settings until report_settings_notes sends them to the log.
 */
#include "settings/settings_file.h"

#include "DynamicOutput/Output.hpp"
#include "platform/platform.h"
#include "settings/settings_notes.h"
#include "settings/settings_path.h"
#include "settings/settings_read.h"
#include "settings/write_back.h"

#include <atomic>
#include <limits>

namespace Lanternwick {
namespace {

// Stands in loaded_write_time for a file whose time could not be read. Any other time differs from
// it, so a file that turns up later counts as changed. The write-back stores the same value on
// failure, and the two must stay equal.
constexpr std::int64_t kUnreadableTime = std::numeric_limits<std::int64_t>::min();

// The start state: "StartEnabled" when present, else on unless "HighlightEnabled" is present and 0.
bool start_state(const KeyValues& key_values) {
    // StartEnabled wins over the stored switch: with StartEnabled=0 and HighlightEnabled=1 the
    // start is off. With neither key present it is on.
    if (const auto start = key_values.find(std::string(key_name(SettingId::StartEnabled)));
        start != key_values.end()) {
        return start->second != 0.0f;
    }
    const auto stored = key_values.find(std::string(key_name(SettingId::HighlightEnabled)));
    return stored == key_values.end() || stored->second != 0.0f;
}

SettingsText read_settings_text(const std::wstring& path) {
    SettingsFileRead file = read_settings_file(path);
    // A refused file hands on its reason and none of its keys, so the load leaves the option
    // fields as they were.
    if (file.refused) {
        SettingsText refused;
        refused.refused = std::move(file.refused);
        return refused;
    }
    // A read error part-way: the lines read until then apply.
    return file.contents ? parse_settings_text(*file.contents) : SettingsText{};
}

} // namespace

// Any number but 0 counts as true, 0.5 and -1 included. A missing key leaves the field alone,
// which is how the defaults in Settings stay in force.
void read_bool_key(const KeyValues& key_values, SettingId key, bool& field) {
    if (const auto found = key_values.find(std::string(key_name(key))); found != key_values.end()) {
        field = found->second != 0.0f;
    }
}

void read_number_key(const KeyValues& key_values, SettingId key, float& field) {
    if (const auto found = key_values.find(std::string(key_name(key))); found != key_values.end()) {
        field = found->second;
    }
}

// Each channel is looked up by itself, so a file that names only the red key changes red and keeps
// the other two. Alpha has no key and is not touched.
void read_colour_keys(const KeyValues& key_values, SettingId r, SettingId g, SettingId b,
                      LinearColour& colour) {
    read_number_key(key_values, r, colour.r);
    read_number_key(key_values, g, colour.g);
    read_number_key(key_values, b, colour.b);
}

void load_settings_from(Settings& settings, const std::wstring& path) {
    // The write time is taken before the contents: an edit saved while the file is being read leaves a
    // later time, so the next change check reads the file again instead of losing that edit.
    settings.loaded_write_time = Platform::file_write_time(path).value_or(kUnreadableTime);
    SettingsText text = read_settings_text(path);
    // The notes are made from the whole text, so this has to come before the next line moves the
    // keys out of it.
    settings.settings_notes = settings_note_lines(text);
    // The map is replaced, not merged: a key deleted from the file is gone from here after the
    // reload, while the field it once set keeps its last value.
    settings.key_values = std::move(text.key_values);
    // This asks whether the file gave a key, not whether the code is nonzero: a 0 that was given
    // is stored and means no hotkey.
    if (text.toggle_key) {
        settings.toggle_key = *text.toggle_key;
    }
    if (text.dump_key) {
        settings.dump_key = *text.dump_key;
    }
    // Must be settled before the start state below, which writes to the file only in toggle mode.
    if (text.hotkey_mode) {
        settings.hotkey_mode = *text.hotkey_mode;
    }
    const KeyValues& values = settings.key_values;

    read_number_key(values, SettingId::Range, settings.range);
    // Only the first load works out a start state. Later ones take HighlightEnabled as it stands
    // in the file, so StartEnabled has no effect on a reload.
    if (settings.start_applied) {
        read_bool_key(values, SettingId::HighlightEnabled, settings.highlight_enabled);
    } else {
        settings.start_applied = true;
        settings.highlight_enabled = start_state(values);
        // Holding the key shows the outlines; the stored switch is not the player's to keep in that mode,
        // and a refused file is never written.
        if (settings.hotkey_mode == HotkeyMode::Toggle && !text.refused) {
            // The start state goes into the file so that the next reload, which reads
            // HighlightEnabled, agrees with it. The write-back also renews loaded_write_time,
            // which keeps this write from looking like an outside edit.
            for (std::wstring& line : save_toggle_state_to(settings, path, settings.highlight_enabled)) {
                settings.settings_notes.push_back(std::move(line));
            }
        }
    }

    // Pairs each on/off key with its field. A new switch needs a line here, or its value reaches
    // key_values but no field.
    for (const auto& [key, field] :
         {std::pair{SettingId::FilterEmptyLoot, &settings.filter_empty_loot},
          std::pair{SettingId::HighlightItems, &settings.highlight_items},
          std::pair{SettingId::HighlightContainers, &settings.highlight_containers},
          std::pair{SettingId::HighlightCorpses, &settings.highlight_corpses},
          std::pair{SettingId::HighlightPouches, &settings.highlight_pouches},
          std::pair{SettingId::HighlightOreVeins, &settings.highlight_ore_veins},
          std::pair{SettingId::HighlightFurniture, &settings.highlight_furniture},
          std::pair{SettingId::HighlightForbidden, &settings.highlight_forbidden},
          std::pair{SettingId::HighlightDefeated, &settings.highlight_defeated},
          std::pair{SettingId::HighlightTrophies, &settings.highlight_trophies},
          std::pair{SettingId::ApplyStencilColors, &settings.apply_stencil_colors}}) {
        read_bool_key(values, key, *field);
    }
    read_colour_keys(values, SettingId::ColourDefaultR, SettingId::ColourDefaultG, SettingId::ColourDefaultB,
                     settings.colour_default);
    read_colour_keys(values, SettingId::ColourForbiddenR, SettingId::ColourForbiddenG,
                     SettingId::ColourForbiddenB, settings.colour_forbidden);
}

void tell_if_settings_missing(Settings& settings) {
    const bool missing = settings.loaded_write_time == kUnreadableTime;
    if (missing && !settings.told_file_missing) {
        RC::Output::send(L"[LWK] no settings.ini in the mod's folder — the defaults are in force, and the "
                         L"hotkey's state will not last to the next start until settings.ini exists (copy "
                         L"settings.ini.default to settings.ini)\n");
    }
    // Follows the present state instead of staying set, so a file that comes back and vanishes
    // again is reported a second time.
    settings.told_file_missing = missing;
}

bool settings_changed_at(const Settings& settings, const std::wstring& path) {
    const auto time = Platform::file_write_time(path);
    // A file whose time cannot be read is not a change, so deleting it leaves the loaded settings
    // in force. The test is for a different time, not a later one, so an older copy put in its
    // place is loaded too.
    return time && *time != settings.loaded_write_time;
}

void load_settings(Settings& settings) {
    load_settings_from(settings, settings.settings_path);
    // One summary per process: later loads, and later mod objects, are quiet.
    static std::atomic<bool> summary_logged{false};
    // exchange sets the flag and returns its old value in one step, so even with loads on several
    // threads just one of them logs the summary.
    if (!summary_logged.exchange(true)) {
        RC::Output::send(L"[LWK] settings: {} ({} keys loaded)\n", settings.settings_path,
                         settings.key_values.size());
    }
    tell_if_settings_missing(settings);
}

void report_settings_notes(const Settings& settings) {
    for (const std::wstring& line : settings.settings_notes) {
        // The line is passed as an argument and not as the format, so braces quoted from the file
        // are printed as they are.
        RC::Output::send(L"{}", line);
    }
}

bool settings_changed(const Settings& settings) {
    return settings_changed_at(settings, settings.settings_path);
}

} // namespace Lanternwick
