/*
 * Hands out the default scenario as one JSON text fixed at compile time: a settings file, a world,
 * timed events and the outlines expected at given ticks. The sections depend on each other. Events
 * and expectations refer to world entries by "id", the F1 presses match the ToggleKey setting, and
 * Range together with the locations decides what is within reach. Ticks matter too: the
 * expectation at 290 describes the scene before the first event at 300. A change to one section
 * has to be followed through the others.
 */
#include "sim/scenario/default_scene.h"

namespace Lanternwick::Sim {

// The scene tests distance and time. With Range=500 and the player at the origin, far_chest at
// x=1500 is out of reach. The move to x=1200 at tick 900 brings it within 300 units and leaves
// chest_full, at x=200, 1000 units behind, which is what tick 1000 expects; the move at 1020
// undoes this before tick 1200. F1 is pressed at 540 and again at 660, so highlighting ends as
// HighlightEnabled=true started it. chest_emptied loses its apple at 780, so it is outlined at 720
// but not at 1200.
std::string_view default_scene_text() {
    // The delimiter is needed because settings lines end in )" as in (default F1)", which would
    // close a plain raw string early. The backslashes around Key=value belong to the JSON, whose
    // parser turns them into quotes. Anything typed inside the literal becomes scene text, so no
    // C++ comment can go there. The literal has static storage, so the view stays valid for the
    // whole run. The expectations at 300 and 540 share their tick with an event and so ask for its
    // effect in that same tick. The name Chest_EmptiedAt780 repeats the tick of its event.
    return R"scene({
  "description": "Every kind of object around the player, a dialogue, F1 off and on, F10 near the end.",
  "ticks": 1200,
  "game": { "sensor_period": 10, "sensor_radius": 120 },
  "settings": [
    "# Lanternwick settings. The mod reads this file when the game starts and again whenever it changes.",
    "# One \"Key=value\" a line; everything after # is a comment. true/false, yes/no or numbers (0 is false).",
    "",
    "ToggleKey=F1                   # key that switches highlighting on and off: F1 to F24, A to Z, 0 to 9, HOME, END, INSERT, DELETE, PAGEUP, ...; an unknown name means no hotkey (default F1)",
    "Range=500                      # radius around the player, in world units, within which objects are outlined (default 500)",
    "# StartEnabled=true            # remove the leading # to force the state at every game start; as it is, highlighting starts as HighlightEnabled says, so the hotkey state lasts (no default)",
    "# HighlightEnabled: master switch; the hotkey flips it and rewrites the line below with the new state (default true)",
    "HighlightEnabled=true",
    "FilterEmptyLoot=true           # leave out chests, bodies and ore veins that hold nothing worth taking (default true)",
    "HighlightItems=true            # outline loose items lying in the world (default true)",
    "HighlightContainers=true       # outline chests and other containers (default true)",
    "HighlightCorpses=true          # outline lootable bodies and dead characters (default true)",
    "HighlightPouches=true          # outline pouches (default true)",
    "HighlightOreVeins=true         # outline ore veins (default true)",
    "HighlightFurniture=true        # false removes the game's own outline from furniture you may use (default true)",
    "HighlightForbidden=true        # give objects you may not take the forbidden outline and colour (default false)",
    "HighlightDefeated=true         # also outline characters that are defeated but not dead (default true)",
    "HighlightTrophies=true         # count trophies (hides, teeth, claws) as loot (default true)",
    "ApplyStencilColors=false       # write the two colours below into the game's outline material (default false)",
    "ColourDefaultR=1.0             # colour of ordinary outlines, red from 0 to 1 (default 1.0)",
    "ColourDefaultG=1.0             # colour of ordinary outlines, green (default 1.0)",
    "ColourDefaultB=1.0             # colour of ordinary outlines, blue (default 1.0)",
    "ColourForbiddenR=1.0           # colour of forbidden outlines, red (default 1.0)",
    "ColourForbiddenG=0.5           # colour of forbidden outlines, green (default 0.5)",
    "ColourForbiddenB=0.0           # colour of forbidden outlines, blue (default 0.0)",
    "OutlineClosestAlpha=1.0        # outline opacity close to the camera; without this line the game's own value stays (no default)",
    "OutlineFarthestAlpha=0.75      # outline opacity far from the camera (no default)",
    "OutlineClosestThickness=3.0    # outline thickness close to the camera (no default)",
    "OutlineFarthestThickness=1.0   # outline thickness far from the camera (no default)",
    "OutlineClosestDistance=100     # distance at which the closest values apply, in world units (no default)",
    "OutlineFarthestDistance=2000   # distance at which the farthest values apply, in world units (no default)"
  ],
  "world": {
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
}

} // namespace Lanternwick::Sim
