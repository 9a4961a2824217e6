// The mod's options as settings.ini gives them, and what the mod remembers of the file. Written by the
// settings load, the hotkey (highlight_enabled) and the write-back (loaded_write_time); every other part
// only reads them.
#pragma once

#include "game/values.h"
#include "settings/settings_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanternwick {

struct Settings {
    float range = 500.0f;
    bool filter_empty_loot = true;
    bool highlight_enabled = true;
    std::uint32_t toggle_key = 0x70; // F1; 0 = no hotkey
    std::uint32_t dump_key = 0x79;   // F10; 0 = no report key
    HotkeyMode hotkey_mode = HotkeyMode::Toggle;
    // Whether the first load has decided the start state of highlight_enabled.
    bool start_applied = false;
    bool highlight_items = true;
    bool highlight_containers = true;
    bool highlight_corpses = true;
    bool highlight_pouches = true;
    bool highlight_ore_veins = true;
    bool highlight_forbidden = false;
    bool highlight_defeated = true;
    bool highlight_trophies = true;
    bool highlight_furniture = true;
    bool apply_stencil_colors = false;
    LinearColour colour_default{1.0f, 1.0f, 1.0f, 1.0f};
    LinearColour colour_forbidden{1.0f, 0.5f, 0.0f, 1.0f};
    // Every number of the last load, by key (the outline parameters are written from it).
    KeyValues key_values;
    // The lines of the last load that tell what the file got wrong.
    std::vector<std::wstring> settings_notes;
    // The last write-back found the file there but could not write it (said once until one succeeds).
    bool write_back_failing = false;
    // The file's write time at the last load or write-back.
    std::int64_t loaded_write_time = 0;
    // Whether the log has said that the file is missing, since it last went missing.
    bool told_file_missing = false;
    // Where settings.ini lies: beside this library, worked out when the mod object starts.
    std::wstring settings_path;
};

} // namespace Lanternwick
