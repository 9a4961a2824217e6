// The documentation of the settings, written from the key table: the commented example file
// (docs/settings.ini.example, also the default scene's settings), the file players get
// (package/settings.ini.default) and the key table of the README. Tests hold the documents to these texts;
// `lanternwick-sim --print-settings-example`, `--print-settings-shipped` and `--print-settings-table`
// print them.
#pragma once

#include <string>

namespace Lanternwick {

// The example file: every key with its value and a comment, lines ending in a line feed.
std::string example_settings_text();

// The file that ships in the player's archive: every key at its default, the keys without one commented out.
std::string shipped_settings_text();

// The key table in Markdown: key, type, default, allowed values, description; lines ending in a line feed.
std::string settings_key_table();

} // namespace Lanternwick
