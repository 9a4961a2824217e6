/*
 * Turns a snapshot of the mod's state into one finished log line, with no state of its own, so the
 * same ReportedState gives the same text each time.
 */
#include "report/report_state.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace Lanternwick {
namespace {

// Whether highlighting is on and, when nothing can be outlined now, why; the first reason that holds.
const wchar_t* highlighting_words(const ReportedState& state) {
    // The order of these tests decides the answer when several reasons hold: a mod that is
    // switched off while the player is also missing reports OFF, not waiting.
    if (!state.highlighting_on) {
        return state.hold_key ? L"OFF (hold mode: it shows only while the hotkey is held)"
                              : L"OFF (switched off with the hotkey or by HighlightEnabled=false)";
    }
    if (!state.player_found) {
        return L"ON but waiting (the player character is not found yet)";
    }
    if (state.suspended) {
        return L"ON but paused (you do not control your character: dialogue or loot screen)";
    }
    if (!state.core_present) {
        return L"ON but stopped (game functions missing; see the WARNING line)";
    }
    // Last of the reasons, since the promise of outlines within seconds would mislead while the
    // player is missing, control is suspended or game functions are absent.
    if (state.starting) {
        return L"ON, starting (the first outlines come a few seconds after the player is found)";
    }
    return L"ON";
}

} // namespace

std::wstring report_state_line(const ReportedState& state) {
    return fmt::format(L"[LWK][DIAG] state: highlighting {} | mode {} | range {} | version {}\n",
                       highlighting_words(state), state.hotkey_mode == HotkeyMode::Hold ? L"hold" : L"toggle",
                       state.range, state.version);
}

} // namespace Lanternwick
