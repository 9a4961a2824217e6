// A random world's scene: the game build, the settings, the objects and characters; and the whole scenario.
#include "sim/scenario/format/random_world.h"

#include "sim/scenario/format/random_generator.h"

namespace Lanternwick::Sim {

namespace RandomWorld {

json Generator::run() {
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

json Generator::location(double radius) {
    return json::array({uniform(-radius, radius), uniform(-radius, radius), 0});
}

std::string Generator::item() {
    constexpr std::size_t kAlwaysLoaded = std::size(kItems) - 2;
    return std::string(kItems[below(late_classes_ ? kAlwaysLoaded : std::size(kItems))]);
}

json Generator::entries() {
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

json Generator::new_object(const std::string& id, int count) {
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

json Generator::new_character(const std::string& id, bool player_class) {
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

json Generator::world(bool first) {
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

std::vector<std::string> Generator::ids(bool characters_only, bool objects_only) const {
    std::vector<std::string> out;
    for (const auto& [id, actor] : live_) {
        if ((!characters_only || actor.character) && (!objects_only || !actor.character)) {
            out.push_back(id);
        }
    }
    return out;
}

std::optional<std::string> Generator::any(bool characters_only, bool objects_only) {
    const std::vector<std::string> found = ids(characters_only, objects_only);
    if (found.empty()) {
        return std::nullopt;
    }
    return found[below(found.size())];
}

void Generator::enlist(const json& desc, bool character) {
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

} // namespace RandomWorld

std::string random_world_scenario(std::uint64_t seed, std::uint64_t ticks) {
    return RandomWorld::Generator(seed, ticks).run().dump(1) + "\n";
}

} // namespace Lanternwick::Sim
