// The actors of a scene map as the picture shows them: the kind of each, the outline the game's table holds
// for it, and the facts that say why the mod left it.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/stage/scene.h"

#include <string>
#include <vector>

namespace Lanternwick::Sim::SceneMap {

enum class Kind { Chest, Furniture, Item, Pouch, LootBody, OreVein, Trigger, OtherObject, Character, Player };

enum class Mark { ModStencil1, ModStencil4, ModOther, Sensor, None };

struct KindRow {
    Kind kind;
    const char* words;
};

inline constexpr KindRow kKinds[] = {
    {Kind::Chest, "chest"},          {Kind::Furniture, "furniture"},      {Kind::Item, "world item"},
    {Kind::Pouch, "pouch"},          {Kind::LootBody, "loot body"},       {Kind::OreVein, "ore vein"},
    {Kind::Trigger, "ItAI trigger"}, {Kind::OtherObject, "other object"}, {Kind::Character, "character"},
    {Kind::Player, "player"},
};

struct MarkRow {
    Mark mark;
    const char* fill;
    const char* stroke;
    const char* words;
};

inline constexpr MarkRow kMarks[] = {
    {Mark::ModStencil1, "#2f9e44", "#1b5e20", "outlined by the mod, stencil 1"},
    {Mark::ModStencil4, "#f76707", "#a33b00", "outlined by the mod, stencil 4 (the forbidden outline)"},
    {Mark::ModOther, "#ae3ec9", "#5f1f70", "outlined by the mod, another stencil"},
    {Mark::Sensor, "#1c7ed6", "#0b4a85", "outlined by the game's own sensor"},
    {Mark::None, "#ffffff", "#868e96", "no outline"},
};

inline const MarkRow& row_of(Mark mark) {
    return kMarks[static_cast<std::size_t>(mark)];
}

inline const char* words_of(Kind kind) {
    return kKinds[static_cast<std::size_t>(kind)].words;
}

// One actor as the picture shows it.
struct Figure {
    std::string id;
    Kind kind = Kind::OtherObject;
    Vec3 location;
    Mark mark = Mark::None;
    bool removal_queued = false;
    bool destroyed = false;
    std::string why;                // what left it without the mod's outline, shortly; empty when none
    std::vector<std::string> facts; // everything the game holds that the mod looks at
};

// Every actor of the game and every one a destroy event took away; `range` is the mod's.
std::vector<Figure> figures_of(Game& game, const Scene& scene, double range);

} // namespace Lanternwick::Sim::SceneMap
