// The scene of a scenario inside a running game: builds its classes, objects and characters, keeps its ids,
// and applies its events. Names the game does not know, and events that do not fit the game's state at
// their tick (an id that is gone, a character event on a chest), are ScenarioErrors with the line.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/format/seeded_random.h"

#include <map>
#include <string>
#include <vector>

namespace Lanternwick::Sim {

class Install;

class Scene {
public:
    Scene(Game& game, std::uint64_t seed);

    // Checks the scenario's symbol paths and late classes against the game the scenario describes.
    static void check_paths(const Scenario& scenario);

    void build(const Scenario& scenario);
    // Applies one event; key releases it schedules come back through `release_at`.
    void apply(const SceneEvent& event, Install& install,
               std::multimap<std::uint64_t, std::uint32_t>& release_at);

    // The id of an actor of the scene, or its engine name.
    std::string describe(const UObject* object) const;
    // The id of an actor of the scene, also of one a destroy event took away (whose memory it does not
    // read); empty for any other object.
    std::string id_of(const UObject* object) const;
    // The live actors an id names: the one with that id, or every copy of a group (`count`).
    std::vector<UObject*> actors_named(const std::string& id) const;

    // An actor of the scene that a destroy event took away: where it stood and what it was, for the map.
    struct GoneActor {
        Vec3 location;
        const UClass* cls = nullptr;
    };
    const std::map<std::string, UObject*>& live_actors() const { return live_; }
    const std::map<std::string, GoneActor>& gone_actors() const { return gone_; }

private:
    // Events, by group (stage/scene_events.cpp).
    void apply_event(const SceneEvent& e, Install& install,
                     std::multimap<std::uint64_t, std::uint32_t>& release_at);
    void apply_key(const SceneEvent& e, std::multimap<std::uint64_t, std::uint32_t>& release_at);
    void apply_life(const SceneEvent& e);
    void apply_destroy(const SceneEvent& e);
    void apply_spawn(const SceneEvent& e);
    void apply_pointed_at(const SceneEvent& e);
    void apply_spawn_player(const SceneEvent& e);
    void apply_subsystem(const SceneEvent& e);
    void apply_settings(const SceneEvent& e, Install& install);

    void define_classes(const Scenario& scenario);
    void define_functions(UClass* cls, const SceneClass& wanted);
    // Where one of `count` copies goes: uniformly over the disc of radius `spread` (seeded).
    Vec3 scattered(Vec3 location, int count, double spread);
    void spawn_object(const SceneObject& wanted, void* reuse_address);
    void spawn_character(const SceneCharacter& wanted, void* reuse_address);
    std::vector<ContainerSlot> slots(const std::vector<SceneSlot>& wanted);
    std::vector<UObject*> items(const std::vector<SceneEntry>& wanted);
    UObject* item(const SceneEntry& entry);
    UObject* actor(const TargetRef& ref, int line) const;
    void forget(UObject* object);
    void change_level(const SceneLevel& level);
    // The next freed address a level change left for a new actor, or null when they are used up.
    void* take_freed_address();

    Game& game_;
    SeededRandom random_;
    std::map<std::string, UObject*> live_;
    std::map<std::string, void*> destroyed_; // id -> the freed address it had
    std::map<std::string, GoneActor> gone_;
    void* destroyed_player_ = nullptr;
    std::vector<void*> freed_by_level_; // in the seeded order new actors take them
};

} // namespace Lanternwick::Sim
