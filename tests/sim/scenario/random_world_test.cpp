// Random worlds: every world is a scenario the parser takes, and a few seeds together bring each case the
// outline rules tell apart, so that a change to the generator cannot quietly stop making one of them.
#include "sim/scenario/format/random_world.h"
#include "sim/scenario/format/scenario.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Lanternwick::Sim {
namespace {

using nlohmann::json;

// Scenario texts are generated for seeds 1 to kSeeds and checked in two ways. One test hands each
// text to parse_scenario and expects no exception. The other reads the same texts as plain JSON,
// walks them recursively to gather actors, settings lines and game sections into one Seen, and
// then asks whether each listed case turns up at least once. The seeds are pooled, so a case may
// come from any single one of them.
constexpr std::uint64_t kSeeds = 12;
// Both tests use the same seeds and length, so the cases counted in one come from the very texts
// that the other puts through the parser.
constexpr std::uint64_t kTicks = 20000;

// Everything the worlds of a few seeds hold: the objects and characters of the scene and of every event, the
// lines of every settings file, and the game sections.
struct Seen {
    // These are copies of the JSON nodes, as each parsed document is a temporary that is gone once
    // its collect call returns.
    std::vector<json> actors;
    std::vector<std::string> settings_lines;
    std::vector<json> games;
};

// Takes only settings written as an array of lines. A null or a single string adds nothing, and an
// array element that is not a string would make get throw.
void collect_lines(const json& text, Seen& seen) {
    if (text.is_array()) {
        for (const json& line : text) {
            seen.settings_lines.push_back(line.get<std::string>());
        }
    }
}

// Walks the whole document depth first. A node recorded as an actor is still descended into, and
// numbers, strings and nulls end the recursion.
void collect(const json& node, Seen& seen) {
    if (node.is_array()) {
        for (const json& child : node) {
            collect(child, seen);
        }
        return;
    }
    if (!node.is_object()) {
        return;
    }
    // An id next to "do" only names an event's target, as in a destroy event. The actor that a
    // spawn event brings is a child object with an id and no "do", so the recursion reaches and
    // records it.
    if (node.contains("id") && !node.contains("do")) {
        seen.actors.push_back(node);
    }
    if (node.value("do", "") == "write_settings") {
        // The node is const, so operator[] cannot add a missing key: a write_settings event must
        // have "text".
        collect_lines(node["text"], seen);
    }
    for (const auto& [key, child] : node.items()) {
        // Settings and game sections are taken at any depth, which includes the worlds that events
        // bring. They are not searched further, so nothing inside a game section can count as an
        // actor.
        if (key == "settings") {
            collect_lines(child, seen);
        } else if (key == "game") {
            seen.games.push_back(child);
        } else {
            collect(child, seen);
        }
    }
}

// Each test sees one actor at a time, so the conditions joined in a lambda must all hold for the
// same actor.
bool any_actor(const Seen& seen, const std::function<bool(const json&)>& test) {
    for (const json& actor : seen.actors) {
        if (test(actor)) {
            return true;
        }
    }
    return false;
}

// True if each entry is one of the items; not all of the items need to appear. An empty list is
// refused, since otherwise a corpse carrying nothing would pass as one with only junk. A missing
// inventory comes in as a null and fails the array check.
bool holds_only(const json& list, const std::vector<std::string>& items) {
    if (!list.is_array() || list.empty()) {
        return false;
    }
    for (const json& entry : list) {
        if (!entry.is_string() ||
            std::find(items.begin(), items.end(), entry.get<std::string>()) == items.end()) {
            return false;
        }
    }
    return true;
}

// Compares the whole value, not single bits, so 0x30 does not count as 0x10 or 0x20. The number
// check comes first because a relation may also be a word such as "forbidden", for which get<int>
// would throw.
bool relation_is(const json& actor, int relation) {
    return actor.contains("relation") && actor["relation"].is_number() &&
           actor["relation"].get<int>() == relation;
}

// Looks for more than 64 slots, or more than 256 entries in one slot; exactly 64 or 256 is still
// within bounds. Only "slots" is examined, so an actor with the "contents" shorthand does not
// count.
bool slot_beyond_bounds(const json& actor) {
    if (!actor.contains("slots")) {
        return false;
    }
    if (actor["slots"].size() > 64) {
        return true;
    }
    for (const json& slot : actor["slots"]) {
        if (slot["entries"].size() > 256) {
            return true;
        }
    }
    return false;
}

TEST(RandomWorld, EverySeedParses) {
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        EXPECT_NO_THROW(parse_scenario(random_world_scenario(seed, kTicks))) << "seed " << seed;
    }
}

TEST(RandomWorld, FewSeedsBringEveryCaseTheRulesTellApart) {
    Seen seen;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        // json::parse refuses comments by default, so the generator has to write plain JSON
        // although the scenario format itself allows them.
        collect(json::parse(random_world_scenario(seed, kTicks)), seen);
    }
    const std::vector<std::string> junk{"Wpn_Claw_C", "MeleeWeaponBase_Creature", "HumanFists"};
    // Each row pairs a name for the failure message with a search over everything collected. The
    // value 0xCF is 0xFF without 0x30, that is, each of the low eight bits except the two
    // forbidding ones. The crowd row reads "count" on one entry, so many separate corpses do not
    // satisfy it.
    const struct {
        const char* name;
        std::function<bool(const Seen&)> found;
    } cases[] = {
        {"relation 0x10 alone",
         [](const Seen& s) { return any_actor(s, [](const json& a) { return relation_is(a, 0x10); }); }},
        {"relation 0x20 alone",
         [](const Seen& s) { return any_actor(s, [](const json& a) { return relation_is(a, 0x20); }); }},
        {"relation 0x30",
         [](const Seen& s) { return any_actor(s, [](const json& a) { return relation_is(a, 0x30); }); }},
        {"a relation of bits that forbid nothing",
         [](const Seen& s) { return any_actor(s, [](const json& a) { return relation_is(a, 0xCF); }); }},
        {"a loot body without a container",
         [](const Seen& s) {
             return any_actor(s, [](const json& a) {
                 return a.value("kind", "") == "loot_body" && !a.contains("contents") && !a.contains("slots");
             });
         }},
        {"contents beyond the bounds of a reader",
         [](const Seen& s) { return any_actor(s, slot_beyond_bounds); }},
        {"a corpse with only trophies",
         [](const Seen& s) {
             return any_actor(s, [](const json& a) {
                 return a.value("state", "") == "dead" &&
                        holds_only(a.value("inventory", json()), {"ItAt_WolfFur_C"});
             });
         }},
        {"a corpse with only junk",
         [&junk](const Seen& s) {
             return any_actor(s, [&junk](const json& a) {
                 return a.value("state", "") == "dead" && holds_only(a.value("inventory", json()), junk);
             });
         }},
        {"a crowd of more than 32 dead characters",
         [](const Seen& s) {
             return any_actor(
                 s, [](const json& a) { return a.value("state", "") == "dead" && a.value("count", 0) > 32; });
         }},
        {"a loot body named as a mining spot",
         [](const Seen& s) {
             return any_actor(
                 s, [](const json& a) { return a.value("class", "") == "BP_LootBody_miningspot_C"; });
         }},
        {"an ItAI loot body",
         [](const Seen& s) {
             return any_actor(s, [](const json& a) { return a.value("class", "") == "BP_ItAI_LootBody_C"; });
         }},
        {"a pouch named as a loot body",
         [](const Seen& s) {
             return any_actor(s, [](const json& a) { return a.value("class", "") == "BP_Pouch_LootBody_C"; });
         }},
        {"a pouch that is a world item",
         [](const Seen& s) {
             // The flag stands in a game section and the class on an actor, so both are looked up
             // separately across the pooled seeds.
             bool item_pouches = false;
             for (const json& game : s.games) {
                 item_pouches = item_pouches || game.value("pouch_is_item_visual", false);
             }
             return item_pouches && any_actor(s, [](const json& a) {
                        return a.value("class", "") == "BP_Pouch_WorldItem_C";
                    });
         }},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on, so one run lists all the cases that are absent.
        EXPECT_TRUE(c.found(seen)) << c.name << " in none of seeds 1 to " << kSeeds;
    }
    // The equals sign belongs to the ending: "=2" matches a value of 2 but not one of 12. The
    // comparison respects case, so "=TRUE" is not met by a line ending in "=true".
    for (const char* word : {"=TRUE", "=Yes", "=no", "=2", "=-1", "=on", "=0.0"}) {
        const bool found = std::any_of(seen.settings_lines.begin(), seen.settings_lines.end(),
                                       [&](const std::string& line) { return line.ends_with(word); });
        EXPECT_TRUE(found) << "no settings line ends with \"" << word << "\"";
    }
    EXPECT_TRUE(std::any_of(
        seen.settings_lines.begin(), seen.settings_lines.end(),
        [](const std::string& line) { return line.starts_with("Range=") && line.ends_with("m"); }))
        << "no Range with a unit behind its number";
}

} // namespace
} // namespace Lanternwick::Sim
