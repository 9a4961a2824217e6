// What a calm stretch of a random world brings near the player, so that every rule of the outlines meets a
// case it decides: objects of every kind with every ownership relation, contents that count, that are empty,
// that hold only trophies or only junk, or that cannot be read at all (no container, more slots or entries
// than a reader may walk, and both bounds exactly), classes with two traits, dead, defeated and living
// characters, and now and then a crowd of more dead characters than one pass may ask about.
#pragma once

#include "sim/scenario/format/seeded_random.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Lanternwick::Sim {

struct CalmCast {
    std::vector<nlohmann::json> objects;
    std::vector<nlohmann::json> characters;
    // A group of dead characters close together, larger than one pass's queries reach.
    std::optional<nlohmann::json> crowd;
};

// `next_id` numbers the new ids; `unlootable_loaded` says whether the unlootable item classes exist from the
// start (a world with late classes has them only later).
CalmCast calm_cast(SeededRandom& random, int& next_id, bool unlootable_loaded);

// The interactive classes with two traits every random world declares: a loot body named as a mining spot, an
// ItAI trigger named as a loot body, a pouch named as a loot body, and a pouch with the world-item property
// (an item too where the game's pouches are world items).
nlohmann::json two_trait_classes();
std::string two_trait_class(SeededRandom& random);

// Contents for a container: loot, nothing, only trophies, only junk, entries that do not count, or contents
// no reader may walk. Null: no container at all. Given as the object's "contents" or "slots".
void add_random_contents(SeededRandom& random, nlohmann::json& object, bool unlootable_loaded);

} // namespace Lanternwick::Sim
