// The log lines that tell the player which lines of "settings.ini" were not taken as written, and why.
#pragma once

#include "settings/settings_text.h"

#include <string>
#include <vector>

namespace Lanternwick {

// One line per listed mistake, in file order, each ending in a line feed, then one line that counts the
// mistakes not listed, if any. A refused file gives its one line.
std::vector<std::wstring> settings_note_lines(const SettingsText& text);

} // namespace Lanternwick
