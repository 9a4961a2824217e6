// The rules oracle's judgement of the mod's calls around its passes, from the checkers' record of them: the
// questions and searches of a pass period, when a pass starts, and outlines taken down in the tick they must.
#include "sim/scenario/checks/rules_oracle.h"

#include "sim/scenario/checks/rule_names.h"

#include <cmath>

namespace Lanternwick::Sim {

namespace {

using namespace RuleNames;

} // namespace

void RulesOracle::judge_questions(std::uint64_t tick) {
    const std::uint64_t from = tick + 1 - kPassPeriod;
    for (std::uint64_t at = from; at <= tick; ++at) {
        if (model_.report_at(at)) {
            return; // the report asks questions of its own
        }
    }
    const std::string period = "ticks " + std::to_string(from) + "-" + std::to_string(tick);
    const int asked = calls_.character_questions(from, tick + 1);
    if (asked > kQueryBudget) {
        fail("rules: " + period + ": the mod asked " + std::to_string(asked) +
             " uncached character questions (IsDead, GetInventory) in one pass; a pass may ask " +
             std::to_string(kQueryBudget));
    }
    for (const CallRecord::Search* search : calls_.searches_since(from)) {
        if (search->tick <= tick && search->radius != settings().range &&
            !(std::isnan(search->radius) && std::isnan(settings().range))) {
            fail("rules: tick " + std::to_string(search->tick) + ": the mod searched a radius of " +
                 std::to_string(search->radius) + " while Range is " + std::to_string(settings().range));
        }
    }
    question_periods_ += asked > 0 ? 1 : 0;
}

void RulesOracle::judge_pass_start(std::uint64_t tick) {
    if (!calls_.location_read_at(tick) || model_.report_at(tick)) {
        return;
    }
    const std::string at = "rules: tick " + std::to_string(tick) + ": the mod started a highlight pass ";
    if (tick % kPassPeriod != 0) {
        fail(at + "off the thirtieth ticks");
    } else if (!model_.highlighting_on()) {
        fail(at + "while highlighting was off");
    } else if (model_.suspended() == true) {
        fail(at + "while the player had no control");
    } else if (const auto found = model_.player_found_at(); found && tick < *found + kGrace) {
        fail(at + "within " + std::to_string(kGrace) + " ticks of finding the player (at tick " +
             std::to_string(*found) + ")");
    }
}

void RulesOracle::judge_taken_down(std::uint64_t tick) {
    const bool on = model_.highlighting_on();
    const bool suspended = model_.suspended() == true;
    const bool switched_off = was_on_ && !on;
    const bool lost_control = was_suspended_ == false && suspended;
    was_on_ = on;
    was_suspended_ = model_.suspended();
    // Only from a running state, whose outlines the mod keeps a record of.
    if ((!switched_off && !lost_control) || !was_running_ || unsettled(kRemoveOutline, tick)) {
        return;
    }
    // Switching off, releasing the hold key or losing control takes every outline of the mod down in the
    // same tick.
    for (const OutlineEntry& row : game_.outlines()) {
        if (row.placed_by == OutlineCaller::Mod && !row.removal_queued &&
            !game_.outline_changed_in_sensor_update(row.target) &&
            !game_.last_outline_call_faulted(row.target)) {
            fail("rules: tick " + std::to_string(tick) + ": the mod's outline on " +
                 scene_.describe(row.actor) + " is still up at the end of the tick " +
                 (lost_control ? "the player lost control" : "highlighting went off"));
        }
    }
}

} // namespace Lanternwick::Sim
