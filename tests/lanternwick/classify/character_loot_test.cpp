// What a character carries that counts as loot: the game's inventory functions, the junk filters, the cache
// and the pass's budget of fresh queries.
#include "game/functions.h"
#include "tests/support/ready_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lanternwick {
namespace {

using Testing::ReadyWorld;

// Full paths under which the simulated game counts calls and injects faults. They are distinct
// from the GameFunctions ids of similar name, which pick the mod's own symbol entries.
inline constexpr std::wstring_view kGetInventory = L"/Script/G1R.GothicCharacter:GetInventory";
inline constexpr std::wstring_view kGetItems = L"/Script/G1R.InventoryComponent:GetItems";
inline constexpr std::wstring_view kGetItemType = L"/Script/G1R.ItemDefinition:GetItemType";

// Each test spawns characters in a simulated game and passes queries_spent to
// count_character_loot, which raises it for each fresh query. printed_count turns the result into
// a number, with -1 for an unknown count.
class ClassifyCharacterLoot : public ::testing::Test {
protected:
    UObject* item(std::wstring_view class_short_name) { return game.game.spawn_item(class_short_name); }

    // An item of a class the game defines for the test, of that item type.
    UObject* item_of_new_class(const wchar_t* name, const wchar_t* type) {
        // The class is defined by its full path but spawned by its short name, and it must be
        // defined before item() can find it.
        game.game.define_item_class(std::wstring(L"/Script/G1R.") + name, type);
        return item(name);
    }

    UObject* character(std::vector<UObject*> items) {
        Sim::CharacterDesc desc;
        desc.items = std::move(items);
        return game.game.spawn_character(desc);
    }

    // GetInventory calls stand for fresh queries, so the tests can compare the real calls with
    // what was charged to queries_spent.
    std::uint64_t game_queries() const { return game.calls_of(kGetInventory); }

    ReadyWorld game;
    // Refers into game and must stay declared after it, since members are initialised in
    // declaration order.
    LanternwickMod& mod = game.m();
    std::int32_t queries_spent = 0; // the budget of fresh queries, as a pass keeps it
};

TEST_F(ClassifyCharacterLoot, WhatCounts) {
    UObject* apple = item(L"ItFo_Apple_C");
    UObject* sword = item(L"ItMw_Sword_C");
    UObject* bow = item(L"ItRw_Bow_C");
    UObject* scroll = item(L"ItMs_Fireball_C");
    UObject* claw = item(L"Wpn_Claw_C");
    // The name contains Claw but the type is food, and it counts: a suspicious name alone does not
    // make an item junk.
    UObject* odd_food = item_of_new_class(L"BP_ClawSoup_C", L"Item.Food");
    UObject* fur = item(L"ItAt_WolfFur_C");
    UObject* punch = item(L"HumanFists");
    // The third argument gives the class a creature weapon base, so this item is unlootable
    // through its parent and not through its own name.
    game.game.define_item_class(L"/Script/G1R.BP_WolfBite_C", L"Item.Weapon.Creature",
                                L"MeleeWeaponBase_Creature");
    UObject* bite = item(L"BP_WolfBite_C");
    UObject* gone = item(L"ItFo_Apple_C");
    // The pointer stays in the item list after the object is destroyed; such an entry must be
    // skipped, not read.
    game.game.destroy(gone);

    const struct {
        const char* what;
        std::vector<UObject*> items;
        bool trophies;
        // -1 means unknown, not empty. A list of 4096 entries is still counted in full, while 4097
        // is refused as a whole instead of being cut short.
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
        // A new character per case keeps a count cached under another trophy setting from
        // answering.
        UObject* ch = character(c.items);
        EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), ch, queries_spent)), c.count)
            << c.what;
        // The item array handed over by the game must be released on every path, the refused list
        // of 4097 included.
        EXPECT_EQ(game.world.outstanding_engine_blocks(), 0u) << c.what;
    }
}

TEST_F(ClassifyCharacterLoot, JunkAnswerIsAskedOncePerClass) {
    UObject* first = item(L"Wpn_Claw_C");
    UObject* second = item(L"Wpn_Claw_C");

    EXPECT_TRUE(is_junk_weapon(mod.symbols, mod.caches, first));
    EXPECT_TRUE(is_junk_weapon(mod.symbols, mod.caches, second));
    // Two different objects share one class, so the second answer comes from the cache and the
    // game is called once.
    EXPECT_EQ(game.calls_of(kGetItemType), 1u);
}

// The game's list may hold an entry whose address another object took since: that object is not asked
// its item type, and counts as the game lists it.
TEST_F(ClassifyCharacterLoot, EntryThatIsNoItemIsNotAskedItsType) {
    Sim::InteractiveDesc body;
    body.class_name = L"BP_LootBody_Wolf_C";
    UObject* stranger = game.game.spawn_interactive(body);
    EXPECT_FALSE(is_junk_weapon(mod.symbols, mod.caches, stranger));
    // The stranger counts as 1 and the claw as 0. The stranger is examined twice, here and above,
    // yet the single GetItemType call belongs to the claw.
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(),
                                                 character({stranger, item(L"Wpn_Claw_C")}), queries_spent)),
              1);
    EXPECT_EQ(game.calls_of(kGetItemType), 1u) << "the claw only";
}

TEST_F(ClassifyCharacterLoot, FaultingItemTypeMeansNoJunk) {
    UObject* claw = item(L"Wpn_Claw_C");
    game.game.set_fault(kGetItemType, Sim::FaultKind::AccessViolation);
    EXPECT_FALSE(is_junk_weapon(mod.symbols, mod.caches, claw));
    // Without the function there is nothing to ask. A class not used before makes sure that no
    // answer kept for the claw's class decides this check.
    mod.symbols.set(GameFunctions::kGetItemType, nullptr);
    EXPECT_FALSE(is_junk_weapon(mod.symbols, mod.caches,
                                item_of_new_class(L"BP_TailWeapon_C", L"Item.Weapon.Natural")));
}

TEST_F(ClassifyCharacterLoot, UnreadableInventoryIsUnknownAndNotCached) {
    UObject* apple = item(L"ItFo_Apple_C");
    // The partial write matters most: the call fails after it has begun filling the array, and the
    // memory must still be released.
    for (const Sim::FaultKind fault :
         {Sim::FaultKind::AccessViolation, Sim::FaultKind::AccessViolationAfterPartialWrite,
          Sim::FaultKind::Throw}) {
        game.game.set_fault(kGetItems, fault);
        UObject* ch = character({apple});
        EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), ch, queries_spent)), -1);
        EXPECT_EQ(game.world.outstanding_engine_blocks(), 0u);
    }
    // Cleared so that the checks below fail for their own reasons and not through the injected
    // fault.
    game.game.set_fault(kGetItems, Sim::FaultKind::None);

    Sim::CharacterDesc without_inventory;
    without_inventory.has_inventory = false;
    EXPECT_EQ(printed_count(count_character_loot(
                  mod.classify_context(), game.game.spawn_character(without_inventory), queries_spent)),
              -1);

    UObject* miscounted = character({apple});
    // The list holds one apple but claims 4097, one above the limit, so the reported count alone
    // must lead to the refusal.
    game.game.set_inventory_reported_count(miscounted, 4097);
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), miscounted, queries_spent)), -1);
    // No failure above may leave an entry, or an unknown count would be served later in place of a
    // new query.
    EXPECT_TRUE(mod.caches.character_loot_cache.empty());
}

TEST_F(ClassifyCharacterLoot, NothingToAsk) {
    UObject* ch = character({});
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), nullptr, queries_spent)), -1);
    mod.symbols.set(GameFunctions::kGetItems, nullptr);
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), ch, queries_spent)), -1);
    // Both refusals come before the budget is charged and before GetInventory is called.
    EXPECT_EQ(queries_spent, 0);
    EXPECT_EQ(game_queries(), 0u);
}

TEST_F(ClassifyCharacterLoot, CorpseCountedTwice30TicksApartAsksOnce) {
    UObject* apple = item(L"ItFo_Apple_C");
    UObject* corpse = character({apple, apple});
    const struct {
        std::uint32_t tick;
        // An entry serves for less than 120 ticks from its query: at 3119 its age is 119 and it is
        // used, at 3120 it is 120 and the game is asked again. The hits in between do not renew
        // it, or 3120 would be a hit as well.
        bool asks;
    } passes[] = {{3000, true}, {3030, false}, {3060, false}, {3119, false}, {3120, true}};
    for (const auto& pass : passes) {
        mod.driver.tick_count = pass.tick;
        queries_spent = 0;
        const std::uint64_t before = game_queries();
        EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), corpse, queries_spent)), 2)
            << pass.tick;
        EXPECT_EQ(game_queries() > before, pass.asks) << pass.tick;
        EXPECT_EQ(queries_spent, pass.asks ? 1 : 0) << pass.tick;
    }
}

TEST_F(ClassifyCharacterLoot, SpentBudgetFallsBackToAnyEntryOrZero) {
    UObject* apple = item(L"ItFo_Apple_C");
    UObject* known = character({apple, apple, apple});
    UObject* unknown = character({apple});
    mod.driver.tick_count = 100;
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), known, queries_spent)), 3);
    // The cached 3 is now out of date, which lets the checks below tell an old entry from a fresh
    // count.
    game.game.set_inventory(known, {apple});

    mod.driver.tick_count = 5000;
    // 32 is the whole budget. The known character's entry is 4900 ticks old, far past its normal
    // life, but is still used as the best answer left; the unknown one has no entry and yields 0,
    // not -1.
    queries_spent = 32;
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), unknown, queries_spent)), 0);
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), known, queries_spent)), 3);
    EXPECT_EQ(queries_spent, 32);
    EXPECT_EQ(game_queries(), 1u);

    // With the tick still at 5000, both are asked again. So the fallback neither stored the 0 nor
    // renewed the old entry, and the known character drops from 3 to 1.
    queries_spent = 0; // the next pass
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), unknown, queries_spent)), 1);
    EXPECT_EQ(printed_count(count_character_loot(mod.classify_context(), known, queries_spent)), 1);
    EXPECT_EQ(queries_spent, 2);
}

TEST_F(ClassifyCharacterLoot, EachFreshQueryTakesOneFromTheBudget) {
    UObject* apple = item(L"ItFo_Apple_C");
    std::vector<UObject*> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(character({apple}));
    }
    std::int32_t counted = 0;
    for (UObject* ch : crowd) {
        counted += printed_count(count_character_loot(mod.classify_context(), ch, queries_spent));
    }
    // The first 32 of 40 characters give one apple each and the last 8 fall back to 0. Had those
    // returned -1, the sum would be 24.
    EXPECT_EQ(counted, 32);
    EXPECT_EQ(queries_spent, 32);
    EXPECT_EQ(game_queries(), 32u);
}

} // namespace
} // namespace Lanternwick
