// What the player sees, checked while the run goes on:
//  - the scenario's expectations, against the game's outline table at the end of their ticks;
//  - at every report the mod writes, the stencils it prints (its own record) against the outlines the
//    game's table holds as placed by the mod;
//  - after uninstall_mod, that no outline placed by the mod is left in the outline subsystem;
//  - that the mod places no outline while highlighting is off (the switch, or in hold mode the hotkey up) or
//    while the player has no control, as the checkers' own model of the mod's state has them.
// The game's own sensor changes outlines between passes (it outlines what it reports, drops what leaves
// the report, and the mod's sensor hook answers inside that same update), so a target whose outline was
// last changed during a sensor update is left to the sensor, and after unloading an outline on a target the
// sensor still reports is the sensor's to take down. A target whose last outline call from the mod faulted
// is left out too: the mod cannot know whether that call took effect, and sends it again at its next pass.
// Nothing else may differ.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/checks/mod_model.h"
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
    OutcomeChecks(Game& game, const Scene& scene, const std::vector<SceneExpectation>& expectations,
                  const ModModel& model);

    // At the end of a tick, the game's own tick work included.
    void after_tick(std::uint64_t tick);
    // Each line of the mod's log, as it is written, on the tick it is written.
    void on_log_line(std::wstring_view line, std::uint64_t tick);
    void after_uninstall();
    // The game's trace of outline calls was emptied.
    void trace_cleared() { trace_seen_ = 0; }

    // What the rules say of an actor, added to a failed expectation of it.
    void set_rules_reason(std::function<std::string(UObject*)> reason) { rules_reason_ = std::move(reason); }

    // Failed expectations and failed automatic checks, one message each.
    const std::vector<std::string>& failures() const { return failures_; }

private:
    struct ReportRow {
        std::wstring name;
        int stencil = -1;
    };

    std::string outline_held(const UObject* target) const;
    // Outline calls since the last look: the mod places nothing while highlighting is off or while the
    // player has no control.
    void examine_calls(std::uint64_t tick);
    void fail(std::string message);
    std::string rules_say(UObject* actor) const;
    void check_report(std::uint64_t tick);

    Game& game_;
    const Scene& scene_;
    const std::vector<SceneExpectation>& expectations_;
    std::size_t next_expectation_ = 0;
    bool in_report_ = false;
    std::vector<ReportRow> report_;
    std::size_t trace_seen_ = 0;
    const ModModel& model_;
    std::function<std::string(UObject*)> rules_reason_;
    bool was_off_ = false; // at the end of the last tick
    bool was_suspended_ = false;
    std::size_t dropped_ = 0;
    std::vector<std::string> failures_;
};

} // namespace Lanternwick::Sim
