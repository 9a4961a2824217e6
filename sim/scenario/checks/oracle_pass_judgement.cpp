// The rules oracle's judgement of a pass: object by object, the outline table against what the rules say,
// at the end of a quiet pass period, or every outline of the mod down while it should not run.
#include "sim/scenario/checks/rules_oracle.h"

#include "sim/scenario/checks/rule_names.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {

using namespace RuleNames;

} // namespace

void RulesOracle::judge(std::uint64_t tick) {
    const RuleDoubts doubts = doubts_at(tick);
    const OutlineRules rules(game_, settings(), doubts, calls_);
    last_search_ = search_before(*judge_due_from_);
    const std::size_t failed_before = failures_.size() + dropped_;
    for (UObject* actor : game_.actors()) {
        judge_actor(rules, actor, tick);
    }
    last_search_ = nullptr;
    if (failures_.size() + dropped_ == failed_before) {
        last_judged_pass_ = *judge_due_from_;
    }
}

void RulesOracle::judge_off(std::uint64_t tick, const std::string& why) {
    for (UObject* actor : game_.actors()) {
        if (UObject* target = game_.outline_target(actor);
            target != nullptr && game_.world().is_alive(target)) {
            compare(actor, target, Verdict{Expect::NoOutline, 0, why}, tick, false);
        }
    }
}

void RulesOracle::judge_actor(const OutlineRules& rules, UObject* actor, std::uint64_t tick) {
    UObject* target = game_.outline_target(actor);
    if (target == nullptr || !game_.world().is_alive(target)) {
        return;
    }
    if (const OutlineEntry* row = game_.outline(target);
        row != nullptr && row->placed_by == OutlineCaller::Mod && !row->removal_queued &&
        game_.is_character(actor) && !calls_.asked_if_dead(actor)) {
        fail("rules: tick " + std::to_string(tick) + ": " + scene_.describe(actor) +
             " carries the mod's outline, yet the mod never asked the game whether it is dead");
    } else if (row != nullptr && row->placed_by == OutlineCaller::Mod && !row->removal_queued &&
               game_.is_character(actor) && settings().filter_empty_loot && inventory_readable_ &&
               !calls_.asked_inventory(actor)) {
        fail("rules: tick " + std::to_string(tick) + ": " + scene_.describe(actor) +
             " carries the mod's outline while FilterEmptyLoot is on, yet the mod never asked the game for "
             "its inventory");
    }
    Verdict verdict;
    if (actor == game_.player()) {
        verdict = Verdict{Expect::NoOutline, 0, "the player character"};
    } else {
        // An object marked for collection loses its outline at the next pass, like any other change to one
        // object: it is judged once its window has passed.
        const auto from = object_quiet_from_.find(actor);
        const std::uint64_t quiet_from =
            std::max(quiet_from_, from != object_quiet_from_.end() ? from->second : std::uint64_t{0});
        if (tick < quiet_from) {
            skip("changed lately");
            return;
        }
        const bool long_quiet =
            tick >= quiet_from + kCrowdWindow && tick >= *player_found_at_ + kPlayerWindow + kCrowdWindow;
        const ActorPast past{gathered_by(last_search_, actor), born_at(actor)};
        verdict = unreachable_.contains(actor)
                      ? Verdict{Expect::NoOutline, 0, "being collected (unreachable)"}
                      : rules.verdict(actor, long_quiet, past);
    }
    compare(actor, target, verdict, tick, true);
}

void RulesOracle::compare(UObject* actor, UObject* target, const Verdict& verdict, std::uint64_t tick,
                          bool running) {
    if (verdict.expect == Expect::Unsure) {
        skip("its answer cannot be known");
        return;
    }
    if (game_.last_outline_call_faulted(target)) {
        skip("its outline call faulted");
        return;
    }
    // An object the mod must leave alone is judged as any other, whatever the sensor did.
    if (game_.outline_changed_in_sensor_update(target) && !verdict.untouched) {
        judge_after_sensor(actor, target, verdict, tick, running);
        return;
    }
    const OutlineEntry* row = game_.outline(target);
    const bool placed = row != nullptr && !row->removal_queued && row->placed_by == OutlineCaller::Mod;
    // While an outline function faults, the mod calls it only a few times a pass, so an outline it owes
    // may not have been asked for at all yet; once the function works again a pass or two settle it.
    const bool owed_addition =
        verdict.expect == Expect::Outline && (!placed || row->stencil != verdict.stencil);
    const bool owed_removal = verdict.expect == Expect::NoOutline && placed;
    if ((owed_addition && unsettled(kAddOutline, tick)) ||
        (owed_removal && unsettled(kRemoveOutline, tick))) {
        skip("its outline function faulted lately");
        return;
    }
    ++(running ? judged_ : judged_down_);
    outlined_ += verdict.expect == Expect::Outline ? 1 : 0;
    if (verdict.expect == Expect::Outline && (!placed || row->stencil != verdict.stencil)) {
        fail("rules: tick " + std::to_string(tick) + ": " + scene_.describe(actor) +
             " should carry the mod's outline with stencil " + std::to_string(verdict.stencil) + ", as " +
             verdict.why + "; the outline table holds " + held(row));
    } else if (verdict.expect == Expect::NoOutline && placed) {
        fail("rules: tick " + std::to_string(tick) + ": " + scene_.describe(actor) +
             " should carry no outline of the mod, as " + verdict.why + "; the outline table holds " +
             held(row));
    }
}

std::string RulesOracle::held(const OutlineEntry* row) {
    if (row == nullptr) {
        return "no outline";
    }
    return "stencil " + std::to_string(row->stencil) +
           (row->placed_by == OutlineCaller::Mod ? " placed by the mod" : " placed by the game sensor") +
           (row->removal_queued ? ", its removal queued" : "");
}

} // namespace Lanternwick::Sim
