// The mod's options as settings.ini gives them, and what the mod remembers of the file. Written by the
// settings load, the hotkey (HighlightEnabled) and the write-back (loaded_write_time); every other part
// only reads them.
#pragma once

#include "game/values.h"
#include "settings/setting_record.h"
#include "settings/settings_text.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Lanternwick {

// The write time kept for a file whose time could not be read (it is missing): no time the system gives.
inline constexpr std::int64_t kUnreadableWriteTime = std::numeric_limits<std::int64_t>::min();

struct Settings {
    // The value of one key, as the last load (or the hotkey, for HighlightEnabled) left it.
    template <SettingId Id>
    SettingValue<Id>& get() {
        return setting_value<Id>(values);
    }
    template <SettingId Id>
    const SettingValue<Id>& get() const {
        return setting_value<Id>(values);
    }

    SettingValues values = default_setting_values();
    // Whether the first load has decided the start state of HighlightEnabled.
    bool start_applied = false;
    // How many keys with a number or a word the last load read (the hotkeys and their mode aside).
    std::size_t keys_loaded = 0;
    // The lines of the last load that tell what the file got wrong.
    std::vector<std::wstring> settings_notes;
    // The last write-back found the file there but could not write it (said once until one succeeds).
    bool write_back_failing = false;
    // The file's write time at the last load or write-back; kUnreadableWriteTime when it could not be read.
    std::int64_t loaded_write_time = 0;
    // Whether the log has said that the file is missing, since it last went missing.
    bool told_file_missing = false;
    // Whether the first load has logged its summary line; later loads are quiet.
    bool summary_logged = false;
    // Where settings.ini lies: beside this library, worked out when the mod object starts.
    std::wstring settings_path;
};

// In hold mode with a hotkey: highlighting shows only while the key is held.
bool hold_to_show(const Settings& settings);

// The outline colours the Colour keys give, opaque.
LinearColour default_colour(const Settings& settings);
LinearColour forbidden_colour(const Settings& settings);

} // namespace Lanternwick
