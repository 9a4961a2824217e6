/*
 * Builds the default scenario's JSON on first use by placing the example settings between two
 * fixed pieces of text. The settings text is cut into lines, each line becomes a JSON string, and
 * the resulting array is the scene's "settings" member. The finished text is kept for the rest of
 * the run and handed out as a view, so later calls do no work. A change to the example settings
 * therefore reaches the scene by itself, but the expectations below still have to agree with it.
 */
#include "sim/scenario/format/default_scene.h"

#include "settings/settings_docs.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Lanternwick::Sim {

namespace {

// The settings file as the scene's array of lines, one a line.
std::string settings_lines() {
    // Held in a local string because the loop below searches and slices it by position.
    const std::string text = example_settings_text();
    std::string lines = "  \"settings\": [\n";
    // Precondition: every line, the last one included, ends in a newline. Then end + 1 is either
    // the start of the next line or text.size(), which ends the loop. For "a\n\nb\n" start runs 0,
    // 2, 3, 5 and the elements are "a", "" and "b": blank lines are kept, and the final newline
    // adds no extra element.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // The separator goes before an element, so the last one has no trailing comma, which JSON
        // forbids; start is 0 just for the first line. dump() adds the quotes and escapes quotes
        // and backslashes within the line; it throws if the line is not valid UTF-8.
        lines += (start == 0 ? "    " : ",\n    ") + nlohmann::json(text.substr(start, end - start)).dump();
        start = end + 1;
    }
    // The comma after the bracket is right because "world" follows in the second literal.
    return lines + "\n  ],\n";
}

} // namespace

std::string_view default_scene_text() {
    // Static because the function returns a view: a plain local would be gone before the caller
    // read it. C++ runs this initialisation once, even with several threads calling. The first
    // literal ends after the comma of "game" and the second starts at "world", so the settings
    // member fits between them without further punctuation.
    static const std::string text = R"scene({
  "description": "Every kind of object around the player, a dialogue, F1 off and on, F10 near the end.",
  "ticks": 1200,
  "game": { "sensor_period": 10, "sensor_radius": 120 },
)scene" + settings_lines() + R"scene(  "world": {
    "player": { "location": [0, 0, 0] },
    "character_classes": [ { "name": "BP_Wolf_C", "super": "GothicCharacter" } ],
    "item_classes": [ { "path": "/Script/G1R.ItMi_IronOre_C", "type": "Item.Misc.Ore" } ],
    "objects": [
      { "id": "chest_full", "kind": "chest", "name": "Chest_Full", "location": [200, 0, 0],
        "contents": [ { "item": "ItMi_Gold_C", "quantity": 25 }, "ItFo_Apple_C" ] },
      { "id": "chest_emptied", "kind": "chest", "name": "Chest_EmptiedAt780", "location": [200, -300, 0],
        "contents": [ "ItFo_Apple_C" ] },
      { "id": "chest_empty", "kind": "chest", "name": "Chest_Empty", "location": [-200, 50, 0], "contents": [] },
      { "id": "bench", "kind": "furniture", "name": "Bench", "location": [100, 250, 0] },
      { "id": "pouch", "kind": "pouch", "name": "Pouch", "location": [-100, -250, 0] },
      { "id": "sword", "class": "BP_WorldItem_Sword_C", "name": "WorldItem_Sword", "location": [300, 100, 0] },
      { "id": "stolen_gold", "kind": "item", "name": "WorldItem_OwnedGold", "location": [300, -150, 0],
        "relation": "forbidden" },
      { "id": "wolf_body", "kind": "loot_body", "name": "LootBody_Wolf", "location": [-300, 200, 0],
        "contents": [ "ItAt_WolfFur_C" ] },
      { "id": "looted_body", "kind": "loot_body", "name": "LootBody_Looted", "location": [-350, -100, 0],
        "contents": [] },
      { "id": "iron_vein", "kind": "ore_vein", "name": "MiningSpot_Iron", "location": [0, 400, 0],
        "contents": [ { "item": "ItMi_IronOre_C", "quantity": 6 } ] },
      { "id": "gold_vein", "class": "BP_miningspot_gold_C", "name": "MiningSpot_Exhausted",
        "location": [0, -400, 0], "contents": [] },
      { "id": "ai_trigger", "kind": "itai", "name": "ItAI_Trigger", "location": [150, -100, 0] },
      { "id": "far_chest", "kind": "chest", "name": "Chest_FarAway", "location": [1500, 0, 0],
        "contents": [ "ItMi_Gold_C" ] }
    ],
    "characters": [
      { "id": "bandit", "name": "Bandit_Dead", "state": "dead", "location": [250, 250, 0],
        "inventory": [ "ItMw_Sword_C", "ItMi_Gold_C" ] },
      { "id": "wolf", "class": "BP_Wolf_C", "name": "Wolf_Dead", "state": "dead", "location": [-250, -250, 0],
        "inventory": [ "Wpn_Claw_C", "MeleeWeaponBase_Creature" ] },
      { "id": "guard", "name": "Guard_Defeated", "state": "defeated", "location": [-50, 300, 0],
        "inventory": [ "ItRw_Bow_C" ] },
      { "id": "villager", "name": "Villager", "state": "alive", "location": [-150, 150, 0],
        "inventory": [ "ItFo_Apple_C" ] }
    ]
  },
  "events": [
    { "tick": 300, "do": "view_target", "id": "villager" },
    { "tick": 420, "do": "view_target", "id": "player" },
    { "tick": 540, "do": "press", "key": "F1" },
    { "tick": 660, "do": "press", "key": "F1" },
    { "tick": 780, "do": "empty", "id": "chest_emptied" },
    { "tick": 900, "do": "move", "id": "player", "location": [1200, 0, 0] },
    { "tick": 1020, "do": "move", "id": "player", "location": [0, 0, 0] },
    { "tick": 1150, "do": "press", "key": "F10" }
  ],
  "expect": [
    { "tick": 290,
      "outlined": { "chest_full": 1, "chest_emptied": 1, "pouch": 4, "sword": 1, "stolen_gold": 4,
                    "wolf_body": 1, "iron_vein": 1, "bandit": 1, "guard": 1 },
      "not_outlined": [ "chest_empty", "bench", "looted_body", "gold_vein", "ai_trigger", "far_chest", "wolf",
                        "villager" ] },
    { "tick": 300, "not_outlined": [ "chest_full", "pouch", "stolen_gold", "iron_vein", "bandit" ] },
    { "tick": 480, "outlined": { "chest_full": 1, "pouch": 4, "stolen_gold": 4, "bandit": 1 } },
    { "tick": 540, "not_outlined": [ "chest_full", "pouch", "stolen_gold", "bandit" ] },
    { "tick": 720, "outlined": { "chest_full": 1, "chest_emptied": 1, "stolen_gold": 4 } },
    { "tick": 1000, "outlined": { "far_chest": 1 }, "not_outlined": [ "chest_full", "chest_emptied" ] },
    { "tick": 1200, "outlined": { "chest_full": 1, "stolen_gold": 4, "bandit": 1 },
      "not_outlined": [ "chest_emptied", "far_chest", "wolf", "looted_body" ] }
  ]
}
)scene";
    return text;
}

} // namespace Lanternwick::Sim
