// The rules oracle: after every quiet stretch of the run, the outlines the mod has placed in the game's
// table must be, object by object, what the rules say for the objects and characters around the player
// (sim/scenario/checks/outline_rules.h), with the settings and the mod's state taken from the checkers' own
// model (sim/scenario/checks/mod_model.h), never from the mod. A stretch is quiet once nothing has disturbed
// the world for long enough that every answer the mod keeps has been asked again. Beside the outlines it
// judges, from the checkers' record of the mod's calls (sim/scenario/checks/call_record.h): the two-pass
// delay of new objects while forbidden objects are coloured, the objects whose ownership question faulted
// (never asked again, so allowed), the query budget of a pass, the radius of every search, when passes
// start, and what the sensor hook sets right after each sensor update. What cannot be judged for certain (an
// object at the range's edge, one whose answer depends on a function that faulted) is skipped and counted
// by reason, so that the oracle is never wrong.
//
// Its work lies in one file per purpose: rules_oracle.cpp follows the run tick by tick and says when a pass
// is judged; oracle_disturbances.cpp keeps what disturbed the world; oracle_pass_judgement.cpp judges the
// outline table after a pass; oracle_sensor_judgement.cpp what the sensor and the mod's hook left;
// oracle_pass_calls.cpp the mod's calls around its passes; oracle_summary.cpp writes the summary line.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/checks/call_record.h"
#include "sim/scenario/checks/mod_model.h"
#include "sim/scenario/checks/outline_rules.h"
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
    // Ticks between finding the player and the first pass.
    static constexpr std::uint64_t kGrace = 180;
    // Uncached character questions one pass may ask.
    static constexpr int kQueryBudget = 32;

    // The model gives the mod's state and settings as the rules make them; the record what the mod asked.
    RulesOracle(Game& game, const Scene& scene, const Scenario& scenario, const ModModel& model,
                const CallRecord& calls);

    // Around each event the runner plays: before it, and once it is applied.
    void before_event(const SceneEvent& event, std::uint64_t tick);
    void after_event(std::uint64_t tick);
    // At the end of a tick, the game's own tick work included, once the model has stepped.
    void after_tick(std::uint64_t tick);

    const std::vector<std::string>& failures() const { return failures_; }
    // What the rules say of one actor now, in words: the outline it should carry and why, or that it
    // cannot be told.
    std::string rules_say(UObject* actor, std::uint64_t tick) const;
    // One line: how many passes and objects were judged and how many objects were skipped, and why.
    std::string summary() const;
    // No pass was judged, running or with outlines down: the run says nothing of the rules.
    bool judged_nothing() const { return running_passes_ == 0 && off_passes_ == 0; }
    // Some running pass was judged: the run says something of which objects the rules outline.
    bool judged_running() const { return running_passes_ != 0; }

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
    void disturb_contents(const TargetRef& target, std::uint64_t tick);
    // What one event unsettles, a step per kind of event that needs more than one call.
    void disturb_moved(const TargetRef& target, std::uint64_t tick);
    // A new player identity: answers kept from ownership questions, where the settings ask them.
    void disturb_ownership_answers(std::uint64_t tick);
    // A subsystem replaced or removed: what the mod kept from it, for as long as it needs to ask again.
    void disturb_subsystem_users(Subsystem which, std::uint64_t tick);
    // A second instance alive at once leaves the run unjudged.
    void note_new_subsystem(Subsystem which, std::uint64_t tick);
    // An actor marked for collection, or no longer: while it is, it must carry no outline of the mod.
    void note_unreachable(const SceneEvent& event, std::uint64_t tick);
    // A new player or a level change: the mod looks for the player afresh.
    void forget_player(std::uint64_t tick);
    void on_fault(const SceneEvent& event, std::uint64_t tick);
    // A fault in this function stops every judgement until it has settled: it is neither harmless to what
    // the rules decide nor bears on one kind of answer only.
    static bool stops_judgement(std::wstring_view function);
    bool unsettled(std::wstring_view function, std::uint64_t tick) const;
    bool ever_faulted(std::wstring_view function) const;
    Condition condition(std::uint64_t tick);
    void note_player_search(std::uint64_t tick);
    void judge(std::uint64_t tick);
    // Every outline of the mod must have come down.
    void judge_off(std::uint64_t tick, const std::string& why);
    void judge_actor(const OutlineRules& rules, UObject* actor, std::uint64_t tick);
    // running: judged in a running pass, not one whose outlines must all be down.
    void compare(UObject* actor, UObject* target, const Verdict& verdict, std::uint64_t tick, bool running);
    // Which targets the sensor reports now, and when each that it reported before left the report.
    void note_sensor_report(std::uint64_t tick);
    void judge_after_sensor(UObject* actor, UObject* target, const Verdict& verdict, std::uint64_t tick,
                            bool running);
    // Settings that changed at a reload: answers the mod keeps were taken under the old ones.
    void after_reload(std::uint64_t tick);
    // What the mod asked the game in the pass period that ends at the tick: the query budget, and the
    // radius of every search.
    void judge_questions(std::uint64_t tick);
    // A pass starts only on a thirtieth tick, with highlighting on, the player in control and found at
    // least the grace before.
    void judge_pass_start(std::uint64_t tick);
    // Outlines come down in the tick highlighting goes off or the player loses control.
    void judge_taken_down(std::uint64_t tick);
    // After a sensor update in a quiet world: what the mod's hook must have set right.
    void judge_sensor_update(std::uint64_t tick, const Condition& now);
    void judge_sensor_target(const OutlineRules& rules, UObject* actor, std::uint64_t tick);
    // What the rules cannot know for certain at the tick, from the faults of the game's functions.
    RuleDoubts doubts_at(std::uint64_t tick) const;
    // The tick a new actor appeared; 0 for one there from the start.
    std::uint64_t born_at(const UObject* actor) const;
    // The mod's last search of the interactive class before the pass at pass_tick (reports aside), and
    // whether it handed the mod the actor.
    const CallRecord::Search* search_before(std::uint64_t pass_tick) const;
    Gathered gathered_by(const CallRecord::Search* search, const UObject* actor) const;
    // The outline table's row for a target, in words.
    static std::string held(const OutlineEntry* row);
    void skip(const std::string& reason);
    void fail(std::string message);
    const RuleSettings& settings() const { return model_.settings(); }

    Game& game_;
    const Scene& scene_;
    const ModModel& model_;
    const CallRecord& calls_;
    const UClass* interactive_class_ = nullptr;
    bool inventory_readable_ = true; // the game build has the functions that list a character's items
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
    std::unordered_map<const UObject*, std::uint64_t> born_; // the tick a new actor appeared
    const CallRecord::Search* last_search_ = nullptr;        // the one before the pass being judged
    std::optional<std::uint64_t> last_judged_pass_;          // a running pass judged without failure
    bool was_running_ = false;
    bool was_on_ = false; // the model's state at the end of the last tick
    std::optional<bool> was_suspended_ = false;
    std::uint64_t sensor_updates_ = 0;
    struct SensorLeave {
        std::uint64_t left = 0;          // the update whose report no longer held it
        std::uint64_t last_reported = 0; // the last update that did
    };
    std::map<const UObject*, std::uint64_t> sensor_reported_; // by the last update, with its tick
    std::unordered_map<const UObject*, SensorLeave> left_sensor_at_;
    std::uint64_t sensor_judged_ = 0;
    std::uint64_t question_periods_ = 0;
    std::map<std::string, std::uint64_t> skips_; // by reason
    std::set<const UObject*> unreachable_;
    std::map<std::wstring, FaultState, std::less<>> faults_;
    std::map<std::string, UObject*> live_before_;
    std::set<std::uint64_t> late_class_ticks_;
    std::uint64_t passes_ = 0;
    std::uint64_t running_passes_ = 0;
    std::uint64_t off_passes_ = 0;
    std::uint64_t judged_ = 0; // objects judged in running passes
    std::uint64_t judged_down_ = 0;
    std::uint64_t outlined_ = 0;
    std::uint64_t skipped_ = 0;
    std::size_t dropped_ = 0;
    std::vector<std::string> failures_;
};

} // namespace Lanternwick::Sim
