// How each event of a scenario changes the game, the host or the mod's files. The switch has no default:
// a new EventKind does not compile until it has its case here.
#include "sim/scenario/stage/scene.h"

#include "sim/reference_host/host.h"
#include "sim/scenario/format/json_document.h"
#include "sim/scenario/stage/install.h"

#include <stdexcept>

namespace Lanternwick::Sim {

void Scene::apply(const SceneEvent& e, Install& install,
                  std::multimap<std::uint64_t, std::uint32_t>& release_at) {
    try {
        // Other kinds of exception, such as the runtime_error of a failed settings write, pass
        // through without the event's line.
        apply_event(e, install, release_at);
    } catch (const std::invalid_argument& error) {
        // The game refused the change (a character event on a chest, an unknown function): a scenario
        // mistake.
        throw ScenarioError(e.line, std::string("the game refused this event: ") + error.what());
    }
}

// Targets are turned into actors when the event is applied, not when the scenario is read, so an
// event on an id destroyed earlier fails here with its line.
void Scene::apply_event(const SceneEvent& e, Install& install,
                        std::multimap<std::uint64_t, std::uint32_t>& release_at) {
    switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Press:
        return apply_key(e, release_at);
    case EventKind::Focus:
        return Host::set_focus(e.flag);
    case EventKind::Move:
        return game_.move(actor(e.target, e.line), e.location);
    case EventKind::Destroy:
        return apply_destroy(e);
    case EventKind::Spawn:
    case EventKind::Reuse:
        return apply_spawn(e);
    case EventKind::Fault:
    case EventKind::StopFault:
        // Stopping a fault is setting the kind None for the same function; the event's own fault
        // field is not read then.
        return game_.set_fault(e.function, e.kind == EventKind::Fault ? e.fault : FaultKind::None);
    case EventKind::Kill:
    case EventKind::Revive:
    case EventKind::Defeat:
        return apply_life(e);
    case EventKind::SetContents:
        // The event must carry contents, as the optional is read without a check. An empty list is
        // a value too and passes no slots.
        return game_.set_container(actor(e.target, e.line), slots(*e.contents));
    case EventKind::SetInventory:
        return game_.set_inventory(actor(e.target, e.line), items(e.inventory));
    case EventKind::SetReportedCount:
        return game_.set_inventory_reported_count(actor(e.target, e.line), e.reported_count);
    case EventKind::SetRelation:
        return game_.set_relation(actor(e.target, e.line), e.relation);
    case EventKind::SetReady:
        return game_.set_ready(actor(e.target, e.line), e.flag);
    case EventKind::SetUnreachable:
        return game_.world().set_unreachable(actor(e.target, e.line), e.flag);
    case EventKind::ViewTarget:
    case EventKind::SensorFocus:
    case EventKind::ActionObject:
        return apply_pointed_at(e);
    case EventKind::RunSensor:
        return game_.run_sensor();
    case EventKind::SensorArrayFault:
        return game_.set_sensor_array_fault(e.array_fault);
    case EventKind::PlayerIdentity:
        return game_.set_player_identity(e.flag);
    case EventKind::SpawnPlayer:
        return apply_spawn_player(e);
    case EventKind::LoadLateClasses:
        return game_.load_late_classes();
    case EventKind::ReplaceSubsystem:
    case EventKind::RemoveSubsystem:
    case EventKind::CreateSubsystem:
        return apply_subsystem(e);
    case EventKind::WriteSettings:
    case EventKind::TouchSettings:
    case EventKind::DeleteSettings:
    case EventKind::SettingsReadOnly:
        return apply_settings(e, install);
    case EventKind::ChangeLevel:
        // The level must be present for this kind of event, since the pointer-like field is
        // followed without a check.
        return change_level(*e.level);
    }
}

void Scene::apply_key(const SceneEvent& e, std::multimap<std::uint64_t, std::uint32_t>& release_at) {
    // KeyDown and Press both put the key down; they differ in that a Press also schedules its own
    // release.
    Host::set_key_down(e.key, e.kind != EventKind::KeyUp);
    if (e.kind == EventKind::Press) {
        // A press at tick 100 with a hold of 5 is entered under tick 105. The container takes
        // several keys for one tick, and the release itself is left to the caller.
        release_at.emplace(e.tick + e.hold, e.key);
    }
}

void Scene::apply_life(const SceneEvent& e) {
    // Whatever is neither Kill nor Revive becomes Defeated, which is right as long as apply_event
    // sends only Defeat besides those two.
    const LifeState state = e.kind == EventKind::Kill     ? LifeState::Dead
                            : e.kind == EventKind::Revive ? LifeState::Alive
                                                          : LifeState::Defeated;
    game_.set_life_state(actor(e.target, e.line), state);
}

void Scene::apply_destroy(const SceneEvent& e) {
    UObject* a = actor(e.target, e.line);
    if (a == game_.player()) {
        // The player is spawned without an entry in live_, so its old address is kept in a field
        // of its own for a later reuse.
        destroyed_player_ = a;
    }
    // forget reads the location and class out of the object, so it has to run before the game
    // destroys it.
    forget(a);
    game_.destroy(a);
}

void Scene::apply_spawn(const SceneEvent& e) {
    void* address = nullptr;
    // A plain Spawn skips both branches and leaves the address null. The target of a Reuse names
    // whose old address is taken, while what is spawned there comes from e.spawn and may be
    // something else entirely.
    if (e.kind == EventKind::Reuse && e.target.kind == TargetRef::Kind::Player) {
        if (destroyed_player_ == nullptr) {
            throw ScenarioError(e.line, "the player has not been destroyed, so its address cannot be reused");
        }
        address = destroyed_player_;
        // Each remembered address is handed out once, so that two reuse events cannot put two
        // actors in the same place.
        destroyed_player_ = nullptr;
    } else if (e.kind == EventKind::Reuse) {
        // The exact id is needed here, so one copy of a group is named as "box.2".
        auto found = destroyed_.find(e.target.id);
        if (found == destroyed_.end()) {
            throw ScenarioError(e.line, "\"" + e.target.id +
                                            "\" has not been destroyed, so its address "
                                            "cannot be reused");
        }
        address = found->second;
        // The entry in gone_ stays, so where the old actor stood is still known unless the new one
        // takes over its id.
        destroyed_.erase(found);
    }
    if (const auto* o = std::get_if<SceneObject>(&e.spawn)) {
        spawn_object(*o, address);
    } else {
        spawn_character(std::get<SceneCharacter>(e.spawn), address);
    }
}

// The view target, the sensor's focus or the action object: an actor, the player, none or (for the
// sensor's two) whatever the game picks itself.
void Scene::apply_pointed_at(const SceneEvent& e) {
    // The result has three meanings: no value lets the game choose, a null pointer points at
    // nothing, and any other pointer is the actor. For the action object, the actor is first
    // exchanged for what outline_target returns.
    const auto pointed_at = [&](bool outline_target) -> std::optional<UObject*> {
        if (e.target.kind == TargetRef::Kind::Automatic) {
            return std::nullopt;
        }
        if (e.target.kind == TargetRef::Kind::None) {
            return static_cast<UObject*>(nullptr);
        }
        UObject* a = actor(e.target, e.line);
        return outline_target ? game_.outline_target(a) : a;
    };
    if (e.kind == EventKind::ViewTarget && e.target.kind == TargetRef::Kind::Player) {
        game_.reset_view_target();
    } else if (e.kind == EventKind::ViewTarget) {
        // The value is taken without a check, so a view target must not be Automatic, the one kind
        // for which the lambda returns none.
        game_.set_view_target(*pointed_at(false));
    } else if (e.kind == EventKind::SensorFocus) {
        game_.set_sensor_focus(pointed_at(false));
    } else {
        game_.set_action_object(pointed_at(true));
    }
}

void Scene::apply_spawn_player(const SceneEvent& e) {
    if (game_.player() != nullptr) {
        throw ScenarioError(e.line, "the player exists already");
    }
    // Here the flag asks for the old player's address. Both checks come before the spawn, so a
    // refused event leaves the game as it was.
    if (e.flag && destroyed_player_ == nullptr) {
        throw ScenarioError(e.line, "the player has not been destroyed, so its address cannot be reused");
    }
    game_.spawn_player(e.location, e.flag ? destroyed_player_ : nullptr);
    if (e.flag) {
        // Forgotten only when it was used: a player spawned at a new address leaves the old one
        // free for a later Reuse event.
        destroyed_player_ = nullptr;
    }
}

void Scene::apply_subsystem(const SceneEvent& e) {
    if (e.kind == EventKind::ReplaceSubsystem) {
        // Fetched before the removal, after which the game no longer has it to give. When none was
        // there it is null, and the new subsystem gets no particular address even with the flag
        // set.
        UObject* old = game_.subsystem(e.subsystem);
        game_.remove_subsystem(e.subsystem);
        game_.create_subsystem(e.subsystem, e.flag ? old : nullptr);
    } else if (e.kind == EventKind::RemoveSubsystem) {
        game_.remove_subsystem(e.subsystem);
    } else if (game_.subsystem(e.subsystem) != nullptr) {
        // The game keeps one instance per world: a new one appears only once the old one is gone.
        constexpr const char* kNames[] = {"outline", "ownership", "nearby_actors"};
        // The names are indexed by the enum's value, so they must stand in the order of Subsystem,
        // and a new value needs its name added.
        throw ScenarioError(e.line, std::string("create_subsystem: an instance of the ") +
                                        kNames[static_cast<std::size_t>(e.subsystem)] +
                                        " subsystem is alive; the game creates one only after the old "
                                        "one is gone (remove_subsystem first, or replace_subsystem)");
    } else {
        game_.create_subsystem(e.subsystem);
    }
}

void Scene::apply_settings(const SceneEvent& e, Install& install) {
    if (e.kind == EventKind::WriteSettings) {
        install.write_settings(*e.settings_text);
    } else if (e.kind == EventKind::TouchSettings) {
        // Touching needs a file that exists, whereas writing creates a missing one and deleting a
        // missing one passes without an error.
        if (!install.touch_settings()) {
            throw ScenarioError(e.line, "there is no settings.ini to touch");
        }
    } else if (e.kind == EventKind::DeleteSettings) {
        install.delete_settings();
    } else if (auto error = install.set_settings_read_only(e.flag, e.immutable)) {
        // Errors come from the immutable attribute alone, when the file is missing or the system
        // refuses; a change of plain permissions reports none.
        throw ScenarioError(e.line, *error);
    }
}

} // namespace Lanternwick::Sim
