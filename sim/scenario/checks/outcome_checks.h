// What the player sees, checked while the run goes on:
//  - the scenario's expectations, against the game's outline table at the end of their ticks;
//  - at every report the mod writes, the stencils it prints (its own record) against the outlines the
//    game's table holds as placed by the mod;
//  - after uninstall_mod, that no outline placed by the mod is left in the outline subsystem;
//  - that the mod places no outline while the hotkey has switched highlighting off or while the player has
//    no control (both read from the mod's own log lines), nor, in hold mode, while the hotkey is up (the
//    mode and the key read from the settings file, as the mod reads it, at the start and at each reload).
// The game's own sensor changes outlines between passes (it outlines what it reports, drops what leaves
// the report, and the mod's sensor hook answers inside that same update), so a target whose outline was
// last changed during a sensor update is left to the sensor, and after unloading an outline on a target the
// sensor still reports is the sensor's to take down. A target whose last outline call from the mod faulted
// is left out too: the mod cannot know whether that call took effect, and sends it again at its next pass.
// Nothing else may differ.
#pragma once

#include "sim/game/game.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/stage/scene.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

class OutcomeChecks {
public:
    // read_settings gives the settings file's text as it is now, or nothing when there is none.
    using SettingsReader = std::function<std::optional<std::string>()>;

    OutcomeChecks(Game& game, const Scene& scene, const std::vector<SceneExpectation>& expectations,
                  SettingsReader read_settings = {});

    // At the end of a tick, the game's own tick work included.
    void after_tick(std::uint64_t tick);
    // Each line of the mod's log, as it is written, on the tick it is written.
    void on_log_line(std::wstring_view line, std::uint64_t tick);
    void after_uninstall();
    // The game's trace of outline calls was emptied.
    void trace_cleared() { trace_seen_ = 0; }

    // Failed expectations and failed automatic checks, one message each.
    const std::vector<std::string>& failures() const { return failures_; }

private:
    struct ReportRow {
        std::wstring name;
        int stencil = -1;
    };

    std::string outline_held(const UObject* target) const;
    // Outline calls since the last look: the mod places nothing while highlighting is switched off by the
    // hotkey (until it is switched on or the settings are reloaded) or while the player has no control.
    void examine_calls(std::uint64_t tick);
    void fail(std::string message);
    // Takes the hotkey and its mode from the settings file, as a load of the mod does.
    void read_hotkey_settings();
    // The key that shows highlighting while held, or 0 when highlighting does not follow a held key.
    std::uint32_t hold_key() const;
    void check_report(std::uint64_t tick);

    Game& game_;
    const Scene& scene_;
    const std::vector<SceneExpectation>& expectations_;
    std::size_t next_expectation_ = 0;
    bool in_report_ = false;
    std::vector<ReportRow> report_;
    std::size_t trace_seen_ = 0;
    bool switched_off_ = false;
    bool suspended_ = false;
    SettingsReader read_settings_;
    std::uint32_t toggle_key_ = 0x70; // F1, the mod's default
    bool hold_mode_ = false;
    bool hold_key_was_down_ = false; // at the end of the last tick
    std::size_t dropped_ = 0;
    std::vector<std::string> failures_;
};

} // namespace Lanternwick::Sim
