#include "settings/settings_file.h"

#include "DynamicOutput/Output.hpp"
#include "platform/platform.h"
#include "settings/settings_notes.h"
#include "settings/settings_path.h"
#include "settings/settings_read.h"
#include "settings/write_back.h"

namespace Lanternwick {
namespace {

// The start state: "StartEnabled" when the file gives it, else "HighlightEnabled" as the file gives it or
// by default.
bool start_state(const SettingsText& text) {
    const bool by_default = setting_value<SettingId::HighlightEnabled>(default_setting_values());
    return setting_in<SettingId::StartEnabled>(text).value_or(
        setting_in<SettingId::HighlightEnabled>(text).value_or(by_default));
}

SettingsText read_settings_text(const std::wstring& path) {
    SettingsFileRead file = read_settings_file(path);
    if (file.refused) {
        SettingsText refused;
        refused.refused = std::move(file.refused);
        return refused;
    }
    // A read error part-way: the lines read until then apply.
    return file.contents ? parse_settings_text(*file.contents) : SettingsText{};
}

} // namespace

void load_settings_from(Settings& settings, const std::wstring& path) {
    // The write time is taken before the contents: an edit saved while the file is being read leaves a
    // later time, so the next change check reads the file again instead of losing that edit.
    settings.loaded_write_time = Platform::file_write_time(path).value_or(kUnreadableWriteTime);
    SettingsText text = read_settings_text(path);
    settings.settings_notes = settings_note_lines(text);
    take_setting_values(settings.values, text);
    if (!settings.start_applied) {
        settings.start_applied = true;
        bool& enabled = settings.get<SettingId::HighlightEnabled>();
        enabled = start_state(text);
        // Holding the key shows the outlines; the stored switch is not the player's to keep in that mode,
        // and a refused file is never written.
        if (settings.get<SettingId::HotkeyMode>() == HotkeyMode::Toggle && !text.refused) {
            for (std::wstring& line : save_toggle_state_to(settings, path, enabled)) {
                settings.settings_notes.push_back(std::move(line));
            }
        }
    }
    settings.keys_loaded = text.key_values.size();
}

void tell_if_settings_missing(Settings& settings) {
    const bool missing = settings.loaded_write_time == kUnreadableWriteTime;
    if (missing && !settings.told_file_missing) {
        RC::Output::send(L"[LWK] no settings.ini in the mod's folder — the defaults are in force, and the "
                         L"hotkey's state will not last to the next start until settings.ini exists (copy "
                         L"settings.ini.default to settings.ini)\n");
    }
    settings.told_file_missing = missing;
}

bool settings_changed_at(const Settings& settings, const std::wstring& path) {
    const auto time = Platform::file_write_time(path);
    return time && *time != settings.loaded_write_time;
}

void load_settings(Settings& settings) {
    load_settings_from(settings, settings.settings_path);
    // One summary per mod object: its later loads are quiet.
    if (!settings.summary_logged) {
        settings.summary_logged = true;
        RC::Output::send(L"[LWK] settings: {} ({} keys loaded)\n", settings.settings_path,
                         settings.keys_loaded);
    }
    tell_if_settings_missing(settings);
}

void report_settings_notes(const Settings& settings) {
    for (const std::wstring& line : settings.settings_notes) {
        RC::Output::send(L"{}", line);
    }
}

bool settings_changed(const Settings& settings) {
    return settings_changed_at(settings, settings.settings_path);
}

} // namespace Lanternwick
