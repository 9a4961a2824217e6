/*
 * Follows a run one tick at a time and decides when its outlines can be judged. Each after_tick
 * works out a Condition, extends the disturbed stretch while the mode is not Running, and on
 * thirty-tick boundaries either judges an Off state at once or arms a Running judgement for the
 * end of the period. condition also updates the player-tracking fields, so it has to come before
 * the steps that read them. rules_say answers for one actor from the same doubts and search
 * record, without changing the oracle. A reason in never_judged_, which the constructor may set,
 * stops after_tick at its start.
 */
#include "sim/scenario/checks/rules_oracle.h"

#include "sim/scenario/checks/game_build.h"
#include "sim/scenario/checks/rule_names.h"

namespace Lanternwick::Sim {

namespace {

// The list can grow one longer, by the notice that further failures were left out.
constexpr std::size_t kMaxFailures = 50;

using namespace RuleNames;

// Without any of these the mod never runs a pass.
constexpr std::wstring_view kCoreSymbols[] = {kInteractive, kAddOutline, kRemoveOutline, kGetLocation,
                                              kFindInRadius};

} // namespace

RulesOracle::RulesOracle(Game& game, const Scene& scene, const Scenario& scenario, const ModModel& model,
                         const CallRecord& calls)
    : game_(game), scene_(scene), model_(model), calls_(calls), interactive_class_(game.klass(kInteractive)),
      live_before_(scene.live_actors()) {
    // Without its inventory functions the mod outlines a dead character unasked.
    for (std::wstring_view function : {kGetInventory, kGetItems}) {
        // Once false it stays false, so one absent function is enough.
        inventory_readable_ = inventory_readable_ && !build_lacks(game, function);
    }
    const Game::Options& options = game.options();
    for (std::wstring_view core : kCoreSymbols) {
        if (build_lacks(game, core)) {
            // Each later assignment here replaces the one before, so when several reasons hold,
            // the last one found is reported.
            never_judged_ = "the game build lacks a symbol the mod's pass needs";
        }
    }
    if (scenario.tick_registration_fails) {
        never_judged_ = "the mod's tick callback is never registered";
    }
    if (options.search_array_fault != SensorArrayFault::None) {
        never_judged_ = "the game's searches hand out malformed arrays";
    }
    for (const auto& [path, tick] : options.late_class_ticks) {
        // Classes may each load at their own tick or share the one added below; condition gives
        // Unknown at all of these ticks.
        late_class_ticks_.insert(tick);
    }
    if (!options.late_classes.empty()) {
        late_class_ticks_.insert(options.late_class_tick);
    }
}

void RulesOracle::after_tick(std::uint64_t tick) {
    if (never_judged_) {
        return;
    }
    if (model_.reloaded_at() == tick) {
        after_reload(tick);
    }
    // The last tick of a period, such as 29 or 59, when the calls of the whole period are on
    // record.
    if (tick % kPassPeriod == kPassPeriod - 1) {
        judge_questions(tick);
    }
    const Condition now = condition(tick);
    judge_pass_start(tick);
    judge_taken_down(tick);
    // Written after the two judgements above, so that during them it still describes the previous
    // tick.
    was_running_ = now.mode == Mode::Running;
    if (game_.sensor_updates() != sensor_updates_) {
        sensor_updates_ = game_.sensor_updates();
        note_sensor_report(tick);
        judge_sensor_update(tick, now);
    }
    if (now.mode != Mode::Running) {
        // Renewed on each such tick, so the wait counts from the last of them: with a window of 60
        // and tick 100 the last, the disturbance reaches to 160.
        disturb_all(tick + now.window);
    }
    // Holds the first tick of an unbroken Off stretch; an Unknown tick between two Off ticks
    // starts the count again.
    if (now.mode != Mode::Off) {
        off_since_.reset();
    } else if (!off_since_) {
        off_since_ = tick;
    }
    // A pass armed at tick 300 is judged at 329. The request is dropped afterwards even if the
    // world was no longer quiet.
    if (judge_due_from_ && tick == *judge_due_from_ + kPassPeriod - 1) {
        // Only when nothing since the pass tick disturbed the whole world; an object disturbed since then
        // is skipped by its own window, which is longer than a period.
        if (now.mode == Mode::Running && quiet_from_ <= *judge_due_from_) {
            ++running_passes_;
            judge(tick);
        }
        judge_due_from_.reset();
    }
    if (tick % kPassPeriod != 0) {
        return;
    }
    note_player_search(tick);
    ++passes_;
    // Off must have lasted a full period. Off since tick 95, the boundary at 120 is too early (95
    // + 30 = 125) and 150 is judged. off_since_ is set here, because an Off mode filled it above.
    if (now.mode == Mode::Off && tick >= *off_since_ + kPassPeriod) {
        ++off_passes_;
        judge_off(tick, now.why);
    } else if (now.mode == Mode::Running && tick >= quiet_from_ && player_found_at_ &&
               tick >= *player_found_at_ + kPlayerWindow) {
        // Arms the judgement instead of making it. With the player found at tick 30, the earliest
        // boundary that can pass is 30 + 210 = 240.
        judge_due_from_ = tick;
    }
}

// The first matching case wins, so the order matters: doubts about who the player is come before
// the player's absence, and the lasting faults come last but one. Cases that lose the player also
// clear player_found_at_, which makes the wait after finding it start over.
RulesOracle::Condition RulesOracle::condition(std::uint64_t tick) {
    const World& world = game_.world();
    UObject* player = game_.player();
    player_doubled_ = false;
    for (UObject* actor : game_.actors()) {
        if (actor != player && game_.is_character(actor) &&
            world.object_name(world.read<const UObject*>(actor, Layout::kClass)).find(L"PlayerCharacterBP") !=
                std::wstring::npos) {
            player_doubled_ = true;
            player_found_at_.reset();
            return {Mode::Unknown, "another character of the player's class may be taken for the player",
                    kWindow};
        }
    }
    // Without a window of its own, this Condition takes the default of 60 ticks.
    if (player != nullptr && unreachable_.contains(player)) {
        player_found_at_.reset();
        return {Mode::Unknown, "the player is being collected"};
    }
    if (player == nullptr || !world.is_alive(player)) {
        player_found_at_.reset();
        return {Mode::Off, "there is no player"};
    }
    // A camera the mod cannot ask, or one on an object it cannot use, leaves the player in control.
    const bool camera_asked = !build_lacks(game_, kGetController) && !build_lacks(game_, kGetViewTarget);
    if (UObject* view = game_.view_target(); camera_asked && view != nullptr && view != player &&
                                             world.is_alive(view) && !unreachable_.contains(view)) {
        // The camera is on another object, but with either question unsettled the mod may not have
        // learned it, so neither Running nor Off can be claimed.
        if (unsettled(kGetController, tick) || unsettled(kGetViewTarget, tick)) {
            return {Mode::Unknown, "the camera cannot be asked"};
        }
        return {Mode::Off, "the player has no control (the camera is on another object)"};
    }
    if (!model_.highlighting_on()) {
        return {Mode::Off, "highlighting is switched off"};
    }
    for (Subsystem which : {Subsystem::Outline, Subsystem::NearbyActors}) {
        if (game_.subsystem(which) == nullptr) {
            return {Mode::Unknown, "a subsystem is missing"};
        }
    }
    for (const auto& [function, state] : faults_) {
        if (state.active && stops_judgement(function)) {
            return {Mode::Unknown, "a game function the pass relies on faults", kPassesWindow};
        }
    }
    if (late_class_ticks_.contains(tick)) {
        return {Mode::Unknown, "item classes load", kWindow};
    }
    return {Mode::Running, ""};
}

void RulesOracle::note_player_search(std::uint64_t tick) {
    // While switched off by the switch (not by a key held up) the mod does not look for a lost player.
    const bool searches = model_.highlighting_on() || settings().hold_mode;
    UObject* player = game_.player();
    // Keeps the first tick found: once set, it stands until something clears it. It relies on
    // condition having just refreshed player_doubled_ in this tick.
    if (!player_found_at_ && !player_doubled_ && searches && player != nullptr &&
        game_.world().is_alive(player) && !unreachable_.contains(player)) {
        player_found_at_ = tick;
    }
}

RuleDoubts RulesOracle::doubts_at(std::uint64_t tick) const {
    RuleDoubts doubts;
    doubts.life = unsettled(kIsDead, tick) || unsettled(kIsDefeated, tick);
    doubts.inventory = unsettled(kGetInventory, tick) || unsettled(kGetItems, tick);
    // Unlike the two doubts above, this one does not lapse when the function settles.
    doubts.junk = ever_faulted(kGetItemType);
    doubts.no_ownership = !model_.holds_ownership();
    return doubts;
}

std::uint64_t RulesOracle::born_at(const UObject* actor) const {
    const auto born = born_.find(actor);
    return born != born_.end() ? born->second : 0;
}

const CallRecord::Search* RulesOracle::search_before(std::uint64_t pass_tick) const {
    const CallRecord::Search* last = nullptr;
    for (const CallRecord::Search& search : calls_.searches()) {
        // The comparison is strict, so a search made in the pass tick itself does not count. The
        // last match in the record's order is kept, which is the latest as long as the record runs
        // in tick order.
        if (search.tick < pass_tick && search.searched == interactive_class_ &&
            !model_.report_at(search.tick)) {
            last = &search;
        }
    }
    return last;
}

Gathered RulesOracle::gathered_by(const CallRecord::Search* search, const UObject* actor) const {
    if (search == nullptr || !search->found.contains(actor)) {
        return Gathered::No;
    }
    // A search older than the actor cannot have found it: with a search at 90 and a birth at 100,
    // the matching address belonged to something earlier, so the match proves nothing.
    return search->tick < born_at(actor) ? Gathered::Unsure : Gathered::Yes;
}

std::string RulesOracle::rules_say(UObject* actor, std::uint64_t tick) const {
    if (never_judged_) {
        return "nothing here: " + *never_judged_;
    }
    if (game_.player() == nullptr || !game_.world().is_alive(game_.player()) ||
        !game_.world().is_alive(actor)) {
        return "nothing of it, with no player or the object gone";
    }
    if (actor == game_.player()) {
        return "no outline, as it is the player character";
    }
    const RuleDoubts doubts = doubts_at(tick);
    const OutlineRules rules(game_, settings(), doubts, calls_);
    // Rounds down to the pass this tick belongs to: 317 - 317 % 30 = 300, so the search wanted is
    // the last one before 300.
    const Verdict verdict = rules.verdict(
        actor, true, ActorPast{gathered_by(search_before(tick - tick % kPassPeriod), actor), born_at(actor)});
    switch (verdict.expect) {
    case Expect::Outline:
        return "stencil " + std::to_string(verdict.stencil) + ", as " + verdict.why;
    case Expect::NoOutline:
        return "no outline of the mod, as " + verdict.why;
    case Expect::Unsure:
        break;
    }
    return "nothing for certain: " + verdict.why;
}

void RulesOracle::skip(const std::string& reason) {
    // The total and the count by reason grow together and must stay in step.
    ++skipped_;
    ++skips_[reason];
}

void RulesOracle::fail(std::string message) {
    if (failures_.size() < kMaxFailures) {
        failures_.push_back(std::move(message));
    } else if (++dropped_ == 1) {
        failures_.push_back("... further rule failures left out");
    }
}

} // namespace Lanternwick::Sim
