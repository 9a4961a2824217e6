// The game's symbols at the full paths the mod looks up, each one removable by the scenario without taking
// the rest of the game with it, and the unlootable classes loading late.
#include "tests/sim/game_model/game_fixture.h"

namespace Lanternwick::Testing {
namespace {

// Looks paths up in simulated worlds and checks when find_object answers and when it gives null.
// The first test runs over this table, with one full world and then one more world per path; the
// others steer the same lookup through the omit and late-class options. Time passes only through
// tick calls, so a class that loads late is tested by counting them. In the paths, a colon sets a
// function apart from its class.
constexpr const wchar_t* kPaths[] = {
    L"/Script/Engine.Actor",
    L"/Script/G1R.InteractiveObjectActor",
    L"/Script/G1R.GothicCharacter",
    L"/Script/G1R.GothicCharacter:IsDead",
    L"/Script/G1R.GothicCharacter:IsDefeated",
    L"/Script/G1R.GothicCharacter:GetInventory",
    L"/Script/G1R.InventoryComponent:GetItems",
    L"/Script/G1R.ItemDefinition:GetItemType",
    L"/Script/G1R.DataModule_Container",
    L"/Script/G1R.PouchActor",
    L"/Script/G1R.ItemVisualWorld",
    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
    L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
    L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass",
    L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
    L"/Script/G1R.OutlineSubsystem:AddOutline",
    L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline",
    L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate",
    L"/Script/Engine.Pawn:GetController",
    L"/Script/Engine.Controller:GetViewTarget",
    L"/Script/Engine.Actor:K2_GetActorLocation",
    L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
    L"/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue",
    L"/Script/Engine.Default__KismetMaterialLibrary",
    L"/Script/G1R.DataModuleLibrary:GetContainerDataModule",
    L"/Script/G1R.Default__DataModuleLibrary",
    L"/Script/Angelscript.MeleeWeaponBase_Creature",
    L"/Script/Angelscript.HumanFists",
    L"/Script/Angelscript.HumanFoot",
    L"/Script/Angelscript.WatchFightWeapon",
    L"/Script/Angelscript.FakeNoWeaponOrc",
    L"/Script/Angelscript.SkeletonMageWeapon",
    L"/Script/Angelscript.Sfb_Armor_L",
};

TEST(GameSymbols, EveryPathIsFoundAndEachCanBeLeftOutAlone) {
    GameWorld full;
    for (const wchar_t* path : kPaths) {
        EXPECT_NE(full.world.find_object(path), nullptr) << path;
    }
    for (const wchar_t* left_out : kPaths) {
        // A new world per path keeps the omissions from adding up. Leaving out a class must not
        // hide its functions either: without GothicCharacter, GothicCharacter:IsDead still has to
        // be found, as both are in the table.
        GameWorld partial(Game::Options{.omit = {left_out}});
        EXPECT_EQ(partial.world.find_object(left_out), nullptr) << left_out;
        for (const wchar_t* other : kPaths) {
            // Comparing pointers is enough to skip the left-out path, since both loops take their
            // pointers from the same array.
            if (other != left_out) {
                EXPECT_NE(partial.world.find_object(other), nullptr) << other << " without " << left_out;
            }
        }
        EXPECT_TRUE(partial.world.violations().empty()) << left_out;
    }
}

// A left-out class is only missing from the search: the game's containers still have their modules.
TEST(GameSymbols, LeftOutClassKeepsItsInstancesWorking) {
    GameWorld w(Game::Options{.omit = {L"/Script/G1R.DataModule_Container"}});
    UObject* chest = w.game.spawn_interactive({.class_name = L"BP_Chest_C", .has_container = true});
    UObject* module = w.game.container_module(chest);
    ASSERT_NE(module, nullptr);
    // klass still hands out the class that find_object no longer finds, which is what gives the
    // test something to compare the module's class with.
    EXPECT_EQ(w.at<UClass*>(module, Sim::Layout::kClass), w.game.klass(L"/Script/G1R.DataModule_Container"));
    EXPECT_EQ(w.world.find_object(L"/Script/G1R.DataModule_Container"), nullptr);
}

TEST(GameSymbols, LateClassesAppearAtTheirTick) {
    // HumanFoot is omitted and not listed as late, so it has to stay missing after tick 5, when
    // the two late classes appear.
    GameWorld w(
        Game::Options{.omit = {L"/Script/Angelscript.HumanFoot"},
                      .late_classes = {L"/Script/Angelscript.HumanFists", L"/Script/Angelscript.Sfb_Armor_L"},
                      .late_class_tick = 5});
    // A class named in neither option is there before the first tick.
    EXPECT_NE(w.world.find_object(L"/Script/Angelscript.SkeletonMageWeapon"), nullptr);
    // Four ticks stop one short of late_class_tick, so the checks after the loop see the last
    // moment before loading; the single tick further down is the fifth.
    for (int tick = 1; tick < 5; ++tick) {
        w.game.tick();
    }
    EXPECT_EQ(w.world.find_object(L"/Script/Angelscript.HumanFists"), nullptr);
    // Spawning an item of a class that has not loaded gives null, so a scenario has to reach the
    // tick first. The same call succeeds at the end of the test.
    EXPECT_EQ(w.game.spawn_item(L"HumanFists"), nullptr);
    w.game.tick();
    EXPECT_NE(w.world.find_object(L"/Script/Angelscript.HumanFists"), nullptr);
    EXPECT_NE(w.world.find_object(L"/Script/Angelscript.Sfb_Armor_L"), nullptr);
    EXPECT_EQ(w.world.find_object(L"/Script/Angelscript.HumanFoot"), nullptr);
    EXPECT_NE(w.game.spawn_item(L"HumanFists"), nullptr);
}

// Late classes in groups load each at its own tick; load_late_classes takes every one still waiting.
TEST(GameSymbols, LateClassGroupsAppearEachAtItsTick) {
    // Ticks 3 and 6 fall inside the loop of six, one in the middle and one at its end. Tick 50
    // lies far beyond it, so that class is still waiting when load_late_classes is called.
    GameWorld w(Game::Options{.late_class_ticks = {{L"/Script/Angelscript.HumanFists", 3},
                                                   {L"/Script/Angelscript.HumanFoot", 6},
                                                   {L"/Script/Angelscript.Sfb_Armor_L", 50}}});
    // Captures the world by reference and searches again on each use, so the same path can give a
    // different answer after a tick.
    auto loaded = [&](const wchar_t* path) { return w.world.find_object(path) != nullptr; };
    for (int tick = 1; tick <= 6; ++tick) {
        w.game.tick();
        // The expected answer flips at tick 3 and stays true for 4, 5 and 6, so this also checks
        // that a loaded class remains loaded.
        EXPECT_EQ(loaded(L"/Script/Angelscript.HumanFists"), tick >= 3) << tick;
        EXPECT_EQ(loaded(L"/Script/Angelscript.HumanFoot"), tick >= 6) << tick;
    }
    EXPECT_FALSE(loaded(L"/Script/Angelscript.Sfb_Armor_L"));
    w.game.load_late_classes();
    EXPECT_TRUE(loaded(L"/Script/Angelscript.Sfb_Armor_L"));
}

} // namespace
} // namespace Lanternwick::Testing
