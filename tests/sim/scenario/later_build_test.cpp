// Game builds later than the one the mod serves: a moved field, a widened, retyped or added parameter. The
// mod must hand the game no object and no block it does not expect (the game records any as a contract
// violation), name each difference in one line, and keep working where the difference does not reach. The
// rules oracle reads the same build from the game's truth, so the run passes whole.
#include "sim/scenario/run/runner.h"
#include "tests/sim/scenario/sim_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lanternwick::Sim {
namespace {

using testing::HasSubstr;
using testing::Not;
using Testing::run_sim;
using Testing::ScratchFolder;
using Testing::SimRun;

// A full chest, a forbidden chest and a dead character with loot, all near the player; the build's changes
// and what must still be outlined go in by text.
std::string scene(const std::string& game, const std::string& expect) {
    return R"({ "ticks": 400, "settings": [ "HighlightForbidden=true" ], "game": )" + game + R"(,
  "world": {
    "objects": [ { "id": "chest", "kind": "chest", "location": [250, 0, 0], "contents": [ "ItMi_Gold_C" ] },
                 { "id": "owned", "kind": "chest", "location": [-250, 0, 0], "contents": [ "ItMi_Gold_C" ],
                   "relation": "forbidden" } ],
    "characters": [ { "id": "corpse", "state": "dead", "location": [200, 0, 0], "inventory": ["ItMi_Gold_C"] } ]
  },
  "events": [ { "tick": 300, "do": "press", "key": "F10" } ],
  "expect": [ { "tick": 390, )" +
           expect + R"( } ] })";
}

struct LaterBuild {
    const char* name;
    std::string game;
    std::string expect;
    std::vector<std::string> lines; // each once in the log
    std::string report_line = {};   // once for each of the two chests, in the F10 report
};

TEST(LaterGameBuild, NothingUnexpectedReachesTheGameAndEachDifferenceIsNamed) {
    const LaterBuild builds[] = {
        {"outline target moved",
         R"({ "interactive_target_offset": 776 })",
         R"("outlined": { "corpse": 1 }, "not_outlined": [ "chest", "owned" ])",
         {"[LWK] Offset check: the outline target at offset 768 of BP_Chest_C is a DataModuleOwnerComponent "
          "(\"DataModules\"), not a PrimitiveComponent"},
         " | BP_Chest_C | skipped: offset 768 holds DataModules (DataModuleOwnerComponent)\n"},
        {"AddOutline's stencil widened",
         R"({ "parameter_changes": [ { "function": "/Script/G1R.OutlineSubsystem:AddOutline",
              "parameter": "Stencil", "kind": "IntProperty", "size": 4, "offset": 12 },
            { "function": "/Script/G1R.OutlineSubsystem:AddOutline", "parameter": "Priority", "offset": 16 } ] })",
         R"("not_outlined": [ "chest", "owned", "corpse" ])",
         {"[LWK] Symbols checked: addOutline (/Script/G1R.OutlineSubsystem:AddOutline) does not fit: "
          "parameter "
          "stencil: expected ByteProperty of 1 byte at offset 8, found none there\n",
          "[LWK] Symbols checked: 19 game functions against the game's reflection, 1 left out\n",
          "[LWK] WARNING: core symbols missing"}},
        {"an ownership function's identity of another class",
         R"({ "parameter_changes": [ { "function":
              "/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
              "parameter": "Identity", "class": "/Script/G1R.InventoryComponent" } ] })",
         R"("outlined": { "chest": 1, "owned": 1, "corpse": 1 })",
         {"does not fit: parameter identity: expected an object of class OwnershipIdentityComponent, found "
          "InventoryComponent\n"}},
        {"a parameter added before the ones the mod fills",
         R"({ "parameter_changes": [ { "function": "/Script/G1R.GothicCharacter:IsDead", "parameter": "Reason",
              "kind": "ByteProperty", "size": 1, "offset": 0 },
            { "function": "/Script/G1R.GothicCharacter:IsDead", "parameter": "ReturnValue", "offset": 1 } ] })",
         R"("outlined": { "chest": 1, "owned": 4 }, "not_outlined": [ "corpse" ])",
         {"[LWK] Symbols checked: isDead (/Script/G1R.GothicCharacter:IsDead) does not fit: parameter flag: "
          "expected BoolProperty of 1 byte at offset 0, found ByteProperty \"Reason\" of 1 byte at offset "
          "0\n"}},
        {"a character's outline target moved where the game keeps nothing",
         R"({ "character_target_offset": 2488 })",
         R"("outlined": { "chest": 1, "owned": 4 }, "not_outlined": [ "corpse" ])",
         {"[LWK] Offset check: the outline target at offset 2480 of BP_Npc_C holds no object, where a "
          "PrimitiveComponent must be"}},
        {"the player's identity moved",
         R"({ "identity_offset": 2376 })",
         R"("outlined": { "chest": 1, "owned": 1, "corpse": 1 })",
         {"[LWK] Offset check: the ownership identity at offset 2360 of PlayerCharacterBP_C is a "
          "SkeletalMeshComponent"}},
    };
    for (const LaterBuild& build : builds) {
        for (const char* memory : {"packed", "strict"}) {
            ScratchFolder scratch;
            const SimRun run =
                run_sim(scratch, {"--memory", memory,
                                  scratch.write("scene.json", scene(build.game, build.expect)).string()});
            EXPECT_EQ(run.exit_code, 0)
                << build.name << " in " << memory << " memory: exit " << run.exit_code << "\n"
                << run.err;
            EXPECT_THAT(run.err, Not(HasSubstr("violation"))) << build.name;
            if (!build.report_line.empty()) {
                EXPECT_EQ(run.count(build.report_line), 2u) << build.name << "\n" << run.out;
            }
            for (const std::string& line : build.lines) {
                EXPECT_EQ(run.count(line), 1u) << build.name << ": " << line << "\n" << run.out;
            }
        }
    }
}

// The build the mod serves: every function fits, nothing is left out, and the one summary line says so.
TEST(LaterGameBuild, TheServedBuildFitsWhole) {
    ScratchFolder scratch;
    const SimRun run = run_sim(
        scratch,
        {scratch.write("scene.json", scene("{}", R"("outlined": { "chest": 1, "owned": 4, "corpse": 1 })"))
             .string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(
        run.count("[LWK] Symbols checked: 19 game functions against the game's reflection, 0 left out\n"),
        1u);
    EXPECT_THAT(run.out, Not(HasSubstr("does not fit")));
    EXPECT_THAT(run.out, Not(HasSubstr("Offset check")));
}

} // namespace
} // namespace Lanternwick::Sim
