#include "sim/scenario/format/random_world.h"

#include "sim/scenario/format/random_calm.h"
#include "sim/scenario/format/random_settings.h"
#include "sim/scenario/format/seeded_random.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

namespace {

using nlohmann::json;

constexpr std::string_view kObjectKinds[] = {"chest",     "furniture", "item", "pouch",
                                             "loot_body", "ore_vein",  "itai"};
constexpr std::string_view kItemClasses[] = {"BP_WorldItem_Sword_C", "BP_ItemVisualNoDef_C",
                                             "BP_miningspot_gold_C"};
constexpr std::string_view kItems[] = {
    "ItMw_Sword_C", "ItRw_Bow_C", "ItMs_Fireball_C",          "ItAt_WolfFur_C", "ItFo_Apple_C",
    "ItMi_Gold_C",  "Wpn_Claw_C", "MeleeWeaponBase_Creature", "HumanFists"};
constexpr std::string_view kUnlootable[] = {"/Script/Angelscript.MeleeWeaponBase_Creature",
                                            "/Script/Angelscript.HumanFists",
                                            "/Script/Angelscript.HumanFoot",
                                            "/Script/Angelscript.WatchFightWeapon",
                                            "/Script/Angelscript.FakeNoWeaponOrc",
                                            "/Script/Angelscript.SkeletonMageWeapon",
                                            "/Script/Angelscript.Sfb_Armor_L"};
constexpr std::string_view kFunctions[] = {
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
constexpr std::string_view kMissable[] = {"/Script/G1R.PouchActor",
                                          "/Script/G1R.GothicCharacter:IsDefeated",
                                          "/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
                                          "/Script/Engine.Default__KismetMaterialLibrary",
                                          "/Script/Engine.Controller:GetViewTarget",
                                          "/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius"};
// A player class of the world's own, derived from the player's.
constexpr std::string_view kPlayerDouble = "BP_PlayerDouble_C";
constexpr std::string_view kFaultKinds[] = {"access_violation", "partial_write", "throw"};
constexpr std::string_view kArrayFaults[] = {"none", "count_above_capacity", "negative_count",
                                             "implausible_data"};
constexpr std::string_view kSubsystems[] = {"outline", "ownership", "nearby_actors"};
constexpr std::string_view kStates[] = {"alive", "defeated", "dead"};
constexpr std::string_view kPressedKeys[] = {"F1", "F1", "F1", "F10", "F10", "F9"};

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

    json run() {
        json s;
        s["description"] = "a random world of seed " + std::to_string(seed_);
        // The scene's own choices (scattered copies, a level change's addresses) follow the same seed, kept
        // in the scenario so that the printed scenario replays the run; the field takes 63 bits.
        s["seed"] = seed_ & 0x7FFF'FFFF'FFFF'FFFFu;
        s["ticks"] = ticks_;
        // Both families of reflected properties: before 4.25 object-chain children, from 4.25 field records;
        // the versions either side of the change most often.
        const std::array<std::pair<int, int>, 3> engines{{{4, 24}, {4, 25}, {5, 1}}};
        auto [major, minor] = engines[below(engines.size())];
        if (chance(0.3)) {
            major = chance(0.5) ? 4 : 5;
            minor = static_cast<int>(major == 4 ? below(28) : below(6));
        }
        s["engine"] = {{"major", major}, {"minor", minor}};
        if (chance(0.15)) {
            const std::string_view missing = pick(kMissable);
            missing_.insert(missing);
            s["missing_symbols"] = json::array({missing});
        }
        json game = {{"sensor_period", std::array<int, 4>{0, 10, 15, 30}[below(4)]},
                     {"sensor_radius", uniform(80, 400)},
                     {"action_radius", uniform(0, 150)},
                     {"sensor_reports_dead_characters", chance(0.5)},
                     {"allocate_empty_arrays", chance(0.7)}};
        // A sensor whose own outline differs from the mod's default one shows whether the hook gives the
        // corpses it reports their outline back.
        if (chance(0.35)) {
            game["sensor_stencil"] = 3;
        }
        if (chance(0.3)) {
            late_classes_ = true;
            game["late_classes"] = kUnlootable;
            game["late_class_tick"] = below(ticks_ / 2 + 1);
        }
        s["game"] = game;
        settings_exist_ = chance(0.9);
        if (settings_exist_) {
            s["settings"] = settings();
        }
        s["world"] = world(true);
        s["world"]["character_classes"] =
            json::array({{{"name", kPlayerDouble}, {"super", "PlayerCharacterBP_C"}}});
        s["world"]["interactive_classes"] = two_trait_classes();
        s["events"] = events();
        // Drawn last, so that the rest of a seed's world stays as it was before memory modes existed.
        s["memory"] = chance(2.0 / 3.0) ? "packed" : "strict";
        // Where pouches are world items, a pouch class with the world-item property has both traits.
        s["game"]["pouch_is_item_visual"] = chance(0.5);
        return s;
    }

private:
    std::uint64_t below(std::uint64_t n) { return random_.below(n); }
    bool chance(double p) { return random_.chance(p); }
    double uniform(double low, double high) { return std::round(random_.uniform(low, high)); }
    template <typename T, std::size_t N>
    T pick(const T (&options)[N]) {
        return options[below(N)];
    }
    json location(double radius) {
        return json::array({uniform(-radius, radius), uniform(-radius, radius), 0});
    }

    // An item class short name; the unlootable classes only while they are loaded from the start.
    std::string item() {
        constexpr std::size_t kAlwaysLoaded = std::size(kItems) - 2;
        return std::string(kItems[below(late_classes_ ? kAlwaysLoaded : std::size(kItems))]);
    }

    json entries() {
        json list = json::array();
        const std::uint64_t n = below(4);
        for (std::uint64_t i = 0; i < n; ++i) {
            if (chance(0.1)) {
                list.push_back({{"item", nullptr}, {"quantity", 1}});
            } else if (chance(0.2)) {
                list.push_back({{"item", item()}, {"quantity", static_cast<int>(below(4)) - 1}});
            } else {
                list.push_back(item());
            }
        }
        return list;
    }

    // An object of any kind, now and then of a stock class or a class with two traits, its contents now and
    // then unreadable.
    json new_object(const std::string& id, int count) {
        json o = {{"id", id}, {"location", location(700)}};
        const bool stock_class = chance(0.15);
        const std::string_view kind = pick(kObjectKinds);
        if (stock_class) {
            const bool two_traits = chance(0.5);
            o["class"] = two_traits ? two_trait_class(random_) : std::string(pick(kItemClasses));
            if (two_traits) {
                add_random_contents(random_, o, !late_classes_);
            }
        } else {
            o["kind"] = std::string(kind);
        }
        if (!stock_class && (kind == "chest" || kind == "loot_body" || kind == "ore_vein")) {
            if (chance(0.2)) {
                add_random_contents(random_, o, !late_classes_);
            } else {
                o["contents"] = entries();
            }
        }
        if (chance(0.3)) {
            o["relation"] = chance(0.7) ? json("forbidden") : json(below(256));
        }
        if (!stock_class && kind == "item" && chance(0.2)) {
            o["ready"] = false;
        }
        if (count > 1) {
            o["count"] = count;
            o["spread"] = uniform(0, 600);
        }
        enlist(o, false);
        return o;
    }

    // A character; a player-class one (the player's class or one derived from it) carries a sensor of its own
    // now and then, which the game never runs.
    json new_character(const std::string& id, bool player_class = false) {
        json c = {{"id", id},
                  {"location", location(700)},
                  {"state", std::string(pick(kStates))},
                  {"inventory", entries()}};
        if (player_class || chance(0.05)) {
            c["class"] = chance(0.5) ? "PlayerCharacterBP_C" : std::string(kPlayerDouble);
            c["sensor"] = chance(0.5);
        }
        if (chance(0.1)) {
            c["reported_count"] = chance(0.5) ? json(below(200)) : json(-1);
        }
        if (chance(0.2)) {
            c["contents"] = entries();
        }
        live_[id] = Actor{true, false, false};
        return c;
    }

    std::string fresh_id(std::string_view prefix) { return std::string(prefix) + std::to_string(next_id_++); }

    json world(bool first) {
        json w;
        w["player"] = {{"location", location(100)}, {"identity", chance(0.9)}};
        json objects = json::array();
        const std::uint64_t groups = first ? 6 + below(15) : 2 + below(8);
        for (std::uint64_t g = 0; g < groups; ++g) {
            const int count = chance(0.5) ? 1 : static_cast<int>(2 + below(40));
            objects.push_back(new_object(fresh_id("o"), count));
        }
        json characters = json::array();
        const std::uint64_t people = first ? 3 + below(25) : below(10);
        for (std::uint64_t c = 0; c < people; ++c) {
            characters.push_back(new_character(fresh_id("c")));
        }
        w["objects"] = objects;
        w["characters"] = characters;
        return w;
    }

    json settings() { return random_settings_lines(random_, toggle_key_); }

    std::vector<std::string> ids(bool characters_only, bool objects_only) const {
        std::vector<std::string> out;
        for (const auto& [id, actor] : live_) {
            if ((!characters_only || actor.character) && (!objects_only || !actor.character)) {
                out.push_back(id);
            }
        }
        return out;
    }

    // An id of a live actor that fits, or nothing.
    std::optional<std::string> any(bool characters_only = false, bool objects_only = false) {
        const std::vector<std::string> found = ids(characters_only, objects_only);
        if (found.empty()) {
            return std::nullopt;
        }
        return found[below(found.size())];
    }

    // --- the timeline: about one tick in sixteen has an event; some events bring later ones with them (a
    // rebuilt player, a released key), which wait in `pending_` for their tick.

    json events() {
        for (tick_ = 1; tick_ <= ticks_; ++tick_) {
            if (tick_ < calm_until_) {
                continue;
            }
            play_pending();
            if (chance(1.0 / kTicksPerCalm)) {
                calm();
            } else if (chance(0.06)) {
                one_event();
            }
        }
        return std::move(list_);
    }

    // A calm stretch: the faults stop, the player is back in control with a clean settings file that has
    // highlighting on, new objects and characters of every kind lie near, and then nothing happens for a
    // while, so that what the mod should show can be judged once it has settled. Events planned for the
    // stretch wait until it ends.
    void calm() {
        calm_restore();
        add({{"do", "write_settings"}, {"text", calm_settings_lines(random_)}});
        settings_exist_ = true;
        toggle_key_ = "F1";
        // Long enough for a new player's grace (180 ticks), for every cached answer (120 ticks) to be asked
        // again and for a crowd to be asked about a few passes (30 ticks each) at a time.
        calm_until_ = tick_ + 800 + below(900);
        std::multimap<std::uint64_t, json> postponed;
        for (auto& [due, event] : pending_) {
            postponed.emplace(std::max(due, calm_until_), std::move(event));
        }
        pending_ = std::move(postponed);
        // The cast comes once the stretch's settings are read and their answers asked again, so that the
        // first pass that finds it is judged.
        if (const std::uint64_t cast_at = tick_ + 210 + below(60); cast_at <= ticks_) {
            calm_cast_spawned(cast_at);
        }
    }

    // Every fault stopped, malformed arrays ended, missing subsystems back, the player there, in control and
    // (mostly) with the identity the ownership question needs.
    void calm_restore() {
        for (const std::string& function : faulting_) {
            add({{"do", "stop_fault"}, {"function", function}});
        }
        faulting_.clear();
        add({{"do", "sensor_array_fault"}, {"fault", "none"}});
        for (std::size_t which = 0; which < std::size(kSubsystems); ++which) {
            if (!subsystem_alive_[which]) {
                add({{"do", "create_subsystem"}, {"subsystem", std::string(kSubsystems[which])}});
                subsystem_alive_[which] = true;
            }
        }
        if (!player_) {
            player_gone_or_back();
        }
        if (chance(0.85)) {
            add({{"do", "player_identity"}, {"present", true}});
        }
        add({{"do", "view_target"}, {"id", "player"}});
    }

    // The stretch's new objects and characters; a crowd goes again when the stretch ends, so that crowds do
    // not pile up and hide every character from judgement for the rest of the run.
    void calm_cast_spawned(std::uint64_t at) {
        CalmCast cast = calm_cast(random_, next_id_, !late_classes_);
        for (json& o : cast.objects) {
            enlist(o, false);
            if (o.value("kind", "") == "ore_vein" && o.value("count", 1) == 1 && chance(0.7)) {
                change_ore_within_stretch(o["id"], at);
            }
            add_at(at, {{"do", "spawn"}, {"object", std::move(o)}});
        }
        for (json& c : cast.characters) {
            enlist(c, true);
            add_at(at, {{"do", "spawn"}, {"character", std::move(c)}});
        }
        if (cast.crowd) {
            const std::string id = (*cast.crowd)["id"];
            const int count = (*cast.crowd)["count"];
            add_at(at, {{"do", "spawn"}, {"character", std::move(*cast.crowd)}});
            for (int i = 1; i <= count; ++i) {
                pending_.emplace(calm_until_, json{{"do", "destroy"}, {"id", id + "." + std::to_string(i)}});
            }
        }
    }

    // An ore vein of the stretch emptied or refilled halfway through it: the mod counts ore afresh at every
    // pass, so the next pass must show the change.
    void change_ore_within_stretch(const std::string& id, std::uint64_t spawned_at) {
        const std::uint64_t at = spawned_at + 240 + below(300);
        if (at <= ticks_) {
            add_at(at, chance(0.5) ? json{{"do", "empty"}, {"id", id}}
                                   : json{{"do", "set_contents"}, {"id", id}, {"contents", entries()}});
        }
    }

    // The generator's record of a new object or character (each copy of a group).
    void enlist(const json& desc, bool character) {
        const Actor actor{character, !character && (desc.contains("contents") || desc.contains("slots")),
                          !character && desc.value("kind", "") == "item"};
        const std::string id = desc["id"];
        const int count = desc.value("count", 1);
        if (count == 1) {
            live_[id] = actor;
            return;
        }
        for (int i = 1; i <= count; ++i) {
            live_[id + "." + std::to_string(i)] = actor;
        }
    }

    void add(json event) {
        event["tick"] = tick_;
        list_.push_back(std::move(event));
    }

    // An event at a later tick of a calm stretch (the scenario's events are put in order of ticks on
    // reading).
    void add_at(std::uint64_t at, json event) {
        event["tick"] = at;
        list_.push_back(std::move(event));
    }

    void later(std::uint64_t delay, json event) {
        pending_.emplace(tick_ + std::max<std::uint64_t>(delay, 1), std::move(event));
    }

    // Events planned earlier, played now when they still fit: a level change may have brought the player back
    // already, or used up its freed address.
    void play_pending() {
        for (auto due = pending_.find(tick_); due != pending_.end() && due->first == tick_;
             due = pending_.erase(due)) {
            json& event = due->second;
            if (event["do"] == "spawn_player") {
                if (player_) {
                    continue;
                }
                const bool reuse = event["reuse"].get<bool>() && player_address_free_;
                event["reuse"] = reuse;
                player_ = true;
                player_address_free_ = player_address_free_ && !reuse;
            } else if (event["do"] == "view_target" && !player_) {
                continue;
            }
            add(std::move(event));
        }
    }

    void one_event() {
        const std::uint64_t what = below(120);
        if (what < 18) {
            move();
        } else if (what < 26) {
            destroy();
        } else if (what < 31) {
            rebuild();
        } else if (what < 35) {
            spawn();
        } else if (what < 41) {
            life();
        } else if (what < 49) {
            contents();
        } else if (what < 55) {
            relation_or_readiness();
        } else if (what < 58) {
            if (auto id = any()) {
                add({{"do", "set_unreachable"}, {"id", *id}, {"unreachable", chance(0.6)}});
            }
        } else if (what < 63) {
            view_target();
        } else if (what < 66) {
            add({{"do", "run_sensor"}});
        } else if (what < 68) {
            add({{"do", "sensor_array_fault"}, {"fault", std::string(pick(kArrayFaults))}});
        } else if (what < 75) {
            fault();
        } else if (what < 77) {
            if (player_) {
                add({{"do", "player_identity"}, {"present", chance(0.6)}});
            }
        } else if (what < 80) {
            player_gone_or_back();
        } else if (what < 81) {
            if (late_classes_) {
                add({{"do", "load_late_classes"}});
            }
        } else if (what < 84) {
            subsystem();
        } else if (what < 90) {
            settings_file();
        } else if (what < 97) {
            add({{"do", "press"}, {"key", std::string(pick(kPressedKeys))}, {"hold", 1 + below(40)}});
        } else if (what < 103) {
            sensor_choice();
        } else if (what < 107) {
            player_rebuilt_in_a_situation();
        } else if (what < 110) {
            long_hold();
        } else if (what < 113) {
            add({{"do", "write_settings"}, {"text", junk_settings_lines(random_)}});
            settings_exist_ = true;
        } else if (what < 117) {
            if (chance(0.5)) {
                spawn_player_class();
            }
        } else if (chance(0.4)) {
            change_level();
        }
    }

    void move() {
        if (chance(0.15)) {
            if (player_) {
                add({{"do", "move"}, {"id", "player"}, {"location", location(300)}});
            }
        } else if (auto id = any()) {
            add({{"do", "move"}, {"id", *id}, {"location", location(700)}});
        }
    }

    // Now and then the sensor's chosen action object goes, so that the game and the mod meet it destroyed.
    void destroy() {
        std::optional<std::string> id;
        if (chosen_ && live_.contains(*chosen_) && chance(0.4)) {
            id = chosen_;
        } else {
            id = any();
        }
        if (id) {
            add({{"do", "destroy"}, {"id", *id}});
            destroyed_[*id] = live_[*id];
            live_.erase(*id);
            last_destroyed_ = *id;
        }
    }

    // An actor built at a destroyed one's address; the one destroyed last is the likeliest, so that an
    // address the sensor still names is built over.
    void rebuild() {
        if (destroyed_.empty()) {
            return;
        }
        auto at = destroyed_.find(last_destroyed_);
        if (at == destroyed_.end() || chance(0.5)) {
            at = destroyed_.begin();
            std::advance(at, static_cast<long>(below(destroyed_.size())));
        }
        const std::string old = at->first;
        destroyed_.erase(at);
        if (chance(0.7)) {
            add({{"do", "reuse"}, {"id", old}, {"object", new_object(fresh_id("r"), 1)}});
        } else {
            add({{"do", "reuse"}, {"id", old}, {"character", new_character(fresh_id("r"))}});
        }
    }

    void spawn() {
        if (chance(0.6)) {
            add({{"do", "spawn"}, {"object", new_object(fresh_id("s"), chance(0.7) ? 1 : 5)}});
        } else {
            add({{"do", "spawn"}, {"character", new_character(fresh_id("s"))}});
        }
    }

    void spawn_player_class() { add({{"do", "spawn"}, {"character", new_character(fresh_id("s"), true)}}); }

    void life() {
        if (auto id = any(true)) {
            const std::array<std::string_view, 3> life{"kill", "revive", "defeat"};
            add({{"do", std::string(life[below(3)])}, {"id", *id}});
        }
    }

    void contents() {
        if (chance(5.0 / 8.0)) {
            if (auto id = any(false, true)) {
                if (live_[*id].container && chance(0.4)) {
                    add({{"do", "empty"}, {"id", *id}});
                } else {
                    add({{"do", "set_contents"}, {"id", *id}, {"contents", entries()}});
                    live_[*id].container = true;
                }
            }
        } else if (auto id = any(true)) {
            if (chance(0.7)) {
                add({{"do", "set_inventory"}, {"id", *id}, {"inventory", entries()}});
            } else {
                add({{"do", "report_count"},
                     {"id", *id},
                     {"reported_count", chance(0.5) ? json(nullptr) : json(below(300))}});
            }
        }
    }

    void relation_or_readiness() {
        if (chance(4.0 / 6.0)) {
            if (auto id = any(false, true)) {
                add({{"do", "set_relation"},
                     {"id", *id},
                     {"relation", chance(0.5) ? "forbidden" : "allowed"}});
            }
            return;
        }
        std::vector<std::string> items;
        for (const auto& [id, actor] : live_) {
            if (actor.item) {
                items.push_back(id);
            }
        }
        if (!items.empty()) {
            add({{"do", "set_ready"}, {"id", items[below(items.size())]}, {"ready", chance(0.5)}});
        }
    }

    void view_target() {
        if (player_) {
            auto id = any();
            add({{"do", "view_target"}, {"id", chance(0.5) || !id ? json("player") : json(*id)}});
        }
    }

    void fault() {
        const std::string function(pick(kFunctions));
        if (missing_.contains(function)) {
            return;
        }
        if (faulting_.contains(function)) {
            add({{"do", "stop_fault"}, {"function", function}});
            faulting_.erase(function);
        } else {
            add({{"do", "fault"}, {"function", function}, {"kind", std::string(pick(kFaultKinds))}});
            faulting_.insert(function);
        }
    }

    void player_gone_or_back() {
        if (player_) {
            add({{"do", "destroy"}, {"id", "player"}});
            player_ = false;
            player_address_free_ = true;
        } else {
            const bool reuse = player_address_free_ && chance(0.5);
            add({{"do", "spawn_player"}, {"location", location(300)}, {"reuse", reuse}});
            player_ = true;
            player_address_free_ = player_address_free_ && !reuse;
        }
    }

    // The sensor's focus or action object set to a specific actor (which later events may destroy or build
    // over), to nothing, or back to the game's own choice.
    void sensor_choice() {
        const char* what = chance(0.6) ? "action_object" : "sensor_focus";
        auto id = any();
        if (id && chance(0.7)) {
            add({{"do", what}, {"id", *id}});
            if (std::string_view(what) == "action_object") {
                chosen_ = id;
            }
        } else {
            add({{"do", what}, {"id", chance(0.5) ? json("auto") : json(nullptr)}});
        }
    }

    // The player destroyed while the mod is suspended (the camera on nothing), in a dialogue (the camera on
    // someone else) or while the hotkey is held, and rebuilt a little later at its freed address or
    // elsewhere.
    void player_rebuilt_in_a_situation() {
        if (!player_) {
            return;
        }
        const std::uint64_t situation = below(3);
        if (situation == 0) {
            add({{"do", "view_target"}, {"id", nullptr}});
        } else if (situation == 1) {
            auto id = any(true);
            add({{"do", "view_target"}, {"id", id ? json(*id) : json(nullptr)}});
        } else {
            add({{"do", "key_down"}, {"key", toggle_key_}});
            later(1 + below(600), {{"do", "key_up"}, {"key", toggle_key_}});
        }
        add({{"do", "destroy"}, {"id", "player"}});
        player_ = false;
        player_address_free_ = true;
        const std::uint64_t back = 1 + below(300);
        later(back, {{"do", "spawn_player"}, {"location", location(300)}, {"reuse", chance(0.5)}});
        if (situation != 2) {
            later(back + below(200), {{"do", "view_target"}, {"id", "player"}});
        }
    }

    // A key held for a long while: the hotkey (in hold mode, highlighting only while it is down), the report
    // keys, or any key.
    void long_hold() {
        const std::array<std::string, 4> keys{toggle_key_, "F10", "F9", "SHIFT"};
        const std::string& key = keys[below(keys.size())];
        add({{"do", "press"}, {"key", key}, {"hold", 200 + below(4000)}});
    }

    void subsystem() {
        const std::size_t which = below(std::size(kSubsystems));
        const std::string name(kSubsystems[which]);
        if (chance(0.6)) {
            add({{"do", "replace_subsystem"}, {"subsystem", name}, {"reuse", chance(0.5)}});
            subsystem_alive_[which] = true;
        } else if (subsystem_alive_[which]) {
            add({{"do", "remove_subsystem"}, {"subsystem", name}});
            subsystem_alive_[which] = false;
        } else {
            add({{"do", "create_subsystem"}, {"subsystem", name}});
            subsystem_alive_[which] = true;
        }
    }

    void settings_file() {
        const std::uint64_t kind = below(4);
        if (kind == 0 || (!settings_exist_ && kind != 2)) {
            add({{"do", "write_settings"}, {"text", settings()}});
            settings_exist_ = true;
        } else if (kind == 1) {
            add({{"do", "touch_settings"}});
        } else if (kind == 2) {
            add({{"do", "delete_settings"}});
            settings_exist_ = false;
        } else {
            add({{"do", "settings_read_only"}, {"read_only", chance(0.5)}});
        }
    }

    void change_level() {
        live_.clear();
        destroyed_.clear();
        chosen_.reset();
        player_ = true;
        player_address_free_ = false;
        subsystem_alive_.fill(true);
        json level = {{"do", "change_level"}, {"world", world(false)}};
        if (chance(0.5)) {
            json kept = json::array();
            for (std::string_view name : kSubsystems) {
                if (chance(0.5)) {
                    kept.push_back(name);
                }
            }
            level["reuse_subsystems"] = kept;
        }
        add(std::move(level));
    }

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

} // namespace

std::string random_world_scenario(std::uint64_t seed, std::uint64_t ticks) {
    return Generator(seed, ticks).run().dump(1) + "\n";
}

} // namespace Lanternwick::Sim
