// The rules oracle's judgement around the game's sensor: which targets each update reports, what the mod's
// hook must have set right after an update, and objects whose outline the sensor changed last.
#include "sim/scenario/checks/rules_oracle.h"

#include "sim/scenario/checks/rule_names.h"

#include <algorithm>
#include <set>

namespace Lanternwick::Sim {

namespace {

using namespace RuleNames;

} // namespace

void RulesOracle::note_sensor_report(std::uint64_t tick) {
    std::set<const UObject*> reported;
    for (UObject* actor : game_.actors()) {
        if (UObject* target = game_.outline_target(actor);
            target != nullptr && game_.world().is_alive(target) && game_.sensor_reports(target)) {
            reported.insert(target);
        }
    }
    for (const auto& [target, at] : sensor_reported_) {
        if (!reported.contains(target)) {
            left_sensor_at_[target] = SensorLeave{tick, at};
        }
    }
    std::map<const UObject*, std::uint64_t> now;
    for (const UObject* target : reported) {
        left_sensor_at_.erase(target);
        now[target] = tick;
    }
    sensor_reported_ = std::move(now);
}

void RulesOracle::judge_sensor_update(std::uint64_t tick, const Condition& now) {
    // The hook works from what the last pass decided: judged only while that is what the rules say now,
    // and not on a pass tick, whose pass may follow the update.
    if (now.mode != Mode::Running || !last_judged_pass_ || quiet_from_ > *last_judged_pass_ ||
        tick % kPassPeriod == 0 || !player_found_at_ || tick < *player_found_at_ + kPlayerWindow) {
        return;
    }
    const RuleDoubts doubts = doubts_at(tick);
    if (unsettled(kAddOutline, tick) || unsettled(kRemoveOutline, tick) || unsettled(kOwnObject, tick) ||
        unsettled(kOwnItem, tick)) {
        return;
    }
    const OutlineRules rules(game_, settings(), doubts, calls_);
    ++sensor_judged_;
    for (UObject* actor : game_.actors()) {
        judge_sensor_target(rules, actor, tick);
    }
}

void RulesOracle::judge_sensor_target(const OutlineRules& rules, UObject* actor, std::uint64_t tick) {
    UObject* target = game_.outline_target(actor);
    const auto quiet = object_quiet_from_.find(actor);
    if (actor == game_.player() || target == nullptr || !game_.world().is_alive(target) ||
        !game_.sensor_reports(target) || unreachable_.contains(actor) ||
        (quiet != object_quiet_from_.end() && quiet->second > *last_judged_pass_) ||
        game_.last_outline_call_faulted(target) ||
        (game_.outline(target) != nullptr &&
         game_.outline(target)->stencil == game_.options().action_stencil) ||
        // The action object the hook leaves to the game when it is not the sensor's focus: the nearest
        // interactive object, never a character.
        (!game_.is_character(actor) &&
         rules.distance_to_player(actor) <= game_.options().action_radius + OutlineRules::kRangeMargin)) {
        return;
    }
    const Verdict verdict = rules.verdict(actor, false, ActorPast{Gathered::Yes, born_at(actor)});
    const OutlineEntry* row = game_.outline(target);
    const bool shown = row != nullptr && !row->removal_queued;
    const std::string where =
        "rules: tick " + std::to_string(tick) + ": after the game's sensor update, " + scene_.describe(actor);
    if (verdict.keep_game_outline && !shown) {
        fail(where + " should keep the game's own outline, as " + verdict.why + "; the outline table holds " +
             held(row));
    } else if (verdict.hide_game_outline && shown) {
        fail(where + " should carry no outline at all, as " + verdict.why + "; the outline table holds " +
             held(row));
    } else if (verdict.expect == Expect::Outline && (verdict.stencil == 4 || game_.is_character(actor)) &&
               (!shown || row->stencil != verdict.stencil)) {
        fail(where + " should carry stencil " + std::to_string(verdict.stencil) + ", as " + verdict.why +
             "; the outline table holds " + held(row));
    }
}

// The game's sensor changed the target's outline last: what it reports carries the sensor's outline, which
// the mod's hook re-colours when forbidden, so an outline the rules call for must be there with its stencil
// (the sensor's own stencil matches the default one). What left the report, the action object's outline,
// and forbidden colours the hook may give objects the pass leaves dark are the sensor's business.
void RulesOracle::judge_after_sensor(UObject* actor, UObject* target, const Verdict& verdict,
                                     std::uint64_t tick, bool running) {
    const OutlineEntry* row = game_.outline(target);
    // An ore vein the mod showed that left the sensor's report is outlined again by the next pass.
    // The hook asks for it again only when the vein showed the mod's outline at its last report: reported
    // a whole pass after anything that disturbed it.
    const auto left = left_sensor_at_.find(target);
    const auto quiet = object_quiet_from_.find(actor);
    const std::uint64_t settled =
        std::max(quiet_from_, quiet != object_quiet_from_.end() ? quiet->second : 0) + kPassPeriod;
    if (running && verdict.expect == Expect::Outline && left != left_sensor_at_.end() && judge_due_from_ &&
        left->second.left < *judge_due_from_ && left->second.last_reported >= settled &&
        !game_.is_character(actor) &&
        OutlineRules(game_, settings(), RuleDoubts{}, calls_).kind_of_actor(actor) ==
            OutlineRules::Kind::OreVein) {
        ++judged_;
        ++outlined_;
        if (row == nullptr || row->removal_queued || row->stencil != verdict.stencil) {
            fail("rules: tick " + std::to_string(tick) + ": " + scene_.describe(actor) +
                 " left the game's sensor at tick " + std::to_string(left->second.left) +
                 " and should have been outlined again by the pass at tick " +
                 std::to_string(*judge_due_from_) + ", as " + verdict.why + "; the outline table holds " +
                 held(row));
        }
        return;
    }
    const bool colourable = verdict.stencil == 4 || !settings().forbidden;
    if (!running || unsettled(kAddOutline, tick) || verdict.expect != Expect::Outline ||
        !game_.sensor_reports(target) || !colourable ||
        (row != nullptr && row->stencil == game_.options().action_stencil) ||
        game_.options().sensor_stencil != 1) {
        skip("left to the game's sensor");
        return;
    }
    ++judged_;
    ++outlined_;
    if (row == nullptr || row->removal_queued || row->stencil != verdict.stencil) {
        fail("rules: tick " + std::to_string(tick) + ": " + scene_.describe(actor) +
             ", reported by the game's sensor, should carry stencil " + std::to_string(verdict.stencil) +
             ", as " + verdict.why + "; the outline table holds " + held(row));
    }
}

} // namespace Lanternwick::Sim
