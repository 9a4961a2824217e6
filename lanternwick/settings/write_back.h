// Writes the highlighting switch back into "settings.ini", leaving every other line as it was.
#pragma once

#include "settings/settings_text.h"
#include "settings/settings_values.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick {

// The file's new contents: every line that sets the key (indentation allowed, not commented out) becomes
// "key=true" or "key=false", or that line is appended when none does. Every line ends in CR LF.
std::string rewrite_bool_setting(std::string_view contents, std::string_view key, bool state);

enum class WriteBackStatus {
    Written,
    NoFile,  // missing, or not to be opened: the file is never created
    NotText, // a file the loader refuses (too large, not a regular file, UTF-16) is never written
    Failed,  // the file is there, but could not be written (read-only, held by another program)
};

struct WriteBackResult {
    WriteBackStatus status = WriteBackStatus::NoFile;
    // When the new line had to be appended while another line sets the key in a form the write-back does
    // not match (a space before "="): the note on the appended line, which is the one that now counts.
    std::optional<SettingsMistake> repeated;

    bool written() const { return status == WriteBackStatus::Written; }
};

using ReplaceFile = bool (*)(const std::wstring& replacement, const std::wstring& target);

// Rewrites the key's line in the file at path. The new contents go to a temporary file beside it that then
// replaces the file in one step, so the file is always whole; where the folder takes no new file or the
// system refuses the replacement (another program holds the file open without letting it be deleted), the
// file is rewritten in place instead. The file is never created.
WriteBackResult write_bool_setting(const std::wstring& path, std::string_view key, bool state);
WriteBackResult write_bool_setting(const std::wstring& path, std::string_view key, bool state,
                                   ReplaceFile replace);

// Writes "HighlightEnabled" into the file at path and records the file's new write time, so that the
// change check does not take this write for an outside edit. Gives the log lines the write leaves: the
// note when the appended line repeats the key, and, once until a write succeeds again, that the file
// could not be written.
std::vector<std::wstring> save_toggle_state_to(Settings& settings, const std::wstring& path, bool enabled);

// save_toggle_state_to for the mod's own file, with its lines logged.
void save_toggle_state(Settings& settings, bool enabled);

} // namespace Lanternwick
