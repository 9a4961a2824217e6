// What a character carries that counts as loot: the game's inventory functions, the junk filters, the cache
// and the pass's budget of fresh queries.
#include "tests/support/small_world.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Lanternwick {
namespace {

using Testing::read_param;
using Testing::SmallWorld;
using Testing::write_param;

// Where this fixture's characters keep their inventory component.
inline constexpr std::size_t kInventoryField = 0x100;

// Gives each test a small simulated world and a mod whose three inventory functions are the
// scripted ones defined below. A character leads to its inventory object at kInventoryField, and
// that object is the key under which the item list is kept, so a test can change what the game
// would answer without touching the character.
class ClassifyCharacterLoot : public ::testing::Test {
protected:
    ClassifyCharacterLoot() {
        // The body runs after the default initialisers of all the members below, so the functions
        // and classes are already defined when their pointers are handed to the mod.
        mod.symbols.get_inventory_fn = get_inventory;
        mod.symbols.get_items_fn = get_items;
        mod.symbols.get_item_type_fn = get_item_type;
        mod.symbols.unlootable_classes[1] = fists;
        // This is the parent of wolf_bite, which is not registered itself, so a bite is left out
        // only if the check also follows superclasses.
        mod.symbols.unlootable_classes[4] = creature_weapon;
    }

    // Runs after each test: every array that GetItems allocated must have been released by the
    // code that asked for it, on failing paths too, and the world must have recorded no violation.
    ~ClassifyCharacterLoot() override {
        EXPECT_EQ(game.world.outstanding_engine_blocks(), 0u);
        EXPECT_EQ(game.violations(), "");
    }

    // The type is stored per class, not per item, because the scripted GetItemType looks it up
    // through the class pointer of the object it is called on.
    UClass* item_class(const wchar_t* name, const wchar_t* type) {
        UClass* cls = game.define_class(std::wstring(L"/Game/Items.") + name, item_definition);
        item_types[cls] = type;
        return cls;
    }

    UObject* item(UClass* cls) { return game.world.spawn(cls, L"Item"); }

    // The list may hold null, destroyed or repeated pointers; it is handed out as given. Each call
    // makes a new character with its own inventory, so no earlier cached count belongs to it.
    UObject* character(std::vector<UObject*> items) {
        UObject* inventory = game.world.spawn(inventory_class, L"Inventory");
        inventories[inventory] = std::move(items);
        UObject* ch = game.world.spawn(character_class, L"Bandit");
        game.world.write(ch, kInventoryField, inventory);
        return ch;
    }

    // Calls of GetInventory since the world was made. A count answered from the cache leaves it
    // unchanged, which is how the tests tell a cached answer from a fresh one.
    std::uint64_t game_queries() const { return game.world.call_count(get_inventory); }

    // Must stay the first member: mod refers into it, and the classes and functions below are
    // defined through it in declaration order, each class before the functions that belong to it.
    SmallWorld game;
    LanternwickMod& mod = *game.mod;
    // Nothing in the fixture resets it; a test sets it to 0 to begin a new pass.
    std::int32_t queries_spent = 0; // the budget of fresh queries, as a pass keeps it
    std::map<const UObject*, std::vector<UObject*>> inventories;
    std::map<const UClass*, std::wstring> item_types;
    std::optional<std::int32_t> reported_count; // what GetItems claims instead of the real length

    UClass* character_class = game.define_class(L"/Script/G1R.GothicCharacter");
    UClass* inventory_class = game.define_class(L"/Script/G1R.InventoryComponent");
    UClass* item_definition = game.define_class(L"/Script/G1R.ItemDefinition");
    UClass* fists = game.define_class(L"/Script/Angelscript.HumanFists", item_definition);
    UClass* creature_weapon =
        game.define_class(L"/Script/Angelscript.MeleeWeaponBase_Creature", item_definition);
    UClass* wolf_bite = game.define_class(L"/Game/Items.BP_WolfBite_C", creature_weapon);

    UFunction* get_inventory =
        game.define_function(character_class, L"GetInventory", 8, 0, [](Sim::Call& call) {
            write_param(call, 0, call.world.read<UObject*>(call.self, kInventoryField));
        });
    // The result is an array header at the start of the parameter block: data pointer at 0, count
    // at 8, and the count again at 12 as capacity. A count of 0 returns early, so an empty
    // inventory allocates nothing that would have to be freed.
    UFunction* get_items = game.define_function(inventory_class, L"GetItems", 80, 0, [this](Sim::Call& call) {
        const std::vector<UObject*>& items = inventories[call.self];
        const std::int32_t count = reported_count.value_or(static_cast<std::int32_t>(items.size()));
        if (count == 0) {
            return;
        }
        // Elements are 16 bytes apart with the item pointer first. The block is sized by the real
        // list, not by reported_count, so an overstated count reaches past its end; the minimum of
        // one element avoids a block of size zero.
        auto* data =
            static_cast<std::byte*>(call.world.engine_alloc(16 * std::max<std::size_t>(items.size(), 1)));
        for (std::size_t i = 0; i < items.size(); ++i) {
            call.world.write(data, 16 * i, items[i]);
        }
        write_param(call, 0, data);
        write_param(call, 8, count);
        write_param(call, 12, count);
    });
    UFunction* get_item_type =
        game.define_function(item_definition, L"GetItemType", 8, 0, [this](Sim::Call& call) {
            // A class that was never given a type, such as fists, yields an empty name, since the
            // map lookup inserts an empty string.
            const auto* cls = call.world.read<const UClass*>(call.self, Sim::Layout::kClass);
            write_param(call, 0, Sim::World::name(item_types[cls]));
        });
};

TEST_F(ClassifyCharacterLoot, WhatCounts) {
    UObject* apple = item(item_class(L"ItFo_Apple_C", L"Item.Food"));
    UObject* sword = item(item_class(L"ItMw_Sword_C", L"Item.Weapon.Melee"));
    UObject* bow = item(item_class(L"ItRw_Bow_C", L"Item.Weapon.Ranged"));
    UObject* scroll = item(item_class(L"ItMs_Fireball_C", L"Item.Weapon.Magic"));
    // The claw and the soup both have BP_Claw names, but only the claw has a weapon type. The claw
    // is dropped and the soup counts, so an unusual name alone must not make an item junk.
    UObject* claw = item(item_class(L"BP_ClawWeapon_C", L"Item.Weapon.Melee"));
    UObject* odd_food = item(item_class(L"BP_ClawSoup_C", L"Item.Food"));
    UObject* fur = item(item_class(L"ItAt_WolfFur_C", L"Item.Trophy"));
    UObject* punch = item(fists);
    UObject* bite = item(wolf_bite);
    UObject* gone = item(item_class(L"ItFo_Bread_C", L"Item.Food"));
    // The pointer stays in the item list after this, as a stale entry that must be skipped without
    // spoiling the count of the others.
    game.world.destroy(gone);

    // Repeated pointers count once per entry, so two apples give 2. The length limit is inclusive:
    // 4096 entries are counted, while 4097 make the whole answer -1 instead of a count cut off at
    // the limit.
    const struct {
        const char* what;
        std::vector<UObject*> items;
        bool trophies;
        std::int32_t count;
    } cases[] = {
        {"plain items", {apple, apple}, true, 2},
        {"only unlootable classes, a subclass included", {punch, bite, punch}, true, 0},
        {"weapons of the three families", {sword, bow, scroll}, true, 3},
        {"weapon type outside the families", {claw, apple}, true, 1},
        {"odd class name without weapon type", {odd_food}, true, 1},
        {"trophies off", {fur, apple}, false, 1},
        {"trophies on", {fur, apple}, true, 2},
        {"destroyed and null items", {gone, nullptr, apple}, true, 1},
        {"empty inventory", {}, true, 0},
        {"4096 items", std::vector<UObject*>(4096, apple), true, 4096},
        {"4097 items", std::vector<UObject*>(4097, apple), true, -1},
    };
    for (const auto& c : cases) {
        mod.settings.get<SettingId::HighlightTrophies>() = c.trophies;
        queries_spent = 0;
        UObject* ch = character(c.items);
        EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), ch, queries_spent)), c.count)
            << c.what;
        // Checked per case so that a leak names its case. With 4097 items the answer is unknown,
        // yet the block of 16 * 4097 bytes was allocated and still has to be freed.
        EXPECT_EQ(game.world.outstanding_engine_blocks(), 0u) << c.what;
    }
}

TEST_F(ClassifyCharacterLoot, JunkAnswerIsAskedOncePerClass) {
    UClass* claw_class = item_class(L"BP_ClawWeapon_C", L"Item.Weapon.Melee");
    UObject* first = item(claw_class);
    UObject* second = item(claw_class);

    EXPECT_TRUE(is_junk_weapon(mod.symbols, mod.caches, first));
    // Asked again, the game would now say food and the second claw would not be junk. The answer
    // stays true with a single call, so it is kept for the class and not for the item.
    item_types[claw_class] = L"Item.Food";
    EXPECT_TRUE(is_junk_weapon(mod.symbols, mod.caches, second));
    EXPECT_EQ(game.world.call_count(get_item_type), 1u);
}

TEST_F(ClassifyCharacterLoot, FaultingItemTypeMeansNoJunk) {
    UObject* claw = item(item_class(L"BP_ClawWeapon_C", L"Item.Weapon.Melee"));
    game.world.set_fault(get_item_type, Sim::FaultKind::AccessViolation);
    EXPECT_FALSE(is_junk_weapon(mod.symbols, mod.caches, claw));
    // The second check uses a new class, so no answer kept for the claw class can stand in for the
    // missing function. Without a type the item is not treated as junk and stays loot.
    mod.symbols.get_item_type_fn = nullptr;
    EXPECT_FALSE(
        is_junk_weapon(mod.symbols, mod.caches, item(item_class(L"BP_TailWeapon_C", L"Item.Weapon.Melee"))));
}

TEST_F(ClassifyCharacterLoot, UnreadableInventoryIsUnknownAndNotCached) {
    UObject* apple = item(item_class(L"ItFo_Apple_C", L"Item.Food"));
    for (const Sim::FaultKind fault :
         {Sim::FaultKind::AccessViolation, Sim::FaultKind::AccessViolationAfterPartialWrite,
          Sim::FaultKind::Throw}) {
        // Each fault hits GetItems, after GetInventory has already answered. Whatever was
        // allocated or half written by then, the result is -1 and no block is left over.
        game.world.set_fault(get_items, fault);
        UObject* ch = character({apple});
        EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), ch, queries_spent)), -1);
        EXPECT_EQ(game.world.outstanding_engine_blocks(), 0u);
    }
    // Cleared so that the next two unknown answers come from their own causes and not from the
    // last fault.
    game.world.set_fault(get_items, Sim::FaultKind::None);

    UObject* without_inventory = character({apple});
    // The cast gives the write a pointer type, so a null object pointer is stored in the field.
    game.world.write(without_inventory, kInventoryField, static_cast<UObject*>(nullptr));
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), without_inventory, queries_spent)),
              -1);

    // The array really holds one apple; only the claimed length is over the limit.
    reported_count = 4097;
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), character({apple}), queries_spent)),
              -1);
    // All five calls above ended in -1, and none may leave an entry, or a passing failure would
    // keep hiding the loot until the entry expired.
    EXPECT_TRUE(mod.caches.character_loot_cache.empty());
}

TEST_F(ClassifyCharacterLoot, NothingToAsk) {
    UObject* ch = character({});
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), nullptr, queries_spent)), -1);
    // GetInventory is still available here, but it must not be called when GetItems is missing:
    // both the budget and the call count stay at 0.
    mod.symbols.get_items_fn = nullptr;
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), ch, queries_spent)), -1);
    EXPECT_EQ(queries_spent, 0);
    EXPECT_EQ(game_queries(), 0u);
}

TEST_F(ClassifyCharacterLoot, CorpseCountedTwice30TicksApartAsksOnce) {
    UObject* apple = item(item_class(L"ItFo_Apple_C", L"Item.Food"));
    UObject* corpse = character({apple, apple});
    // An entry serves while its age is below 120 ticks: 3119 - 3000 = 119 is answered from the
    // cache, 3120 - 3000 = 120 asks again. The reads at 3030 and 3060 do not renew it, or 3120
    // would still be cached.
    const struct {
        std::uint32_t tick;
        bool asks;
    } passes[] = {{3000, true}, {3030, false}, {3060, false}, {3119, false}, {3120, true}};
    for (const auto& pass : passes) {
        mod.tick_count = pass.tick;
        queries_spent = 0;
        const std::uint64_t before = game_queries();
        EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), corpse, queries_spent)), 2)
            << pass.tick;
        EXPECT_EQ(game_queries() > before, pass.asks) << pass.tick;
        EXPECT_EQ(queries_spent, pass.asks ? 1 : 0) << pass.tick;
    }
}

TEST_F(ClassifyCharacterLoot, SpentBudgetFallsBackToAnyEntryOrZero) {
    UObject* apple = item(item_class(L"ItFo_Apple_C", L"Item.Food"));
    UObject* known = character({apple, apple, apple});
    UObject* unknown = character({apple});
    mod.tick_count = 100;
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), known, queries_spent)), 3);
    // Changes the contents behind the cache: from here 3 can only be the remembered count and 1
    // only a fresh one.
    inventories[game.world.read<UObject*>(known, kInventoryField)] = {apple};

    // The entry is now 4900 ticks old, far past its normal life, and the budget of 32 is used up.
    // An expired entry is then still better than nothing, so known gives 3, while unknown, which
    // has no entry, gives 0 and not -1.
    mod.tick_count = 5000;
    queries_spent = 32;
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), unknown, queries_spent)), 0);
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), known, queries_spent)), 3);
    EXPECT_EQ(queries_spent, 32);
    EXPECT_EQ(game_queries(), 1u);

    // The tick is still 5000, so the 1 for unknown also shows that the earlier 0 was not stored as
    // a cached count. Both characters now cost one query each.
    queries_spent = 0; // the next pass
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), unknown, queries_spent)), 1);
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), known, queries_spent)), 1);
    EXPECT_EQ(queries_spent, 2);
}

TEST_F(ClassifyCharacterLoot, EachFreshQueryTakesOneFromTheBudget) {
    UObject* apple = item(item_class(L"ItFo_Apple_C", L"Item.Food"));
    std::vector<UObject*> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(character({apple}));
    }
    std::int32_t counted = 0;
    for (UObject* ch : crowd) {
        counted += printed_count(count_character_loot(mod.classify_context(), ch, queries_spent));
    }
    // The first 32 characters give 1 each and the remaining 8 give 0. Had those 8 been reported as
    // unknown, the sum would be 32 - 8 = 24.
    EXPECT_EQ(counted, 32);
    EXPECT_EQ(queries_spent, 32);
    EXPECT_EQ(game_queries(), 32u);
}

} // namespace
} // namespace Lanternwick
