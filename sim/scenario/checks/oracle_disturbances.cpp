// The rules oracle's record of what disturbed the world and when it is quiet again: what each scenario
// event unsettles (the switch names every kind, so a new one does not compile until it says), new actors,
// settings reloads and the faults of the game's functions.
#include "sim/scenario/checks/rules_oracle.h"

#include "sim/scenario/checks/rule_names.h"

#include <algorithm>
#include <vector>

namespace Lanternwick::Sim {

namespace {

using namespace RuleNames;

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

} // namespace

void RulesOracle::before_event(const SceneEvent& event, std::uint64_t tick) {
    switch (event.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Press:
    case EventKind::ViewTarget:
        // What a key or the camera changes shows in the mod's log lines and in the state looked at every
        // tick.
        return;
    case EventKind::WriteSettings:
    case EventKind::TouchSettings:
    case EventKind::DeleteSettings:
    case EventKind::SettingsReadOnly:
        // The mod's reload, if one follows, is in its log.
        return;
    case EventKind::Spawn:
    case EventKind::SensorFocus:
    case EventKind::ActionObject:
    case EventKind::RunSensor:
    case EventKind::SensorArrayFault:
        // The sensor's doings are told apart by the game's own record of them; new actors by after_event.
        return;
    case EventKind::Move:
        return disturb_moved(event.target, tick);
    case EventKind::PlayerIdentity:
        return disturb_ownership_answers(tick);
    case EventKind::ReplaceSubsystem:
    case EventKind::RemoveSubsystem:
        return disturb_subsystem_users(event.subsystem, tick);
    case EventKind::CreateSubsystem:
        return note_new_subsystem(event.subsystem, tick);
    case EventKind::SetContents:
        return disturb_contents(event.target, tick);
    case EventKind::Destroy:
    case EventKind::Kill:
    case EventKind::Revive:
    case EventKind::Defeat:
    case EventKind::SetInventory:
    case EventKind::SetReportedCount:
    case EventKind::SetRelation:
    case EventKind::SetReady:
    case EventKind::Reuse:
        return disturb_named(event.target, tick);
    case EventKind::SetUnreachable:
        return note_unreachable(event, tick);
    case EventKind::Fault:
    case EventKind::StopFault:
        return on_fault(event, tick);
    case EventKind::SpawnPlayer:
    case EventKind::ChangeLevel:
        return forget_player(tick);
    case EventKind::Focus:
    case EventKind::LoadLateClasses:
        return disturb_all(tick + kWindow);
    }
}

void RulesOracle::disturb_moved(const TargetRef& target, std::uint64_t tick) {
    if (target.kind == TargetRef::Kind::Id) {
        for (const UObject* actor : scene_.actors_named(target.id)) {
            disturb(actor, tick + kPassesWindow);
        }
    } else {
        disturb_all(tick + kPassesWindow);
    }
}

void RulesOracle::disturb_ownership_answers(std::uint64_t tick) {
    // The identity only answers the ownership questions: the forbidden colour's, and whether furniture
    // keeps the game's outline while HighlightFurniture is off.
    if (settings().forbidden || !settings().furniture) {
        disturb_all(tick + kWindow);
    }
}

void RulesOracle::disturb_subsystem_users(Subsystem which, std::uint64_t tick) {
    // The mod finds a new instance at its next thirtieth tick. Answers it keeps stay true across a
    // replacement, but not when the ownership subsystem goes or comes back: without it nothing is
    // forbidden, and the mod trusts what it was told before until it asks again.
    disturb_all(tick + (which == Subsystem::Ownership ? kWindow : kPassesWindow));
}

void RulesOracle::note_new_subsystem(Subsystem which, std::uint64_t tick) {
    if (game_.subsystem(which) != nullptr) {
        never_judged_ = "two instances of a game subsystem were alive at once";
    }
    disturb_all(tick + kWindow);
}

void RulesOracle::note_unreachable(const SceneEvent& event, std::uint64_t tick) {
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
}

void RulesOracle::forget_player(std::uint64_t tick) {
    player_found_at_.reset();
    disturb_all(tick + kPassesWindow);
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
        forget_player(tick);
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

void RulesOracle::on_fault(const SceneEvent& event, std::uint64_t tick) {
    FaultState& state = faults_[event.function];
    const bool starts = event.kind == EventKind::Fault;
    state.ever = state.ever || starts;
    if (state.active && !starts) {
        state.settled_from = tick + kWindow;
    }
    state.active = starts;
    if (stops_judgement(event.function)) {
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

bool RulesOracle::stops_judgement(std::wstring_view function) {
    return !listed(function, kHarmless) && !listed(function, kAnswerFunctions);
}

} // namespace Lanternwick::Sim
