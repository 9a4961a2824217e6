#include "sim/scenario/checks/rules_oracle.h"

#include "sim/host/host.h"
#include "sim/scenario/checks/rule_names.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {

constexpr std::wstring_view kSwitchedOn = L"[LWK] highlighting ON (hotkey)";
constexpr std::wstring_view kSwitchedOff = L"[LWK] highlighting OFF (hotkey)";
constexpr std::wstring_view kReloaded = L"[LWK] settings.ini changed";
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

std::string held(const OutlineEntry* row) {
    if (row == nullptr) {
        return "no outline";
    }
    return "stencil " + std::to_string(row->stencil) +
           (row->placed_by == OutlineCaller::Mod ? " placed by the mod" : " placed by the game sensor") +
           (row->removal_queued ? ", its removal queued" : "");
}

} // namespace

RulesOracle::RulesOracle(Game& game, const Scene& scene, const Scenario& scenario,
                         SettingsReader read_settings)
    : game_(game), scene_(scene), read_settings_(std::move(read_settings)),
      live_before_(scene.live_actors()) {
    if (const auto text = read_settings_ ? read_settings_() : std::nullopt) {
        load_rule_settings(settings_, *text, true);
    }
    const Game::Options& options = game.options();
    for (std::wstring_view core : kCoreSymbols) {
        if (options.omit.contains(std::wstring(core))) {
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
        // The identity only answers the ownership questions.
        if (settings_.forbidden) {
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
    case EventKind::Destroy:
    case EventKind::Kill:
    case EventKind::Revive:
    case EventKind::Defeat:
    case EventKind::SetContents:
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
    default:
        disturb_all(tick + kWindow);
        break;
    }
}

void RulesOracle::after_event(std::uint64_t tick) {
    const std::map<std::string, UObject*>& live = scene_.live_actors();
    for (const auto& [id, actor] : live) {
        const auto before = live_before_.find(id);
        if (before == live_before_.end() || before->second != actor) {
            // A new object, even at a reused address: the mod may know nothing of it yet.
            disturb(actor, tick + kPassesWindow);
            unreachable_.erase(actor);
        }
    }
    live_before_ = live;
}

void RulesOracle::on_log_line(std::wstring_view line, std::uint64_t tick) {
    if (line.starts_with(kSwitchedOn) || line.starts_with(kSwitchedOff)) {
        settings_.enabled = line.starts_with(kSwitchedOn);
    } else if (line.starts_with(kReloaded)) {
        const RuleSettings before = settings_;
        if (const auto text = read_settings_ ? read_settings_() : std::nullopt) {
            load_rule_settings(settings_, *text, false);
        }
        // Loot counts and dead-or-defeated answers kept from before were taken under the old settings, and
        // ownership answers kept from before the forbidden colour was last on may be out of date.
        if (settings_.trophies != before.trophies || settings_.defeated != before.defeated ||
            settings_.forbidden != before.forbidden) {
            disturb_all(tick + kWindow);
        } else if (!(settings_ == before)) {
            disturb_all(tick + kPassesWindow);
        }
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
    const std::set<std::wstring>& omitted = game_.options().omit;
    const bool camera_asked =
        !omitted.contains(std::wstring(kGetController)) && !omitted.contains(std::wstring(kGetViewTarget));
    if (UObject* view = game_.view_target(); camera_asked && view != nullptr && view != player &&
                                             world.is_alive(view) && !unreachable_.contains(view)) {
        if (unsettled(kGetController, tick) || unsettled(kGetViewTarget, tick)) {
            return {Mode::Unknown, "the camera cannot be asked"};
        }
        return {Mode::Off, "the player has no control (the camera is on another object)"};
    }
    // A held key counts only while the game's window has the focus.
    const bool on = settings_.hold_mode && settings_.toggle_key != 0
                        ? Host::has_focus() && Host::key_down(settings_.toggle_key)
                        : settings_.enabled;
    if (!on) {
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
    const Condition now = condition(tick);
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
    const bool searches = (settings_.hold_mode && settings_.toggle_key != 0) || settings_.enabled;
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
            compare(actor, target, Verdict{Expect::NoOutline, 0, why}, tick);
        }
    }
}

void RulesOracle::judge(std::uint64_t tick) {
    RuleDoubts doubts;
    doubts.life = unsettled(kIsDead, tick) || unsettled(kIsDefeated, tick);
    doubts.inventory = unsettled(kGetInventory, tick) || unsettled(kGetItems, tick);
    doubts.junk = ever_faulted(kGetItemType);
    doubts.item_ownership = ever_faulted(kOwnItem);
    doubts.object_ownership = ever_faulted(kOwnObject);
    const OutlineRules rules(game_, settings_, doubts);
    for (UObject* actor : game_.actors()) {
        judge_actor(rules, actor, tick);
    }
}

void RulesOracle::judge_actor(const OutlineRules& rules, UObject* actor, std::uint64_t tick) {
    UObject* target = game_.outline_target(actor);
    if (target == nullptr || !game_.world().is_alive(target)) {
        return;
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
            ++skipped_;
            return;
        }
        const bool long_quiet =
            tick >= quiet_from + kCrowdWindow && tick >= *player_found_at_ + kPlayerWindow + kCrowdWindow;
        verdict = unreachable_.contains(actor)
                      ? Verdict{Expect::NoOutline, 0, "being collected (unreachable)"}
                      : rules.verdict(actor, long_quiet);
    }
    compare(actor, target, verdict, tick);
}

void RulesOracle::compare(UObject* actor, UObject* target, const Verdict& verdict, std::uint64_t tick) {
    if (verdict.expect == Expect::Unsure || game_.outline_changed_in_sensor_update(target) ||
        game_.last_outline_call_faulted(target)) {
        ++skipped_;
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
        ++skipped_;
        return;
    }
    ++judged_;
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

void RulesOracle::fail(std::string message) {
    if (failures_.size() < kMaxFailures) {
        failures_.push_back(std::move(message));
    } else if (++dropped_ == 1) {
        failures_.push_back("... further rule failures left out");
    }
}

bool RulesOracle::judged_nothing() const {
    return running_passes_ == 0 && off_passes_ == 0;
}

std::string RulesOracle::summary() const {
    const std::uint64_t seen = judged_ + skipped_;
    const std::uint64_t percent = seen == 0 ? 0 : judged_ * 100 / seen;
    std::string line = "rules oracle: " + std::to_string(passes_) + " passes, " +
                       std::to_string(running_passes_) + " judged running, " + std::to_string(off_passes_) +
                       " judged with outlines down; " + std::to_string(judged_) + " objects judged (" +
                       std::to_string(outlined_) + " to be outlined), " + std::to_string(skipped_) +
                       " skipped (" + std::to_string(percent) + "% judged)";
    return never_judged_ ? line + "; nothing judged: " + *never_judged_ : line;
}

} // namespace Lanternwick::Sim
