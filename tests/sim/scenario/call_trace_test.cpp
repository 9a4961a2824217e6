// The runner's traces: --trace and --trace=outline print the same outline trace, --trace=all adds every call
// the host passes into the game with the object it concerns and its result or fault, and --tick-stamps puts
// the tick before the mod's lines.
#include "sim/scenario/run/runner.h"
#include "tests/sim/scenario/sim_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace Lanternwick::Sim {
namespace {

using testing::HasSubstr;
using testing::Not;
using Testing::run_sim;
using Testing::ScratchFolder;
using Testing::SimRun;

// A chest, a forbidden world item and a dead character with two items, all near the player; GetViewTarget
// faults for a few ticks, and the chest is destroyed at tick 270 while the mod holds its outline.
constexpr const char* kScene = R"({
  "ticks": 300,
  "memory": "strict",
  "settings": [ "HighlightForbidden=true" ],
  "game": { "sensor_period": 10, "sensor_radius": 50 },
  "world": {
    "objects": [
      { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] },
      { "id": "coins", "kind": "item", "location": [0, 100, 0], "relation": "forbidden" }
    ],
    "characters": [
      { "id": "corpse", "state": "dead", "location": [-100, 0, 0], "inventory": [ "ItMw_Sword_C", "ItMi_Gold_C" ] }
    ]
  },
  "events": [
    { "tick": 220, "do": "fault", "function": "/Script/Engine.Controller:GetViewTarget", "kind": "access_violation" },
    { "tick": 225, "do": "stop_fault", "function": "/Script/Engine.Controller:GetViewTarget" },
    { "tick": 270, "do": "destroy", "id": "box" }
  ]
})";

// Addresses differ from run to run, and so does the worst tick's cost.
std::string without_addresses(const std::string& text) {
    return std::regex_replace(Testing::without_worst_tick(text), std::regex("0x[0-9A-F]+"), "0x?");
}

TEST(ScenarioCallTrace, OutlineTraceIsTheBareTraceAndShowsNoOtherCall) {
    ScratchFolder scratch;
    const std::string scene = scratch.write("scene.json", kScene).string();
    const std::string game = (scratch.path() / "game").string();
    const SimRun bare = run_sim(scratch, {"--trace", "--game-dir", game, scene});
    const SimRun outline = run_sim(scratch, {"--trace=outline", "--game-dir", game, scene});
    ASSERT_EQ(bare.exit_code, kRunPassed) << bare.err;
    EXPECT_THAT(bare.out, HasSubstr("[TRACE] tick 240: mod -> AddOutline box ("));
    EXPECT_EQ(without_addresses(outline.out), without_addresses(bare.out));
    EXPECT_THAT(outline.out, Not(HasSubstr("[CALL]")));
    EXPECT_THAT(outline.out, Not(HasSubstr("[tick ")));
}

TEST(ScenarioCallTrace, AllShowsEveryQueryWithItsObjectAndEveryFault) {
    ScratchFolder scratch;
    const SimRun run = run_sim(scratch, {"--trace=all", scratch.write("scene.json", kScene).string()});
    ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
    EXPECT_THAT(run.out, HasSubstr("[TRACE] tick 240: mod -> AddOutline box (")) << "the outline trace stays";
    const char* expected[] = {
        // ownership, with the object asked about
        "ProcessEvent GetOwnershipRelationOfItemInWorld on OwnershipSubsystem_",
        "(Identity=player's OwnershipIdentity 0x?, Object=coins 0x?) -> ReturnValue=16\n",
        "ProcessEvent GetOwnershipRelationOfInteractiveObjectInWorld on OwnershipSubsystem_",
        // liveness: the object, the slot its index names
        ": liveness of box 0x?: IndexToObject ",
        "weak handle made for box's OutlineMesh 0x? -> index ",
        "-> null (its slot is empty)\n", // the destroyed chest's handle
        // items and characters
        "ProcessEvent IsDead on corpse 0x? -> ReturnValue=true\n",
        "ProcessEvent GetInventory on corpse 0x? -> ReturnValue=corpse's Inventory 0x?\n",
        "ProcessEvent GetItems on corpse's Inventory 0x? -> ReturnValue=2 [ItMw_Sword_C_",
        "ProcessEvent GetItemType on ItMw_Sword_C_",
        "-> ReturnValue=\"Item.Weapon.Sword\"\n",
        "ProcessEvent FindActorsOfClassInRadius on NearbyActorsSubsystem_",
        "FMemory::Free 0x?\n",
        // the outline calls, a fault, and the game's own sensor call that runs the mod's hook
        "ProcessEvent AddOutline on OutlineSubsystem_",
        "(Target=coins's OutlineMesh 0x?, Stencil=4) -> done\n",
        "ProcessEvent GetViewTarget on ",
        " -> fault: access violation\n",
        "game call OnActorsInSensorUpdate on OutlineSubsystem_",
    };
    const std::string out = without_addresses(run.out);
    for (const char* text : expected) {
        EXPECT_THAT(out, HasSubstr(text));
    }
    EXPECT_THAT(out, HasSubstr("[CALL] tick 0: FindObject \"/Script/G1R.OutlineSubsystem:AddOutline\" -> "
                               "AddOutline 0x?\n"));
    EXPECT_THAT(out, HasSubstr("[SIM] options: ticks 300, trace all, "));
}

TEST(ScenarioCallTrace, AllShowsTheModsCallsInASensorUpdateOfAnEvent) {
    ScratchFolder scratch;
    const SimRun run = run_sim(scratch, {"--trace=all", scratch
                                                            .write("scene.json", R"({
      "ticks": 250,
      "settings": [ "HighlightForbidden=true" ],
      "world": { "objects": [ { "id": "coins", "kind": "item", "location": [0, 100, 0], "relation": "forbidden" } ] },
      "events": [ { "tick": 245, "do": "run_sensor" } ]
    })")
                                                            .string()});
    ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
    const std::string out = without_addresses(run.out);
    EXPECT_THAT(out, HasSubstr("[CALL] tick 245: game call OnActorsInSensorUpdate on OutlineSubsystem_"));
    EXPECT_THAT(out, HasSubstr("[CALL] tick 245: ProcessEvent AddOutline on OutlineSubsystem_"))
        << "the mod's hook re-colours the forbidden item inside the update";
}

TEST(ScenarioCallTrace, TickStampsGoBeforeTheModsLines) {
    ScratchFolder scratch;
    const SimRun run = run_sim(scratch, {"--tick-stamps", scratch.write("scene.json", kScene).string()});
    ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
    EXPECT_THAT(run.out, HasSubstr("[tick 0] [LWK] Loaded.\n"));
    const std::size_t fault = run.out.find("] [LWK] guarded game call faulted");
    ASSERT_NE(fault, std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', fault) + 1, 8), "[tick 22")
        << "GetViewTarget faults from 220 to 224";
    EXPECT_THAT(run.out, Not(HasSubstr("[CALL]")));
    EXPECT_THAT(run.out, Not(HasSubstr("\n[LWK]"))) << "every line of the mod carries its tick";
}

TEST(ScenarioCallTrace, UnknownTraceIsRefused) {
    ScratchFolder scratch;
    const SimRun run = run_sim(scratch, {"--trace=calls", scratch.write("scene.json", kScene).string()});
    EXPECT_EQ(run.exit_code, kRunSetupError);
    EXPECT_THAT(run.err, HasSubstr("--trace=calls: the trace is --trace=outline (also plain --trace) or "
                                   "--trace=all"));
    EXPECT_FALSE(run.says("[LWK] Loaded."));
}

} // namespace
} // namespace Lanternwick::Sim
