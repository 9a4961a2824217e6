// The rules oracle: after every quiet stretch of the run, the outlines the mod has placed in the game's
// table must be, object by object, what the rules say for the objects and characters around the player
// (sim/scenario/checks/outline_rules.h). A stretch is quiet once nothing has disturbed the world for long
// enough that every answer the mod keeps has been asked again: no event, no injected fault that bears on the
// answer, the player found and in control, highlighting on. Events that touch one object leave the others
// judged. What cannot be judged for certain (an object at the range's edge, one whose answer depends on a
// function that faulted, one whose outline the game's sensor changed last) is skipped and counted, so that
// the oracle is never wrong.
#pragma once

#include "sim/game/game.h"
#include "sim/scenario/checks/outline_rules.h"
#include "sim/scenario/checks/rule_settings.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/stage/scene.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lanternwick::Sim {

class RulesOracle {
public:
    using SettingsReader = std::function<std::optional<std::string>()>;

    // Ticks after a disturbance before the mod's answers are all fresh again: a cached answer lives 119
    // ticks and is asked again at the next pass.
    static constexpr std::uint64_t kWindow = 180;
    // Ticks before what changed shows: what left the range goes at the next pass, what came in is outlined
    // at the second (a pass outlines only what the one before it found, while forbidden objects are
    // coloured).
    static constexpr std::uint64_t kPassesWindow = 60;
    // After the mod found the player: it waits 180 ticks, then needs two passes.
    static constexpr std::uint64_t kPlayerWindow = 210;
    static constexpr std::uint64_t kPassPeriod = 30;
    // Further ticks a crowd of characters needs: eight passes, in which every character has had its turn
    // at the query budget for both of its answers.
    static constexpr std::uint64_t kCrowdWindow = 240;

    // read_settings gives the settings file's text now; the first call is the mod's first load.
    RulesOracle(Game& game, const Scene& scene, const Scenario& scenario, SettingsReader read_settings);

    // Around each event the runner plays: before it, and once it is applied.
    void before_event(const SceneEvent& event, std::uint64_t tick);
    void after_event(std::uint64_t tick);
    // Each line of the mod's log: the switch and the reloads of the settings are the mod's own moments.
    void on_log_line(std::wstring_view line, std::uint64_t tick);
    // At the end of a tick, the game's own tick work included.
    void after_tick(std::uint64_t tick);

    const std::vector<std::string>& failures() const { return failures_; }
    // No running pass and no outlines-down pass was judged: the run checked nothing against the rules.
    bool judged_nothing() const;
    // One line: how many passes and objects were judged and how many objects were skipped.
    std::string summary() const;

private:
    struct FaultState {
        bool active = false;
        bool ever = false;
        std::uint64_t settled_from = 0;
    };

    // Running: the mod should be running its passes. Off: it should have taken its outlines down (no
    // player, no control, highlighting off). Unknown: what it does cannot be told.
    enum class Mode { Running, Off, Unknown };
    struct Condition {
        Mode mode = Mode::Running;
        std::string why;
        std::uint64_t window = kPassesWindow; // how long the mod needs once it runs again
    };

    void disturb_all(std::uint64_t until);
    void disturb(const UObject* actor, std::uint64_t until);
    void disturb_named(const TargetRef& target, std::uint64_t tick);
    void on_fault(const SceneEvent& event, std::uint64_t tick);
    bool unsettled(std::wstring_view function, std::uint64_t tick) const;
    bool ever_faulted(std::wstring_view function) const;
    Condition condition(std::uint64_t tick);
    void note_player_search(std::uint64_t tick);
    void judge(std::uint64_t tick);
    // Every outline of the mod must have come down.
    void judge_off(std::uint64_t tick, const std::string& why);
    void judge_actor(const OutlineRules& rules, UObject* actor, std::uint64_t tick);
    void compare(UObject* actor, UObject* target, const Verdict& verdict, std::uint64_t tick);
    void fail(std::string message);

    Game& game_;
    const Scene& scene_;
    SettingsReader read_settings_;
    RuleSettings settings_;
    std::optional<std::string> never_judged_; // why this run cannot be judged at all
    std::uint64_t quiet_from_ = 0;
    std::optional<std::uint64_t> off_since_;
    // A pass tick whose window was quiet: the table is judged at the last tick of its period, since a pass
    // too large for one tick's share of work goes on over the ticks that follow.
    std::optional<std::uint64_t> judge_due_from_;
    // The thirtieth tick at which the mod finds the player now in the game: the first one at which it
    // looks for it.
    std::optional<std::uint64_t> player_found_at_;
    // Another character of the player's class is alive: the mod may track it instead of the player, and
    // looks for the player afresh once it is gone.
    bool player_doubled_ = false;
    std::unordered_map<const UObject*, std::uint64_t> object_quiet_from_;
    std::set<const UObject*> unreachable_;
    std::map<std::wstring, FaultState, std::less<>> faults_;
    std::map<std::string, UObject*> live_before_;
    std::set<std::uint64_t> late_class_ticks_;
    std::uint64_t passes_ = 0;
    std::uint64_t running_passes_ = 0;
    std::uint64_t off_passes_ = 0;
    std::uint64_t judged_ = 0;
    std::uint64_t outlined_ = 0;
    std::uint64_t skipped_ = 0;
    std::size_t dropped_ = 0;
    std::vector<std::string> failures_;
};

} // namespace Lanternwick::Sim
