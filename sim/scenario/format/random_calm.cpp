/*
 * Draws the objects and characters of a calm stretch as JSON descriptions. calm_cast() is the
 * entry point: it asks new_object(), new_character() and crowd() for the pieces, and these fill
 * them through loot(), junk(), inventory() and add_random_contents(). One SeededRandom runs
 * through all of it, so adding, removing or reordering a draw changes what the same seed yields.
 * The caller's next_id is raised with each id handed out, which keeps the ids of one cast
 * distinct.
 */
#include "sim/scenario/format/random_calm.h"

#include <cmath>
#include <string_view>

namespace Lanternwick::Sim {

namespace {

using nlohmann::json;

constexpr std::string_view kObjectKinds[] = {"chest",     "furniture", "item", "pouch",
                                             "loot_body", "ore_vein",  "itai"};
// Ownership relations: none, each forbidding bit alone and both, bits that forbid nothing, and forbidding
// bits among others.
constexpr int kRelations[] = {0x00, 0x10, 0x20, 0x30, 0x01, 0x08, 0x40, 0x80, 0xCF, 0x5A, 0xA4, 0xFF};
// "dead" stands twice so that pick() lands on it for two of its four indices.
constexpr std::string_view kStates[] = {"dead", "dead", "defeated", "alive"};

struct TwoTraitClass {
    std::string_view name;
    std::string_view super;
    bool world_item_definition;
};

constexpr TwoTraitClass kTwoTraitClasses[] = {
    {"BP_LootBody_miningspot_C", "InteractiveObjectActor", false},
    {"BP_ItAI_LootBody_C", "InteractiveObjectActor", false},
    {"BP_Pouch_LootBody_C", "PouchActor", false},
    {"BP_Pouch_WorldItem_C", "PouchActor", true},
};

// The length comes from the array itself, so a table can grow without a count to update.
template <typename T, std::size_t N>
T pick(SeededRandom& random, const T (&options)[N]) {
    return options[random.below(N)];
}

// The radius is half the side of a square, not a circle: with 400, a corner lies about 566 away.
// The braces make x be drawn before y.
json location(SeededRandom& random, double radius) {
    return json::array(
        {std::round(random.uniform(-radius, radius)), std::round(random.uniform(-radius, radius)), 0});
}

json repeated(std::string_view item, std::size_t times) {
    // An explicit array, so that zero times gives an empty list and not null.
    json list = json::array();
    for (std::size_t i = 0; i < times; ++i) {
        list.push_back(std::string(item));
    }
    return list;
}

// Weapons no player family uses and, once loaded, the unlootable classes: never loot on a character.
json junk(SeededRandom& random, bool unlootable_loaded) {
    json list = json::array({"Wpn_Claw_C"});
    // The chance is drawn only when the classes are loaded; each of the two names then turns up in
    // about 30% of the lists (0.6 x 0.5).
    if (unlootable_loaded && random.chance(0.6)) {
        list.push_back(random.chance(0.5) ? "MeleeWeaponBase_Creature" : "HumanFists");
    }
    return list;
}

json loot(SeededRandom& random) {
    constexpr std::string_view kLoot[] = {"ItMw_Sword_C", "ItRw_Bow_C", "ItMs_Fireball_C", "ItFo_Apple_C",
                                          "ItMi_Gold_C"};
    json list = json::array({std::string(pick(random, kLoot))});
    // About two lists in five also hold a trophy or a claw, so loot has to be found among things
    // that are not.
    if (random.chance(0.4)) {
        list.push_back(random.chance(0.5) ? "ItAt_WolfFur_C" : "Wpn_Claw_C");
    }
    return list;
}

// What a character carries: loot, nothing, only trophies, only junk, or trophies and junk.
json inventory(SeededRandom& random, bool unlootable_loaded) {
    switch (random.below(5)) {
    case 0:
        return loot(random);
    case 1:
        return json::array();
    case 2:
        return repeated("ItAt_WolfFur_C", 1 + random.below(2));
    case 3:
        return junk(random, unlootable_loaded);
    default: {
        json list = junk(random, unlootable_loaded);
        list.push_back("ItAt_WolfFur_C");
        return list;
    }
    }
}

json new_character(SeededRandom& random, int& next_id, bool unlootable_loaded) {
    return {{"id", "q" + std::to_string(next_id++)},
            {"location", location(random, 400)},
            {"state", std::string(pick(random, kStates))},
            {"inventory", inventory(random, unlootable_loaded)}};
}

// `kind_or_class` is an object with the single field "kind" or "class", merged into the
// description before the rest is decided from it.
json new_object(SeededRandom& random, int& next_id, bool unlootable_loaded, json kind_or_class) {
    json o = {{"id", "q" + std::to_string(next_id++)}, {"location", location(random, 400)}};
    o.update(kind_or_class);
    const int relation = pick(random, kRelations);
    // Relation 0 is written out half of the time and otherwise left absent; any other relation is
    // always written.
    if (relation != 0 || random.chance(0.5)) {
        o["relation"] = relation;
    }
    // Empty for an object given by class, which is why the next test asks for "class" separately.
    // Such an object always goes through add_random_contents(), even when its class is a pouch.
    const std::string kind = o.value("kind", "");
    if (kind == "chest" || kind == "loot_body" || kind == "ore_vein" || o.contains("class")) {
        add_random_contents(random, o, unlootable_loaded);
    }
    if (kind == "item" && random.chance(0.2)) {
        o["ready"] = false;
    }
    return o;
}

// One description stands for the whole group through "count", which runs from 33 to 40, so state
// and inventory are drawn once for all copies. Loot is certain in 60% of the draws and possible in
// the rest: about 68% in all (0.6 + 0.4 x 0.2).
json crowd(SeededRandom& random, int& next_id, bool unlootable_loaded) {
    return {{"id", "k" + std::to_string(next_id++)},
            {"location", location(random, 150)},
            {"state", random.chance(0.8) ? "dead" : "defeated"},
            {"inventory", random.chance(0.6) ? loot(random) : inventory(random, unlootable_loaded)},
            {"count", 33 + random.below(8)},
            {"spread", 150}};
}

} // namespace

json two_trait_classes() {
    json classes = json::array();
    for (const TwoTraitClass& c : kTwoTraitClasses) {
        classes.push_back(
            {{"name", c.name}, {"super", c.super}, {"world_item_definition", c.world_item_definition}});
    }
    return classes;
}

// Draws from the same table that two_trait_classes() lists, so an object never names a two-trait
// class missing from that list.
std::string two_trait_class(SeededRandom& random) {
    return std::string(pick(random, kTwoTraitClasses).name);
}

// Writes "contents" or "slots", never both, and on one roll in ten neither. The rolls 0 and 1 give
// plain loot, and 8 and 9 fall to the default.
void add_random_contents(SeededRandom& random, json& object, bool unlootable_loaded) {
    switch (random.below(10)) {
    case 0:
    case 1:
        object["contents"] = loot(random);
        break;
    case 2:
        object["contents"] = json::array();
        break;
    case 3:
        object["contents"] = repeated("ItAt_WolfFur_C", 1 + random.below(3));
        break;
    case 4:
        // In the second list each entry lacks one thing: the first has an item but a quantity of
        // 0, the second a quantity but no item.
        object["contents"] = random.chance(0.5) ? junk(random, unlootable_loaded)
                                                : json::array({{{"item", "ItMi_Gold_C"}, {"quantity", 0}},
                                                               {{"item", nullptr}, {"quantity", 1}}});
        break;
    case 5:
        break; // no container module
    case 6: {
        // More slots than a reader may walk, or exactly as many with the loot in the last.
        const bool beyond = random.chance(0.5);
        json slots = json::array();
        for (int i = 0; i < (beyond ? 65 : 64); ++i) {
            slots.push_back({{"entries", json::array()}});
        }
        // With 65 slots the loot sits at index 64, with 64 slots at index 63; every slot before it
        // is empty, so a reader that stops early finds nothing.
        slots.back()["entries"] = loot(random);
        object["slots"] = slots;
        break;
    }
    case 7:
        // More entries in one slot than a reader may walk, or exactly as many.
        object["slots"] =
            json::array({{{"entries", repeated("ItMi_Gold_C", random.chance(0.5) ? 257 : 256)}}});
        break;
    // The first slot is empty and the second holds the loot, so a reader must go on past an empty
    // slot.
    default:
        object["slots"] = json::array(
            {{{"type", 1}, {"entries", json::array()}}, {{"type", 2}, {"entries", loot(random)}}});
        break;
    }
}

CalmCast calm_cast(SeededRandom& random, int& next_id, bool unlootable_loaded) {
    CalmCast cast;
    // One object of each kind comes every time; only its details are left to chance.
    for (std::string_view kind : kObjectKinds) {
        cast.objects.push_back(new_object(random, next_id, unlootable_loaded, {{"kind", std::string(kind)}}));
    }
    // The count is drawn once, when the loop starts: one or two objects here, and two to four
    // characters in the loop below. With the fixed pieces, a cast has 8 or 9 objects and 3 to 5
    // characters besides the crowd.
    for (std::uint64_t n = 1 + random.below(2); n > 0; --n) {
        cast.objects.push_back(
            new_object(random, next_id, unlootable_loaded, {{"class", two_trait_class(random)}}));
    }
    for (std::uint64_t n = 2 + random.below(3); n > 0; --n) {
        cast.characters.push_back(new_character(random, next_id, unlootable_loaded));
    }
    // A corpse worth looting close by, where the game's sensor reaches it.
    cast.characters.push_back({{"id", "q" + std::to_string(next_id++)},
                               {"location", location(random, 100)},
                               {"state", "dead"},
                               {"inventory", loot(random)}});
    // Otherwise `crowd` stays empty, in about seven casts of ten.
    if (random.chance(0.3)) {
        cast.crowd = crowd(random, next_id, unlootable_loaded);
    }
    return cast;
}

} // namespace Lanternwick::Sim
