// Reading "settings.ini" into the mod's options, the start state of the highlighting switch, and the
// change check behind live reload.
#pragma once

#include "settings/settings_values.h"

#include <string>

namespace Lanternwick {

// Reads the file at path into the mod's options and keeps the lines that tell what was not taken as
// written in settings.settings_notes (logged by report_settings_notes). At the first load the start state is
// decided and, in toggle mode, written back into the file. Logs nothing.
void load_settings_from(Settings& settings, const std::wstring& path);

// Logs once, each time the file goes missing, that the defaults are in force and that the hotkey's state
// cannot be stored; judged from the write time of the last load or write-back.
void tell_if_settings_missing(Settings& settings);

// Whether the file at path has a readable write time other than the one of the last load or write-back.
bool settings_changed_at(const Settings& settings, const std::wstring& path);

// The same three for the mod's own file, settings.settings_path: load_settings_from, then the summary
// line at the first load since the library was loaded and the line on a missing file.
void load_settings(Settings& settings);
// Logs the lines of the last load that tell what the file got wrong (none for a clean file).
void report_settings_notes(const Settings& settings);
bool settings_changed(const Settings& settings);

} // namespace Lanternwick
