// Writes the highlighting switch back into "settings.ini", leaving every other line as it was.
#pragma once

#include "settings/settings_values.h"

#include <string>
#include <string_view>

namespace Lanternwick {

// The file's new contents: every line that sets the key (indentation allowed, not commented out) becomes
// "key=true" or "key=false", or that line is appended when none does. Every line ends in CR LF.
std::string rewrite_bool_setting(std::string_view contents, std::string_view key, bool state);

using ReplaceFile = bool (*)(const std::wstring& replacement, const std::wstring& target);

// Rewrites the key's line in the file at path. The new contents go to a temporary file beside it that then
// replaces the file in one step, so the file is always whole. Nothing is written and false returned when
// the file cannot be read or written; the file is never created.
bool write_bool_setting(const std::wstring& path, std::string_view key, bool state);
bool write_bool_setting(const std::wstring& path, std::string_view key, bool state, ReplaceFile replace);

// Writes "HighlightEnabled" into the file at path and records the file's new write time, so that the
// change check does not take this write for an outside edit.
void save_toggle_state_to(Settings& settings, const std::wstring& path, bool enabled);

} // namespace Lanternwick
