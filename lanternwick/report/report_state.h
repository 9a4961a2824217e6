// The line of the F10 report that says, in the player's words, whether the mod is outlining now and, when
// not, why; with the hotkey mode, the range in force and the version.
#pragma once

#include "settings/settings_values.h"

#include <string>

namespace Lanternwick {

// What the line tells, as the mod stands now.
struct ReportedState {
    bool highlighting_on = false;
    bool hold_key = false; // hold mode with a hotkey: the outlines show only while it is held
    HotkeyMode hotkey_mode = HotkeyMode::Toggle;
    bool player_found = false;
    bool suspended = false;
    bool core_present = false;
    bool starting = false; // within the grace after the player was found
    float range = 0.0f;
    const wchar_t* version = L"";
};

// The line, ending in a line feed.
std::wstring report_state_line(const ReportedState& state);

} // namespace Lanternwick
