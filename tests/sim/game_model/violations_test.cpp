// Calls the real game would crash on or misread, each recorded as a contract violation naming the function:
// result fields not zeroed, destroyed or null objects, objects of the wrong kind, an item not ready.
#include "tests/sim/game_model/game_fixture.h"

#include <functional>

namespace Lanternwick::Testing {
namespace {

// Makes deliberately wrong calls in a small world and checks that each leaves the expected
// violation. Scene holds the world and the objects the calls need; its call method gets a
// parameter block for the named function, lets the callback write fields by byte offset, and
// passes the block on. The world is declared first because the other members are initialised from
// it. Each table row runs in a Scene of its own, so what is found there stems from that row, and
// the last test shows that correct calls leave nothing behind.
struct Scene {
    GameWorld w;
    UObject* chest = w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {100, 0, 0}});
    UObject* item = w.game.spawn_interactive({.class_name = L"BP_WorldItem_C", .ready = false});
    UObject* outline = w.game.subsystem(Sim::Subsystem::Outline);
    UObject* nearby = w.game.subsystem(Sim::Subsystem::NearbyActors);
    UObject* ownership = w.game.subsystem(Sim::Subsystem::Ownership);
    UClass* interactive = w.game.klass(L"/Script/G1R.InteractiveObjectActor");

    void call(UObject* self, const wchar_t* function, const std::function<void(Block&)>& fill) {
        Block parms = w.block(function);
        fill(parms);
        w.call(self, function, parms);
    }
};

TEST(GameViolations, MisuseIsRecordedWithTheFunctionsName) {
    // Each row should break one rule and keep its other arguments valid, so that the expected
    // message can be tied to that one mistake.
    const struct {
        const char* what;
        std::function<void(Scene&)> misuse;
        const char* function;
        const char* expected;
    } cases[] = {
        {"location result not zeroed",
         [](Scene& s) {
             // The result is three doubles from byte 0, so byte 16 is the third of them. One stray
             // component has to be enough to be noticed.
             s.call(s.w.game.player(), L"/Script/Engine.Actor:K2_GetActorLocation",
                    [](Block& b) { b.put(16, 1.0); });
         },
         "K2_GetActorLocation on", "result field ReturnValue was not zeroed"},
        {"search result not zeroed",
         [&](Scene& s) {
             // Class and radius are valid here. The 4 goes to byte 52, the capacity of the answer
             // array that starts at 40, so a leftover there must count even though the row sets
             // neither pointer nor count.
             s.call(s.nearby, L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
                    [&](Block& b) { b.put(0, s.interactive).put(32, 500.0f).put<std::int32_t>(52, 4); });
         },
         "FindActorsOfClassInRadius on", "result field ReturnValue was not zeroed"},
        {"tracking answer not zeroed",
         [](Scene& s) {
             // The answer is the single byte after the 8-byte class pointer, and it is set to 1
             // before the call.
             s.call(s.nearby, L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
                    [&](Block& b) { b.put(0, s.interactive).put<std::uint8_t>(8, 1); });
         },
         "IsTrackingActorClass on", "result field ReturnValue was not zeroed"},
        {"search without a class",
         [](Scene& s) {
             // Only the radius is written, which leaves the class at byte 0 null.
             s.call(s.nearby, L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
                    [](Block& b) { b.put(32, 500.0f); });
         },
         "FindActorsOfClassInRadius on", "ActorClass is null"},
        {"outline on a destroyed target",
         [](Scene& s) {
             // The target has to be fetched while the chest is alive. Destroying the chest takes
             // the target with it, and the kept pointer then names a destroyed object.
             UObject* target = s.w.game.outline_target(s.chest);
             s.w.game.destroy(s.chest);
             s.call(s.outline, L"/Script/G1R.OutlineSubsystem:AddOutline",
                    [&](Block& b) { b.put(0, target).put<std::uint8_t>(8, 1); });
         },
         "AddOutline on", "Target: destroyed object"},
        {"outline on the actor instead of its target",
         [](Scene& s) {
             // The chest is alive and the stencil is valid, but AddOutline wants the component
             // that outline_target returns, not the actor that owns it.
             s.call(s.outline, L"/Script/G1R.OutlineSubsystem:AddOutline",
                    [&](Block& b) { b.put(0, s.chest).put<std::uint8_t>(8, 1); });
         },
         "AddOutline on", "is not a /Script/Engine.PrimitiveComponent"},
        {"removal of nothing",
         [](Scene& s) {
             s.call(s.outline, L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline", [](Block&) {});
         },
         "QueueRemoveOutline on", "Target is null"},
        {"ownership of an item that is not ready",
         [](Scene& s) {
             // The item was spawned with ready set to false and nothing changes that here, while
             // the identity passed at byte 0 is a live one.
             s.call(s.ownership, L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
                    [&](Block& b) { b.put(0, s.w.game.ownership_identity()).put(8, s.item); });
         },
         "GetOwnershipRelationOfItemInWorld on", "is not ready"},
        {"item ownership of a chest",
         [](Scene& s) {
             // A chest is an interactive object but not an item in the world, so the kind of
             // object is wrong for this function. The row on a destroyed identity passes a chest
             // to the function meant for interactive objects.
             s.call(s.ownership, L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
                    [&](Block& b) { b.put(0, s.w.game.ownership_identity()).put(8, s.chest); });
         },
         "GetOwnershipRelationOfItemInWorld on", "is not a /Script/G1R.ItemVisualWorld"},
        {"ownership with a destroyed identity",
         [](Scene& s) {
             // Saved before the identity is switched off, because afterwards the game no longer
             // offers the old object and the row needs its pointer.
             UObject* identity = s.w.game.ownership_identity();
             s.w.game.set_player_identity(false);
             s.call(s.ownership,
                    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
                    [&](Block& b) { b.put(0, identity).put(8, s.chest); });
         },
         "GetOwnershipRelationOfInteractiveObjectInWorld on", "Identity: destroyed object"},
        {"material parameter on something that is no collection",
         [](Scene& s) {
             // The player at byte 0 is left valid; the chest at byte 8 stands where the parameter
             // collection belongs.
             s.call(s.w.world.find_object(L"/Script/Engine.Default__KismetMaterialLibrary"),
                    L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
                    [&](Block& b) { b.put(0, s.w.game.player()).put(8, s.chest); });
         },
         "SetScalarParameterValue on", "is not a /Script/Engine.MaterialParameterCollection"},
        {"item type of something that is no item",
         [](Scene& s) { s.call(s.chest, L"/Script/G1R.ItemDefinition:GetItemType", [](Block&) {}); },
         "GetItemType on", "is not a /Script/G1R.ItemDefinition"},
    };
    for (const auto& c : cases) {
        Scene scene;
        c.misuse(scene);
        EXPECT_TRUE(scene.w.violated(c.function, c.expected)) << c.what;
    }
}

// The same calls made correctly leave no violation and answer.
TEST(GameViolations, CorrectCallsAnswer) {
    Scene s;
    // The item starts out not ready, as one of the rows above relies on, so it must be made ready
    // before its ownership is asked for.
    s.w.game.set_ready(s.item, true);
    s.w.game.set_relation(s.item, 0x20);
    Block item = s.w.block(L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld");
    item.put(0, s.w.game.ownership_identity()).put(8, s.item);
    s.w.call(s.ownership, L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld", item);
    // The identity takes bytes 0 to 7 and the item 8 to 15, so the relation comes back at 16 and
    // must equal the 0x20 set above.
    EXPECT_EQ(item.get<std::uint8_t>(16), 0x20);

    Block location = s.w.block(L"/Script/Engine.Actor:K2_GetActorLocation");
    s.w.call(s.chest, L"/Script/Engine.Actor:K2_GetActorLocation", location);
    // The x coordinate is the first double of the result. The chest was spawned at x = 100, which
    // a double holds exactly, so a plain comparison will do.
    EXPECT_EQ(location.get<double>(0), 100.0);
    // Checked once at the end, so it covers both the ownership call and the location call.
    EXPECT_TRUE(s.w.world.violations().empty());
}

} // namespace
} // namespace Lanternwick::Testing
