// The fields the mod reads from game memory, read back here at the game build's byte offsets (written out
// as numbers, not taken from the model): the container chain, the outline targets, the readiness field,
// the player's identity and the sensor focus.
#include "tests/sim/game_model/game_fixture.h"

namespace Lanternwick::Testing {
namespace {

using Sim::ContainerSlot;

// Compares class pointers from the object's own class up through the super-struct links, so an
// instance of a subclass matches too. A class without a super ends the walk with false. The
// object's class is read before any check, so the caller must pass a real object.
bool instance_of(const GameWorld& w, const UObject* object, const UClass* cls) {
    for (auto* c = w.at<const UClass*>(object, Sim::Layout::kClass); c != nullptr;
         c = w.at<const UClass*>(c, Sim::Layout::kSuperStruct)) {
        if (c == cls) {
            return true;
        }
    }
    return false;
}

// The first module of the actor's owner that is a container module, or null.
UObject* container_module_at_0x318(const GameWorld& w, const UObject* actor) {
    auto* owner = w.at<UObject*>(actor, 0x318);
    // The module array is read through the owner, so a dead owner has to end the search before
    // 0xA0 and 0xA8 are touched.
    if (!w.world.is_alive(owner)) {
        return nullptr;
    }
    auto* modules = w.at<UObject**>(owner, 0xA0);
    const auto count = w.at<std::int32_t>(owner, 0xA8);
    // The modules are plain pointers side by side, unlike the wider elements of the slot and entry
    // arrays. A count of 0 skips the loop and gives null, the same answer as for modules of other
    // kinds.
    for (std::int32_t i = 0; i < count; ++i) {
        if (instance_of(w, modules[i], w.game.klass(L"/Script/G1R.DataModule_Container"))) {
            return modules[i];
        }
    }
    return nullptr;
}

TEST(GameLayout, ContainerChainReadsBack) {
    GameWorld w;
    UObject* sword = w.game.spawn_item(L"ItMw_Sword_C");
    UObject* fur = w.game.spawn_item(L"ItAt_WolfFur_C");
    UObject* chest =
        w.game.spawn_interactive({.class_name = L"BP_Chest_C",
                                  .has_container = true,
                                  .slots = {ContainerSlot{3, {{sword, 1}, {fur, 5}}}, ContainerSlot{7, {}}}});

    UObject* module = container_module_at_0x318(w, chest);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, w.game.container_module(chest));
    // The module holds its slot array as a pointer at 0x168 and a count at 0x170. Inside a slot
    // the entries pointer is at 0x48, their count at 0x50, and the byte at 0x58 reads back the
    // first value given to ContainerSlot, here 3 and 7.
    auto* slots = w.at<std::byte*>(module, 0x168);
    ASSERT_EQ(w.at<std::int32_t>(module, 0x170), 2);

    auto* entries = w.at<std::byte*>(slots, 0x48);
    EXPECT_EQ(w.at<std::int32_t>(slots, 0x50), 2);
    EXPECT_EQ(w.at<std::uint8_t>(slots, 0x58), 3);
    EXPECT_EQ(w.at<UObject*>(entries, 0x08), sword);
    EXPECT_EQ(w.at<std::int32_t>(entries, 0x10), 1);
    // Entries are 176 bytes apart, so the second one has its item pointer at 176 + 8 = 184 and its
    // number at 176 + 16 = 192, counted from the start of the array.
    EXPECT_EQ(w.at<UObject*>(entries + 176, 0x08), fur);
    EXPECT_EQ(w.at<std::int32_t>(entries + 176, 0x10), 5);

    // Slots are 136 bytes apart. The second was given no entries, so only its count and its byte
    // at 0x58 are checked and its entries pointer is left alone.
    const std::byte* second = slots + 136;
    EXPECT_EQ(w.at<std::int32_t>(second, 0x50), 0);
    EXPECT_EQ(w.at<std::uint8_t>(second, 0x58), 7);

    // Emptied: still a container, with one slot and no entries.
    w.game.set_container(chest, {});
    // The module pointer fetched before the change is used again, so the chest has to keep the
    // same module. The slot array is read from the module anew, because the earlier slots pointer
    // may no longer be the current one.
    EXPECT_EQ(w.at<std::int32_t>(module, 0x170), 1);
    EXPECT_EQ(w.at<std::int32_t>(w.at<std::byte*>(module, 0x168), 0x50), 0);
}

TEST(GameLayout, FurnitureHasModulesButNoContainer) {
    GameWorld w;
    UObject* bench = w.game.spawn_interactive({.class_name = L"BP_Bench_C"});
    ASSERT_TRUE(w.world.is_alive(w.at<UObject*>(bench, 0x318)));
    // At least one module must be present; otherwise the null below could come from an empty array
    // instead of from the class check.
    EXPECT_GE(w.at<std::int32_t>(w.at<UObject*>(bench, 0x318), 0xA8), 1);
    EXPECT_EQ(container_module_at_0x318(w, bench), nullptr);

    // Setting a slot on an actor spawned without a container has to give it a container module
    // that the same chain of offsets reaches.
    w.game.set_container(bench, {ContainerSlot{0, {{w.game.spawn_item(L"ItFo_Apple_C"), 2}}}});
    EXPECT_NE(container_module_at_0x318(w, bench), nullptr);
}

TEST(GameLayout, FixedFieldsOfActors) {
    GameWorld w(Game::Options{.sensor_radius = 300.0, .action_radius = 150.0});
    UObject* chest = w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {100, 0, 0}});
    UObject* ready = w.game.spawn_interactive({.class_name = L"BP_WorldItem_C", .location = {900, 0, 0}});
    UObject* unready =
        w.game.spawn_interactive({.class_name = L"BP_WorldItem_C", .location = {900, 0, 0}, .ready = false});
    UObject* npc = w.game.spawn_character({.class_name = L"BP_Npc_C"});
    UObject* player = w.game.player();
    // The focus in the last row below is set by a sensor run. No tick happens in this test, so the
    // sensor is run by hand before the fields are read.
    w.game.run_sensor();

    const struct {
        const char* what;
        const UObject* object;
        std::size_t offset;
        const void* expected;
    } cases[] = {
        {"interactive outline target", chest, 768, w.game.outline_target(chest)},
        {"character outline target", npc, 2480, w.game.outline_target(npc)},
        {"player outline target", player, 2480, w.game.outline_target(player)},
        {"player ownership identity", player, 0x938, w.game.ownership_identity()},
        {"sensor focus", w.game.player_sensor(), 0x340, chest},
    };
    for (const auto& c : cases) {
        const auto* value = w.at<const UObject*>(c.object, c.offset);
        // Equality alone would also hold for two null pointers, so each value must be a live
        // object as well.
        EXPECT_EQ(value, c.expected) << c.what;
        EXPECT_TRUE(w.world.is_alive(value)) << c.what;
    }
    // The targets belong to their actors.
    EXPECT_EQ(w.at<UObject*>(w.game.outline_target(chest), Sim::Layout::kOuter), chest);
    EXPECT_EQ(w.at<UObject*>(w.game.outline_target(npc), Sim::Layout::kOuter), npc);

    // The readiness field is only compared with zero: non-zero means ready, and the test relies on
    // no particular value. The two items differ in nothing but the ready option.
    EXPECT_NE(w.at<std::uint64_t>(ready, 0x2E0), 0u);
    EXPECT_EQ(w.at<std::uint64_t>(unready, 0x2E0), 0u);
    w.game.set_ready(unready, true);
    EXPECT_NE(w.at<std::uint64_t>(unready, 0x2E0), 0u);

    w.game.set_player_identity(false);
    EXPECT_EQ(w.at<UObject*>(player, 0x938), nullptr);
}

TEST(GameLayout, CharacterContainerModuleThroughTheLibrary) {
    GameWorld w;
    UObject* corpse =
        w.game.spawn_character({.state = Sim::LifeState::Dead,
                                .has_container = true,
                                .slots = {ContainerSlot{1, {{w.game.spawn_item(L"ItMi_Gold_C"), 30}}}}});
    UObject* library = w.world.find_object(L"/Script/G1R.Default__DataModuleLibrary");
    Block parms = w.block(L"/Script/G1R.DataModuleLibrary:GetContainerDataModule");
    // The function is called on the library's default object, not on the corpse. The actor goes in
    // at byte 0 and the module comes back at byte 8.
    parms.put<UObject*>(0, corpse);
    w.call(library, L"/Script/G1R.DataModuleLibrary:GetContainerDataModule", parms);
    UObject* module = parms.get<UObject*>(8);
    ASSERT_EQ(module, w.game.container_module(corpse));
    EXPECT_EQ(w.at<std::int32_t>(module, 0x170), 1);
    EXPECT_TRUE(w.world.violations().empty());
}

} // namespace
} // namespace Lanternwick::Testing
