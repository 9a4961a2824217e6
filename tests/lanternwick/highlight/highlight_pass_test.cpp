// The highlight pass: which objects carry an outline, with which stencil, and that only differences
// reach the game.
#include "tests/support/highlight_world.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Sim::LifeState;
using Sim::OutlineCall;
using Testing::HighlightWorld;
using Testing::kFarAway;

// One of the two relation bits that make an object forbidden to the player.
constexpr std::uint8_t kForbiddenRelation = 0x10;

// The calls as (add, stencil) pairs, for readable failures.
std::vector<std::pair<bool, int>> summary(const std::vector<OutlineCall>& calls) {
    // Drops the target, so a test that cares which object was outlined must filter with calls_for
    // or check the target itself. A removal appears as {false, 0}.
    std::vector<std::pair<bool, int>> out;
    for (const OutlineCall& call : calls) {
        out.emplace_back(call.add, call.stencil);
    }
    return out;
}
using Changes = std::vector<std::pair<bool, int>>;

TEST(HighlightPass, UnchangedOutlineCausesNoCall) {
    HighlightWorld w;
    UObject* chest = w.spawn_interactive(L"BP_Chest_C", 2);

    w.pass();
    // Stencil 1 is the ordinary outline. One pass is enough here because ownership colouring is
    // not switched on.
    EXPECT_EQ(summary(w.calls_for(w.target_of(chest))), (Changes{{true, 1}}));
    w.forget_calls();
    w.pass();
    w.pass();
    EXPECT_TRUE(w.calls().empty());
}

TEST(HighlightPass, StencilChangeIsOneAddWithoutRemoval) {
    HighlightWorld w;
    w.m().settings.get<SettingId::HighlightForbidden>() = true;
    UObject* chest = w.spawn_interactive(L"BP_Chest_C", 2);
    // Two passes, since with ownership colouring on a chest is not outlined the first time it is
    // found.
    w.pass();
    w.pass();
    ASSERT_EQ(summary(w.calls_for(w.target_of(chest))), (Changes{{true, 1}}));

    w.forget_calls();
    w.game.set_relation(chest, kForbiddenRelation);
    w.m().driver.tick_count += 120; // the cached ownership answer has aged out
    w.pass();
    // The new stencil is sent as an add over the existing outline. A removal in between would
    // appear as an extra {false, 0}.
    EXPECT_EQ(summary(w.calls()), (Changes{{true, 4}}));
}

// With ownership colouring on, most kinds wait for a second search before they are outlined.
TEST(HighlightPass, ForbiddenColouringHoldsBackNewObjectsOnePass) {
    // Loot bodies, world items and chests are held back. Pouches and ore veins are outlined at
    // once.
    const struct {
        const wchar_t* class_name;
        std::int32_t items;
        bool delayed;
    } cases[] = {
        {L"BP_LootBody_Wolf_C", 1, true}, {L"BP_WorldItem_C", -1, true},       {L"BP_Chest_C", 1, true},
        {L"PouchActor", -1, false},       {L"BP_MiningSpot_Iron_C", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        HighlightWorld w;
        w.m().settings.get<SettingId::HighlightForbidden>() = true;
        w.spawn_interactive(c.class_name, c.items);
        w.pass();
        EXPECT_EQ(w.adds(), c.delayed ? 0u : 1u);
        w.pass();
        // adds() keeps the total of both passes. For the kinds outlined at once it must stay 1, so
        // the second pass may not repeat the call.
        EXPECT_EQ(w.adds(), 1u);
    }
}

TEST(HighlightPass, ObjectReturnedByOneSearchAtATimeIsNeverOutlined) {
    HighlightWorld w;
    w.m().settings.get<SettingId::HighlightForbidden>() = true;
    UObject* chest = w.spawn_interactive(L"BP_Chest_C", 1);
    for (int i = 0; i < 4; ++i) {
        // The chest is near in passes 0 and 2 and far away in passes 1 and 3, so it is never found
        // twice in a row.
        w.game.move(chest, i % 2 == 0 ? Sim::Vec3{} : kFarAway);
        w.pass();
    }
    EXPECT_TRUE(w.calls().empty());
    w.game.move(chest, {});
    // The earlier sightings do not add up: being found again after a gap counts as a first
    // sighting. Only the next pass, the second in a row, outlines it.
    w.pass();
    EXPECT_TRUE(w.calls().empty());
    w.pass();
    EXPECT_EQ(summary(w.calls()), (Changes{{true, 1}}));
}

TEST(HighlightPass, StencilsByKind) {
    // Stencil 4 needs both the setting and a kind it applies to. Ore veins and dead characters
    // keep stencil 1 even with the setting on and a forbidding relation.
    const struct {
        bool forbidden_colouring;
        const wchar_t* class_name; // null: a dead character
        int stencil;
    } cases[] = {
        {true, L"PouchActor", 4},  {false, L"PouchActor", 1},          {true, L"BP_Chest_C", 4},
        {false, L"BP_Chest_C", 1}, {true, L"BP_MiningSpot_Iron_C", 1}, {true, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name != nullptr ? c.class_name : L"dead character");
        HighlightWorld w;
        w.m().settings.get<SettingId::HighlightForbidden>() = c.forbidden_colouring;
        UObject* object =
            c.class_name != nullptr ? w.spawn_interactive(c.class_name, 1) : w.spawn_dead_character();
        w.game.set_relation(object, kForbiddenRelation); // everything is forbidden to the player
        // The chest needs the second pass when colouring is on. For the other rows it must cause
        // no further call, since exactly one is expected.
        w.pass();
        w.pass();
        EXPECT_EQ(summary(w.calls_for(w.target_of(object))), (Changes{{true, c.stencil}}));
    }
}

TEST(HighlightPass, EmptyAndUnknownContents) {
    // A count of 0 follows the filter for all three kinds. An unknown count depends on the kind: a
    // loot body is outlined even with the filter on, an ore vein is not, and a chest is left out
    // even with the filter off, because without a container module it is furniture.
    const struct {
        const wchar_t* class_name;
        std::int32_t items; // -1: no container module, so the count is unknown
        bool filter_empty;
        bool outlined;
    } cases[] = {
        {L"BP_LootBody_Wolf_C", -1, true, true},   {L"BP_LootBody_Wolf_C", 0, true, false},
        {L"BP_LootBody_Wolf_C", 0, false, true},   {L"BP_MiningSpot_Iron_C", -1, true, false},
        {L"BP_MiningSpot_Iron_C", 0, true, false}, {L"BP_MiningSpot_Iron_C", 0, false, true},
        {L"BP_Chest_C", 0, true, false},           {L"BP_Chest_C", 0, false, true},
        {L"BP_Chest_C", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.class_name << " items=" << c.items << " filter=" << c.filter_empty);
        HighlightWorld w;
        w.m().settings.get<SettingId::FilterEmptyLoot>() = c.filter_empty;
        w.spawn_interactive(c.class_name, c.items);
        w.pass();
        EXPECT_EQ(w.adds(), c.outlined ? 1u : 0u);
    }
}

TEST(HighlightPass, HiddenOreVeinsAndFurnitureAreNotedForTheSensor) {
    HighlightWorld w;
    w.m().settings.get<SettingId::HighlightFurniture>() = false;
    UObject* empty_vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 0);
    // The lower-case name still makes it an ore vein, as the mining spot word is matched without
    // regard to case.
    UObject* vein = w.spawn_interactive(L"BP_miningspot_gold_C", 2);
    UObject* bench = w.spawn_interactive(L"BP_Bench_C", -1);
    UObject* owned_bench = w.spawn_interactive(L"BP_Bench_C", -1);
    // A forbidden bench must not be noted as hidden furniture, so only the other bench is expected
    // in that set. This holds although ownership colouring is not switched on.
    w.game.set_relation(owned_bench, kForbiddenRelation);
    w.pass();

    const LanternwickMod& mod = w.m();
    EXPECT_EQ(mod.outlines.sides.ore_hidden, ObjectSet{w.target_of(empty_vein)});
    EXPECT_EQ(mod.outlines.sides.ore_shown, ObjectSet{w.target_of(vein)});
    EXPECT_EQ(mod.outlines.sides.furniture_hidden, ObjectSet{w.target_of(bench)});
    // The one add is the vein with contents. The empty vein and both benches are only left out or
    // noted.
    EXPECT_EQ(w.adds(), 1u);

    // Hidden furniture is noted only while containers are highlighted. The set is rebuilt by the
    // pass, so the bench from the pass before must not linger.
    w.m().settings.get<SettingId::HighlightContainers>() = false;
    w.pass();
    EXPECT_TRUE(w.m().outlines.sides.furniture_hidden.empty());
}

TEST(HighlightPass, PlayerIsNeverOutlinedEvenWhenDead) {
    HighlightWorld w;
    w.game.set_life_state(w.game.player(), LifeState::Dead);
    UObject* corpse = w.spawn_dead_character();
    // A living character stands by as well, so the single call expected below excludes both it and
    // the dead player.
    w.spawn_character(LifeState::Alive);
    w.pass();
    EXPECT_TRUE(w.calls_for(w.target_of(w.game.player())).empty());
    EXPECT_EQ(summary(w.calls()), (Changes{{true, 1}}));
    EXPECT_EQ(w.calls()[0].target, w.target_of(corpse));
}

TEST(HighlightPass, DefeatedCharactersFollowTheirSwitch) {
    for (const bool show_defeated : {true, false}) {
        HighlightWorld w;
        w.m().settings.get<SettingId::HighlightDefeated>() = show_defeated;
        w.spawn_character(LifeState::Defeated);
        w.pass();
        // One pass settles it: a defeated character is outlined at once or not at all.
        EXPECT_EQ(w.adds(), show_defeated ? 1u : 0u) << "highlight_defeated=" << show_defeated;
    }
}

TEST(HighlightPass, CorpsesOffRemovesLootBodiesAndDeadCharacters) {
    HighlightWorld w;
    UObject* body = w.spawn_interactive(L"BP_LootBody_Wolf_C", 1);
    UObject* corpse = w.spawn_dead_character();
    w.pass();
    ASSERT_EQ(w.adds(), 2u);
    // Only the dead character is listed here. The loot body is an interactive object and does not
    // belong in this set, although the same setting governs both.
    EXPECT_EQ(w.m().outlines.sides.corpses_shown, ObjectSet{w.target_of(corpse)});

    w.forget_calls();
    w.m().settings.get<SettingId::HighlightCorpses>() = false;
    w.pass();
    // The outlines placed earlier must be taken back, not merely left out of the next pass, and
    // their records must go too.
    EXPECT_EQ(summary(w.calls_for(w.target_of(body))), (Changes{{false, 0}}));
    EXPECT_EQ(summary(w.calls_for(w.target_of(corpse))), (Changes{{false, 0}}));
    EXPECT_TRUE(w.m().outlines.outlined_actors.empty());
}

// Two actors that share one outline target: the first in search order decides the stencil.
TEST(HighlightPass, SharedTargetGivesOneRecord) {
    for (const bool pouch_first : {true, false}) {
        HighlightWorld w;
        w.m().settings.get<SettingId::HighlightForbidden>() = true;
        // The search answers in the order the actors came into the world.
        UObject* pouch = nullptr;
        UObject* vein = nullptr;
        if (pouch_first) {
            pouch = w.spawn_interactive(L"PouchActor");
            vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
        } else {
            vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
            pouch = w.spawn_interactive(L"PouchActor");
        }
        // Points the vein's target field at the pouch's target, so both actors ask for an outline
        // on the same object.
        w.world.write(vein, Sim::GameLayout::kInteractiveTarget, w.target_of(pouch));
        w.pass();
        // The pouch asks for stencil 4 and the vein for 1. Exactly one call is expected, so the
        // later actor may neither overwrite the stencil nor add a second outline.
        EXPECT_EQ(summary(w.calls()), (Changes{{true, pouch_first ? 4 : 1}}))
            << "pouch first=" << pouch_first;
        EXPECT_EQ(w.m().outlines.outlined_actors.size(), 1u);
    }
}

TEST(HighlightPass, FailedSearchRemovesObjectOutlinesButKeepsCharacters) {
    HighlightWorld w;
    UObject* chest = w.spawn_interactive(L"BP_Chest_C", 1);
    UObject* corpse = w.spawn_dead_character();
    w.pass();
    ASSERT_EQ(w.adds(), 2u);

    w.forget_calls();
    // Only the search for interactive objects throws. The character search still works, so its
    // results must survive the failure.
    w.game.set_search_throws(L"/Script/G1R.InteractiveObjectActor", true);
    w.pass();
    // A failed search counts as finding nothing: the chest's outline is removed although the chest
    // has not moved.
    EXPECT_EQ(summary(w.calls()), (Changes{{false, 0}}));
    EXPECT_EQ(w.calls()[0].target, w.target_of(chest));
    EXPECT_TRUE(w.m().outlines.outlined_actors.contains(address_of(w.target_of(corpse))));
}

TEST(HighlightPass, CharactersBeyondTheQueryBudgetWaitForALaterPass) {
    HighlightWorld w;
    w.m().settings.get<SettingId::FilterEmptyLoot>() =
        false; // only the dead-or-defeated questions draw on the budget
    std::vector<UObject*> corpses;
    // 33 corpses are one more than the 32 questions a pass may ask, so exactly the last one
    // spawned is left over.
    for (int i = 0; i < 33; ++i) {
        corpses.push_back(w.spawn_dead_character());
    }
    w.pass();
    EXPECT_EQ(w.adds(), 32u);
    EXPECT_TRUE(w.calls_for(w.target_of(corpses.back())).empty());

    w.forget_calls();
    w.pass();
    EXPECT_EQ(summary(w.calls_for(w.target_of(corpses.back()))), (Changes{{true, 1}}));
    // Only the leftover corpse is added. The other 32 keep their outlines without being sent
    // again, so the budget is free for the newcomer.
    EXPECT_EQ(w.adds(), 1u);
}

TEST(HighlightPass, ReaddRequestsAreServedForOutlinedTargetsOnly) {
    HighlightWorld w;
    UObject* vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
    UObject* gone_vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
    // Moved away before the first pass, so this vein has no outline when its request comes in.
    w.game.move(gone_vein, kFarAway);
    w.pass();
    w.forget_calls();

    // Nothing about the near vein has changed, so without the request this pass would send no call
    // for it.
    w.m().outlines.readd_requests = ObjectSet{w.target_of(vein), w.target_of(gone_vein)};
    w.pass();
    EXPECT_EQ(summary(w.calls()), (Changes{{true, 1}}));
    EXPECT_EQ(w.calls()[0].target, w.target_of(vein));
    // The request for the far vein is dropped as well, not kept until it comes into reach.
    EXPECT_TRUE(w.m().outlines.readd_requests.empty());
}

// A target destroyed and a new one built at its address: the new one has no outline yet.
TEST(HighlightPass, NewTargetAtAReusedAddressIsOutlined) {
    HighlightWorld w;
    UObject* chest = w.spawn_interactive(L"BP_Chest_C", 1);
    w.pass();
    UObject* old_target = w.target_of(chest);
    // Only the outline target dies. The chest stays and is found again, now with a different
    // component at the same address.
    w.game.destroy(old_target);
    UObject* new_target = w.world.spawn_at(old_target, w.game.klass(L"/Script/Engine.StaticMeshComponent"),
                                           L"OutlineMesh", chest);
    ASSERT_EQ(new_target, old_target);
    w.forget_calls();

    w.pass();
    // The address is still on record from the old target, so comparing addresses alone would find
    // no difference and leave the new target without an outline.
    EXPECT_EQ(summary(w.calls_for(new_target)), (Changes{{true, 1}}));
}

// An outline function that faults on every call (a game update broke it) is called a few times a pass,
// not once per record: each caught fault costs the game thread. Once it works again, every record is
// placed in the next pass. The same holds for removals, in a pass and in the retry of the take-down while
// highlighting is off.
TEST(HighlightPass, AnOutlineFunctionThatKeepsFaultingIsCalledAFewTimesAPass) {
    HighlightWorld w;
    constexpr std::size_t kChests = 1100;
    std::vector<UObject*> chests;
    for (std::size_t i = 0; i < kChests; ++i) {
        chests.push_back(w.spawn_interactive(L"BP_Chest_C", 1));
    }
    // Returns how many faults the log gained while the step ran. The scope must be a named object
    // so that the guard lasts through the step.
    const auto faults_in = [&](const auto& step) {
        const std::uint32_t before = w.m().fault_log.count();
        const GuardScope scope(w.m().fault_log);
        step();
        return w.m().fault_log.count() - before;
    };
    const std::wstring add = L"/Script/G1R.OutlineSubsystem:AddOutline";
    const std::wstring remove = L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline";

    w.game.set_fault(add, Sim::FaultKind::AccessViolation);
    for (int pass = 0; pass < 20; ++pass) {
        // 20 passes cost 60 faults in all, where trying every record would cost 1100 in each pass.
        // The number must stay 3 in later passes too, so giving up once does not raise the cost
        // later.
        EXPECT_EQ(faults_in([&] { w.pass(); }), 3u) << "pass " << pass;
    }
    w.game.set_fault(add, Sim::FaultKind::None);
    w.pass();
    // All 1100 are placed in one pass, so the failed tries neither marked records as placed nor
    // left a reduced budget behind.
    EXPECT_EQ(w.adds(), kChests);
    w.forget_calls();
    w.pass();
    EXPECT_TRUE(w.calls().empty()) << "every record was confirmed";

    w.game.set_fault(remove, Sim::FaultKind::AccessViolation);
    EXPECT_EQ(faults_in([&] {
                  remove_all_outlines(w.m().outline_system(), w.m().outlines,
                                      RemovalTries::WithinFaultBudget);
              }),
              3u)
        << "the retry while switched off";
    // A removal that faulted must keep its record. Dropping it would leave an outline in the game
    // that nothing remembers to take down.
    EXPECT_EQ(w.m().outlines.outlined_actors.size(), kChests) << "the removals are still owed";
    for (UObject* chest : chests) {
        // Out of reach, every chest is due for removal, so the next pass runs into the faulting
        // function by the ordinary route instead of the take-down.
        w.game.move(chest, kFarAway);
    }
    EXPECT_EQ(faults_in([&] { w.pass(); }), 3u);
    w.game.set_fault(remove, Sim::FaultKind::None);
    w.pass();
    // Once the function works, one pass clears all 1100 removals still owed and the records with
    // them.
    EXPECT_EQ(w.removals(), kChests);
    EXPECT_TRUE(w.m().outlines.outlined_actors.empty());
}

} // namespace
} // namespace Lanternwick
