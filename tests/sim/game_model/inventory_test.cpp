// A character's items as the mod reads them: an engine block of 16-byte elements that the caller frees, an
// item type per class, and a reported count the scenario may falsify.
#include "tests/sim/game_model/game_fixture.h"

namespace Lanternwick::Testing {
namespace {

// Follows the two-step path from a character to its items: GetInventory yields an inventory
// object, and GetItems called on that object yields a data pointer and a count. get_items makes
// both calls and hands the raw block on, so each test has to pass a non-null pointer to
// engine_free once per call. Item types are checked apart from this, with one call per class on a
// freshly spawned item.
constexpr const wchar_t* kGetInventory = L"/Script/G1R.GothicCharacter:GetInventory";
constexpr const wchar_t* kGetItems = L"/Script/G1R.InventoryComponent:GetItems";
constexpr const wchar_t* kGetItemType = L"/Script/G1R.ItemDefinition:GetItemType";

struct Items {
    UObject** data = nullptr;
    std::int32_t count = 0;
};

Items get_items(GameWorld& w, UObject* character) {
    Block inventory = w.block(kGetInventory);
    w.call(character, kGetInventory, inventory);
    Block parms = w.block(kGetItems);
    // Pins the whole parameter block to 80 bytes, although only its first 12 are read here: the
    // pointer at 0 and the count at 8.
    EXPECT_EQ(w.world.read<std::uint16_t>(w.fn(kGetItems), Sim::Layout::kParmsSize), 80);
    w.call(inventory.get<UObject*>(0), kGetItems, parms);
    return {parms.get<UObject**>(0), parms.get<std::int32_t>(8)};
}

TEST(GameInventory, ItemsAreAnEngineBlockOf16ByteElements) {
    GameWorld w;
    std::vector<UObject*> carried = {w.game.spawn_item(L"ItMw_Sword_C"), w.game.spawn_item(L"HumanFists"),
                                     w.game.spawn_item(L"ItAt_WolfFur_C")};
    UObject* corpse = w.game.spawn_character({.state = Sim::LifeState::Dead, .items = carried});

    Items items = get_items(w, corpse);
    ASSERT_EQ(items.count, 3);
    for (std::size_t i = 0; i < carried.size(); ++i) {
        // Elements lie 16 bytes apart while a pointer takes 8, so item 2 is read at byte 32.
        // Indexing data as a plain pointer array would read byte 16 for it, which is element 1.
        EXPECT_EQ(w.world.read<UObject*>(items.data, i * 16), carried[i]) << i;
    }
    EXPECT_EQ(w.world.outstanding_engine_blocks(), 1u);
    w.world.engine_free(items.data);
    EXPECT_EQ(w.world.outstanding_engine_blocks(), 0u);

    // The corpse still carries three items, so from here on the count is no bound for reading the
    // block. The test compares the number and frees the pointer without touching an element.
    w.game.set_inventory_reported_count(corpse, 4097);
    items = get_items(w, corpse);
    EXPECT_EQ(items.count, 4097);
    w.world.engine_free(items.data);
    EXPECT_TRUE(w.world.violations().empty());
}

TEST(GameInventory, EmptyInventoryBlockFollowsTheOption) {
    for (bool allocate : {true, false}) {
        GameWorld w(Game::Options{.allocate_empty_arrays = allocate});
        UObject* npc = w.game.spawn_character({});
        Items items = get_items(w, npc);
        EXPECT_EQ(items.count, 0);
        // A count of 0 does not tell whether there is a block to free: the pointer is non-null
        // with the option on and null with it off.
        EXPECT_EQ(items.data != nullptr, allocate);
        EXPECT_EQ(w.world.outstanding_engine_blocks(), allocate ? 1u : 0u);
        if (items.data != nullptr) {
            w.world.engine_free(items.data);
        }
    }
}

TEST(GameInventory, ItemTypeByClass) {
    GameWorld w;
    const struct {
        const wchar_t* item_class;
        const wchar_t* type;
    } cases[] = {
        {L"ItMw_Sword_C", L"Item.Weapon.Sword"},
        {L"ItAt_WolfFur_C", L"Item.Trophy"},
        {L"Wpn_Claw_C", L"Item.Weapon.Natural"},
        {L"MeleeWeaponBase_Creature", L"Item.Weapon.Creature"},
    };
    for (const auto& c : cases) {
        Block parms = w.block(kGetItemType);
        w.call(w.game.spawn_item(c.item_class), kGetItemType, parms);
        EXPECT_EQ(World::name_text(parms.get<Sim::FName>(0)), c.type) << c.item_class;
    }
}

} // namespace
} // namespace Lanternwick::Testing
