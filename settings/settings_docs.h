// The documentation of the settings, written from the key table: the commented example file
// (docs/settings.ini.example, also the default scene's settings) and the key table of the README. Tests
// hold both documents to these texts; `lanternwick-sim --print-settings-docs` prints them.
#pragma once

#include <string>

namespace Lanternwick {

// The example file: every key with its value and a comment, lines ending in a line feed.
std::string example_settings_text();

// The key table in Markdown: key, type, default, allowed values, description; lines ending in a line feed.
std::string settings_key_table();

} // namespace Lanternwick
