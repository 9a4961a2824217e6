/*
 * Builds the state line from the mod's current fields without changing them: an ordered chain of
 * tests picks the words for highlighting, and one format call adds the mode, range and version.
 */
#include "diag/report_state.h"

#include "mod/lanternwick_mod.h"
#include "mod/version.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace Lanternwick {
namespace {

// Whether highlighting is on and, when nothing can be outlined now, why; the first reason that holds.
const wchar_t* highlighting_words(const LanternwickMod& mod) {
    const Settings& settings = mod.settings;
    if (!mod.highlighting_on()) {
        // The hold wording needs a bound key; hold mode with toggle_key 0 gets the general
        // wording, as there is no key to hold.
        return settings.hotkey_mode == HotkeyMode::Hold && settings.toggle_key != 0
                   ? L"OFF (hold mode: it shows only while the hotkey is held)"
                   : L"OFF (switched off with the hotkey or by HighlightEnabled=false)";
    }
    if (mod.tracker.player.Get() == nullptr) {
        return L"ON but waiting (the player character is not found yet)";
    }
    if (mod.tracker.suspended) {
        return L"ON but paused (you do not control your character: dialogue or loot screen)";
    }
    if (!mod.symbols.core_present()) {
        return L"ON but stopped (game functions missing; see the WARNING line)";
    }
    // The start tick itself already counts as started: with a start of 120, tick 119 reports
    // starting and tick 120 reports plain ON.
    if (static_cast<std::int32_t>(mod.tick_count) < mod.highlight_start_tick) {
        return L"ON, starting (the first outlines come a few seconds after the player is found)";
    }
    return L"ON";
}

} // namespace

std::wstring report_state_line(const LanternwickMod& mod) {
    return fmt::format(
        L"[LWK][DIAG] state: highlighting {} | mode {} | range {} | version {}\n", highlighting_words(mod),
        mod.settings.hotkey_mode == HotkeyMode::Hold ? L"hold" : L"toggle", mod.settings.range, kModVersion);
}

} // namespace Lanternwick
