#include "sim/scenario/checks/rules_oracle.h"

#include "sim/scenario/checks/game_build.h"
#include "sim/scenario/checks/rule_names.h"

#include <algorithm>
#include <cmath>

namespace Lanternwick::Sim {

namespace {

constexpr std::size_t kMaxFailures = 50;

using namespace RuleNames;

// Without any of these the mod never runs a pass.
constexpr std::wstring_view kCoreSymbols[] = {kInteractive, kAddOutline, kRemoveOutline, kGetLocation,
                                              kFindInRadius};
// Faults here change nothing the rules decide: a faulted outline call is left unjudged through the
// game's own record of it, and an outline owed while its function faults is left unjudged until the
// function has settled; a view target that cannot be asked never suspends the mod, so only a camera
// away from the player (which stops judgement anyway) tells; the tracking the search relies on is read
// from the game; the rest serve the material colours, the report and the sensor.
constexpr std::wstring_view kHarmless[] = {kGetController,
                                           kGetViewTarget,
                                           L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass",
                                           L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
                                           kAddOutline,
                                           kRemoveOutline,
                                           L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate",
                                           L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
                                           L"/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue",
                                           L"/Script/G1R.DataModuleLibrary:GetContainerDataModule"};
// A fault in one of these bears on one kind of answer only; a fault in the player's location, the search or
// a function not known here stops every judgement until it has settled.
constexpr std::wstring_view kAnswerFunctions[] = {kIsDead,      kIsDefeated, kGetInventory, kGetItems,
                                                  kGetItemType, kOwnItem,    kOwnObject};

bool listed(std::wstring_view function, const auto& list) {
    return std::find(std::begin(list), std::end(list), function) != std::end(list);
}

// The first pass tick at or after the tick.
std::uint64_t next_pass(std::uint64_t tick) {
    return (tick + RulesOracle::kPassPeriod - 1) / RulesOracle::kPassPeriod * RulesOracle::kPassPeriod;
}

std::string held(const OutlineEntry* row) {
    if (row == nullptr) {
        return "no outline";
    }
    return "stencil " + std::to_string(row->stencil) +
           (row->placed_by == OutlineCaller::Mod ? " placed by the mod" : " placed by the game sensor") +
           (row->removal_queued ? ", its removal queued" : "");
}

} // namespace

RulesOracle::RulesOracle(Game& game, const Scene& scene, const Scenario& scenario, const ModModel& model,
                         const CallRecord& calls)
    : game_(game), scene_(scene), model_(model), calls_(calls), interactive_class_(game.klass(kInteractive)),
      live_before_(scene.live_actors()) {
    // Without its inventory functions the mod outlines a dead character unasked.
    for (std::wstring_view function : {kGetInventory, kGetItems}) {
        inventory_readable_ = inventory_readable_ && !build_lacks(game, function);
    }
    const Game::Options& options = game.options();
    for (std::wstring_view core : kCoreSymbols) {
        if (build_lacks(game, core)) {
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
        late_class_ticks_.insert(tick);
    }
    if (!options.late_classes.empty()) {
        late_class_ticks_.insert(options.late_class_tick);
    }
}

void RulesOracle::disturb_all(std::uint64_t until) {
    quiet_from_ = std::max(quiet_from_, until);
}

void RulesOracle::disturb(const UObject* actor, std::uint64_t until) {
    std::uint64_t& from = object_quiet_from_[actor];
    from = std::max(from, until);
}

void RulesOracle::disturb_named(const TargetRef& target, std::uint64_t tick) {
    if (target.kind == TargetRef::Kind::Player) {
        player_found_at_.reset();
        disturb_all(tick + kPassesWindow);
    } else if (target.kind == TargetRef::Kind::Id) {
        for (const UObject* actor : scene_.actors_named(target.id)) {
            disturb(actor, tick + kWindow);
        }
    }
}

void RulesOracle::disturb_contents(const TargetRef& target, std::uint64_t tick) {
    if (target.kind != TargetRef::Kind::Id) {
        disturb_named(target, tick);
        return;
    }
    const OutlineRules rules(game_, settings(), RuleDoubts{}, calls_);
    for (UObject* actor : scene_.actors_named(target.id)) {
        // An ore vein is counted afresh by every pass; other contents are kept for a while.
        const bool ore = game_.world().is_alive(actor) && !game_.is_character(actor) &&
                         rules.kind_of_actor(actor) == OutlineRules::Kind::OreVein;
        disturb(actor, ore ? next_pass(tick) : tick + kWindow);
    }
}

void RulesOracle::on_fault(const SceneEvent& event, std::uint64_t tick) {
    FaultState& state = faults_[event.function];
    const bool starts = event.kind == EventKind::Fault;
    state.ever = state.ever || starts;
    if (state.active && !starts) {
        state.settled_from = tick + kWindow;
    }
    state.active = starts;
    if (!listed(event.function, kHarmless) && !listed(event.function, kAnswerFunctions)) {
        disturb_all(tick + kPassesWindow);
    }
}

bool RulesOracle::unsettled(std::wstring_view function, std::uint64_t tick) const {
    const auto found = faults_.find(function);
    return found != faults_.end() && (found->second.active || tick < found->second.settled_from);
}

bool RulesOracle::ever_faulted(std::wstring_view function) const {
    const auto found = faults_.find(function);
    return found != faults_.end() && found->second.ever;
}

void RulesOracle::before_event(const SceneEvent& event, std::uint64_t tick) {
    switch (event.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Press:
    case EventKind::ViewTarget:
        // What a key or the camera changes shows in the mod's log lines and in the state looked at every
        // tick.
        break;
    case EventKind::Move:
        if (event.target.kind == TargetRef::Kind::Id) {
            for (const UObject* actor : scene_.actors_named(event.target.id)) {
                disturb(actor, tick + kPassesWindow);
            }
        } else {
            disturb_all(tick + kPassesWindow);
        }
        break;
    case EventKind::PlayerIdentity:
        // The identity only answers the ownership questions: the forbidden colour's, and whether furniture
        // keeps the game's outline while HighlightFurniture is off.
        if (settings().forbidden || !settings().furniture) {
            disturb_all(tick + kWindow);
        }
        break;
    case EventKind::ReplaceSubsystem:
    case EventKind::RemoveSubsystem:
        // The mod finds a new instance at its next thirtieth tick. Answers it keeps stay true across a
        // replacement, but not when the ownership subsystem goes or comes back: without it nothing is
        // forbidden, and the mod trusts what it was told before until it asks again.
        disturb_all(tick + (event.subsystem == Subsystem::Ownership ? kWindow : kPassesWindow));
        break;
    case EventKind::WriteSettings:
    case EventKind::TouchSettings:
    case EventKind::DeleteSettings:
    case EventKind::SettingsReadOnly:
        // The mod's reload, if one follows, is in its log.
        break;
    case EventKind::SetContents:
        disturb_contents(event.target, tick);
        break;
    case EventKind::Destroy:
    case EventKind::Kill:
    case EventKind::Revive:
    case EventKind::Defeat:
    case EventKind::SetInventory:
    case EventKind::SetReportedCount:
    case EventKind::SetRelation:
    case EventKind::SetReady:
    case EventKind::Reuse:
        disturb_named(event.target, tick);
        break;
    case EventKind::SetUnreachable:
        disturb_named(event.target, tick);
        for (const UObject* actor : event.target.kind == TargetRef::Kind::Player
                                        ? std::vector<UObject*>{game_.player()}
                                        : scene_.actors_named(event.target.id)) {
            if (event.flag) {
                unreachable_.insert(actor);
            } else {
                unreachable_.erase(actor);
            }
        }
        break;
    case EventKind::Fault:
    case EventKind::StopFault:
        on_fault(event, tick);
        break;
    case EventKind::Spawn:
    case EventKind::SensorFocus:
    case EventKind::ActionObject:
    case EventKind::RunSensor:
    case EventKind::SensorArrayFault:
        // The sensor's doings are told apart by the game's own record of them; new actors by after_event.
        break;
    case EventKind::SpawnPlayer:
    case EventKind::ChangeLevel:
        player_found_at_.reset();
        disturb_all(tick + kPassesWindow);
        break;
    case EventKind::CreateSubsystem:
        if (game_.subsystem(event.subsystem) != nullptr) {
            never_judged_ = "two instances of a game subsystem were alive at once";
        }
        disturb_all(tick + kWindow);
        break;
    case EventKind::Focus:
    case EventKind::LoadLateClasses:
        disturb_all(tick + kWindow);
        break;
    }
}

void RulesOracle::after_event(std::uint64_t tick) {
    const std::map<std::string, UObject*>& live = scene_.live_actors();
    for (const auto& [id, actor] : live) {
        const auto before = live_before_.find(id);
        if (before == live_before_.end() || before->second != actor) {
            // A new object, even at a reused address: the next pass finds it, and whether that pass
            // outlines it is the rules' to say.
            disturb(actor, next_pass(tick));
            born_[actor] = tick;
            unreachable_.erase(actor);
        }
    }
    live_before_ = live;
}

void RulesOracle::after_reload(std::uint64_t tick) {
    const RuleSettings& before = model_.settings_before_reload();
    const RuleSettings& now = settings();
    // Loot counts and dead-or-defeated answers kept from before were taken under the old settings, and
    // ownership answers kept from before the forbidden colour was last on may be out of date.
    if (now.trophies != before.trophies || now.defeated != before.defeated ||
        now.forbidden != before.forbidden || now.furniture != before.furniture) {
        disturb_all(tick + kWindow);
    } else if (!(now == before)) {
        disturb_all(tick + kPassesWindow);
    }
}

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
        if (state.active && !listed(function, kHarmless) && !listed(function, kAnswerFunctions)) {
            return {Mode::Unknown, "a game function the pass relies on faults", kPassesWindow};
        }
    }
    if (late_class_ticks_.contains(tick)) {
        return {Mode::Unknown, "item classes load", kWindow};
    }
    return {Mode::Running, ""};
}

void RulesOracle::after_tick(std::uint64_t tick) {
    if (never_judged_) {
        return;
    }
    if (model_.reloaded_at() == tick) {
        after_reload(tick);
    }
    if (tick % kPassPeriod == kPassPeriod - 1) {
        judge_questions(tick);
    }
    const Condition now = condition(tick);
    judge_pass_start(tick);
    judge_taken_down(tick);
    was_running_ = now.mode == Mode::Running;
    if (game_.sensor_updates() != sensor_updates_) {
        sensor_updates_ = game_.sensor_updates();
        note_sensor_report(tick);
        judge_sensor_update(tick, now);
    }
    if (now.mode != Mode::Running) {
        disturb_all(tick + now.window);
    }
    if (now.mode != Mode::Off) {
        off_since_.reset();
    } else if (!off_since_) {
        off_since_ = tick;
    }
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
    if (now.mode == Mode::Off && tick >= *off_since_ + kPassPeriod) {
        ++off_passes_;
        judge_off(tick, now.why);
    } else if (now.mode == Mode::Running && tick >= quiet_from_ && player_found_at_ &&
               tick >= *player_found_at_ + kPlayerWindow) {
        judge_due_from_ = tick;
    }
}

void RulesOracle::note_player_search(std::uint64_t tick) {
    // While switched off by the switch (not by a key held up) the mod does not look for a lost player.
    const bool searches = model_.highlighting_on() || settings().hold_mode;
    UObject* player = game_.player();
    if (!player_found_at_ && !player_doubled_ && searches && player != nullptr &&
        game_.world().is_alive(player) && !unreachable_.contains(player)) {
        player_found_at_ = tick;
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

RuleDoubts RulesOracle::doubts_at(std::uint64_t tick) const {
    RuleDoubts doubts;
    doubts.life = unsettled(kIsDead, tick) || unsettled(kIsDefeated, tick);
    doubts.inventory = unsettled(kGetInventory, tick) || unsettled(kGetItems, tick);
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
    return search->tick < born_at(actor) ? Gathered::Unsure : Gathered::Yes;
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

std::string RulesOracle::summary() const {
    const std::uint64_t seen = judged_ + skipped_;
    const std::uint64_t percent = seen == 0 ? 0 : judged_ * 100 / seen;
    std::string line =
        "rules oracle: " + std::to_string(passes_) + " passes, " + std::to_string(running_passes_) +
        " judged running, " + std::to_string(off_passes_) + " judged with outlines down; " +
        std::to_string(judged_) + " objects judged in running passes (" + std::to_string(outlined_) +
        " to be outlined), " + std::to_string(skipped_) + " skipped (" + std::to_string(percent) +
        "% judged), " + std::to_string(judged_down_) + " judged with outlines down; " +
        std::to_string(sensor_judged_) + " sensor updates judged; " + std::to_string(question_periods_) +
        " pass periods' questions counted";
    if (!skips_.empty()) {
        line += "; skipped as";
        const char* separator = " ";
        for (const auto& [reason, count] : skips_) {
            line += separator + reason + " " + std::to_string(count);
            separator = ", ";
        }
    }
    if (never_judged_) {
        return line + "; nothing judged: " + *never_judged_;
    }
    if (running_passes_ == 0) {
        line += "; no running pass was judged: this run says nothing of which objects the rules outline";
    }
    return line;
}

} // namespace Lanternwick::Sim
