// The generator of random worlds (random_world.h) and the words it draws from. It keeps what it knows of the
// world as the timeline goes, so that every event it writes fits. It draws the scene in random_world.cpp and
// the timeline of events in random_timeline.cpp.
#pragma once

#include "sim/scenario/format/random_calm.h"
#include "sim/scenario/format/random_settings.h"
#include "sim/scenario/format/seeded_random.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim::RandomWorld {

using nlohmann::json;

inline constexpr std::string_view kObjectKinds[] = {"chest",     "furniture", "item", "pouch",
                                                    "loot_body", "ore_vein",  "itai"};
inline constexpr std::string_view kItemClasses[] = {"BP_WorldItem_Sword_C", "BP_ItemVisualNoDef_C",
                                                    "BP_miningspot_gold_C"};
inline constexpr std::string_view kItems[] = {
    "ItMw_Sword_C", "ItRw_Bow_C", "ItMs_Fireball_C",          "ItAt_WolfFur_C", "ItFo_Apple_C",
    "ItMi_Gold_C",  "Wpn_Claw_C", "MeleeWeaponBase_Creature", "HumanFists"};
inline constexpr std::string_view kUnlootable[] = {"/Script/Angelscript.MeleeWeaponBase_Creature",
                                                   "/Script/Angelscript.HumanFists",
                                                   "/Script/Angelscript.HumanFoot",
                                                   "/Script/Angelscript.WatchFightWeapon",
                                                   "/Script/Angelscript.FakeNoWeaponOrc",
                                                   "/Script/Angelscript.SkeletonMageWeapon",
                                                   "/Script/Angelscript.Sfb_Armor_L"};
inline constexpr std::string_view kFunctions[] = {
    "/Script/G1R.OutlineSubsystem:AddOutline",
    "/Script/G1R.OutlineSubsystem:QueueRemoveOutline",
    "/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
    "/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass",
    "/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
    "/Script/G1R.GothicCharacter:IsDead",
    "/Script/G1R.GothicCharacter:IsDefeated",
    "/Script/G1R.GothicCharacter:GetInventory",
    "/Script/G1R.InventoryComponent:GetItems",
    "/Script/G1R.ItemDefinition:GetItemType",
    "/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
    "/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
    "/Script/Engine.Actor:K2_GetActorLocation",
    "/Script/Engine.Pawn:GetController",
    "/Script/Engine.Controller:GetViewTarget",
    "/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
    "/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue",
    "/Script/G1R.DataModuleLibrary:GetContainerDataModule"};
// Symbols a game update may have renamed: mostly optional ones, rarely a core one.
inline constexpr std::string_view kMissable[] = {
    "/Script/G1R.PouchActor",
    "/Script/G1R.GothicCharacter:IsDefeated",
    "/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
    "/Script/Engine.Default__KismetMaterialLibrary",
    "/Script/Engine.Controller:GetViewTarget",
    "/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius"};
// A player class of the world's own, derived from the player's.
inline constexpr std::string_view kPlayerDouble = "BP_PlayerDouble_C";
inline constexpr std::string_view kFaultKinds[] = {"access_violation", "partial_write", "throw"};
inline constexpr std::string_view kArrayFaults[] = {"none", "count_above_capacity", "negative_count",
                                                    "implausible_data"};
inline constexpr std::string_view kSubsystems[] = {"outline", "ownership", "nearby_actors"};
inline constexpr std::string_view kStates[] = {"alive", "defeated", "dead"};
inline constexpr std::string_view kPressedKeys[] = {"F1", "F1", "F1", "F10", "F10", "F9"};

// What the generator knows of the world as the timeline goes, so that every event it writes fits.
struct Actor {
    bool character = false;
    bool container = false;
    bool item = false;
};

class Generator {
public:
    // About one calm stretch in this many ticks.
    static constexpr std::uint64_t kTicksPerCalm = 1500;

    Generator(std::uint64_t seed, std::uint64_t ticks) : random_(seed), seed_(seed), ticks_(ticks) {}

    json run();

private:
    std::uint64_t below(std::uint64_t n) { return random_.below(n); }
    bool chance(double p) { return random_.chance(p); }
    double uniform(double low, double high) { return std::round(random_.uniform(low, high)); }
    template <typename T, std::size_t N>
    T pick(const T (&options)[N]) {
        return options[below(N)];
    }
    json location(double radius);

    // An item class short name; the unlootable classes only while they are loaded from the start.
    std::string item();

    json entries();

    // An object of any kind, now and then of a stock class or a class with two traits, its contents now and
    // then unreadable.
    json new_object(const std::string& id, int count);

    // A character; a player-class one (the player's class or one derived from it) carries a sensor of its own
    // now and then, which the game never runs.
    json new_character(const std::string& id, bool player_class = false);

    std::string fresh_id(std::string_view prefix) { return std::string(prefix) + std::to_string(next_id_++); }

    json world(bool first);

    json settings() { return random_settings_lines(random_, toggle_key_); }

    std::vector<std::string> ids(bool characters_only, bool objects_only) const;

    // An id of a live actor that fits, or nothing.
    std::optional<std::string> any(bool characters_only = false, bool objects_only = false);

    // --- the timeline: about one tick in sixteen has an event; some events bring later ones with them (a
    // rebuilt player, a released key), which wait in `pending_` for their tick.

    json events();

    // A calm stretch: the faults stop, the player is back in control with a clean settings file that has
    // highlighting on, new objects and characters of every kind lie near, and then nothing happens for a
    // while, so that what the mod should show can be judged once it has settled. Events planned for the
    // stretch wait until it ends.
    void calm();

    // Every fault stopped, malformed arrays ended, missing subsystems back, the player there, in control and
    // (mostly) with the identity the ownership question needs.
    void calm_restore();

    // The stretch's new objects and characters; a crowd goes again when the stretch ends, so that crowds do
    // not pile up and hide every character from judgement for the rest of the run.
    void calm_cast_spawned(std::uint64_t at);

    // An ore vein of the stretch emptied or refilled halfway through it: the mod counts ore afresh at every
    // pass, so the next pass must show the change.
    void change_ore_within_stretch(const std::string& id, std::uint64_t spawned_at);

    // The generator's record of a new object or character (each copy of a group).
    void enlist(const json& desc, bool character);

    void add(json event);

    // An event at a later tick of a calm stretch (the scenario's events are put in order of ticks on
    // reading).
    void add_at(std::uint64_t at, json event);

    void later(std::uint64_t delay, json event);

    // Events planned earlier, played now when they still fit: a level change may have brought the player back
    // already, or used up its freed address.
    void play_pending();

    void one_event();

    void move();

    // Now and then the sensor's chosen action object goes, so that the game and the mod meet it destroyed.
    void destroy();

    // An actor built at a destroyed one's address; the one destroyed last is the likeliest, so that an
    // address the sensor still names is built over.
    void rebuild();

    void spawn();

    void spawn_player_class() { add({{"do", "spawn"}, {"character", new_character(fresh_id("s"), true)}}); }

    void life();

    void contents();

    void relation_or_readiness();

    // The engine's garbage-collection mark set on an actor or cleared.
    void unreachable_mark();
    void view_target();

    void fault();

    void player_gone_or_back();

    // The sensor's focus or action object set to a specific actor (which later events may destroy or build
    // over), to nothing, or back to the game's own choice.
    void sensor_choice();

    // The player destroyed while the mod is suspended (the camera on nothing), in a dialogue (the camera on
    // someone else) or while the hotkey is held, and rebuilt a little later at its freed address or
    // elsewhere.
    void player_rebuilt_in_a_situation();

    // A key held for a long while: the hotkey (in hold mode, highlighting only while it is down), the report
    // keys, or any key.
    void long_hold();

    void subsystem();

    void settings_file();

    void change_level();

    SeededRandom random_;
    std::uint64_t seed_;
    std::uint64_t ticks_;
    std::map<std::string, Actor> live_;
    std::map<std::string, Actor> destroyed_;
    std::string last_destroyed_;
    std::optional<std::string> chosen_; // the id last made the sensor's action object
    std::set<std::string_view> missing_;
    std::set<std::string> faulting_;
    std::array<bool, std::size(kSubsystems)> subsystem_alive_{true, true, true};
    std::string toggle_key_ = "F1"; // of the settings file last written, roughly
    json list_ = json::array();
    std::uint64_t tick_ = 0;
    std::multimap<std::uint64_t, json> pending_;
    std::uint64_t calm_until_ = 0;
    bool late_classes_ = false;
    bool player_ = true;
    bool player_address_free_ = false;
    bool settings_exist_ = true;
    int next_id_ = 1;
};

} // namespace Lanternwick::Sim::RandomWorld
