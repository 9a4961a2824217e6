// The line of the F10 report that says, in the player's words, whether the mod is outlining now and, when
// not, why; with the hotkey mode, the range in force and the version.
#pragma once

#include <string>

namespace Lanternwick {

class LanternwickMod;

// The line, ending in a line feed.
std::wstring report_state_line(const LanternwickMod& mod);

} // namespace Lanternwick
