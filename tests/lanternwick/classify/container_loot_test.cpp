// Container contents read along the game's memory chain: what counts, where the chain breaks, the caps on
// every length, and the short-lived cache.
#include "tests/support/ready_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Lanternwick {
namespace {

using namespace Sim::GameLayout;
using Testing::ReadyWorld;

// The chain these tests damage runs from the actor to its module owner, then to an array of module
// pointers, the container module, its array of slot records, and the entries of each slot. Both
// arrays hold the data pointer first and the count 8 bytes later. A break on the way must give an
// unknown count, which printed_count shows as -1, while 0 means a container that was read and
// found empty.
class ClassifyContainerLoot : public ::testing::Test {
protected:
    // `reuse_address` asks for the new chest to be built where a destroyed object stood. Tests
    // that use it assert the resulting address, since their point is lost if it differs.
    UObject* chest(std::vector<Sim::ContainerSlot> slots, void* reuse_address = nullptr) {
        Sim::InteractiveDesc desc;
        desc.has_container = true;
        desc.slots = std::move(slots);
        desc.reuse_address = reuse_address;
        return game.game.spawn_interactive(desc);
    }

    Sim::ContainerSlot slot(std::vector<Sim::ContainerEntry> entries) { return {0, std::move(entries)}; }
    // All n entries name the same apple object with quantity 1, so a result of n shows that
    // entries are counted, not distinct items.
    Sim::ContainerSlot apples(std::size_t n) { return slot(std::vector<Sim::ContainerEntry>(n, {apple, 1})); }

    // Memory the game itself never writes, as a damaged or half-built object would show it: each of these
    // overwrites one field of the chain the mod walks.
    UObject* owner_of(UObject* actor) { return game.world.read<UObject*>(actor, kModuleOwner); }
    // The index is not checked against the module count, so callers must pass one that exists.
    UObject* module_at(UObject* actor, std::size_t index) {
        return game.world.read<UObject**>(owner_of(actor), kOwnerModules)[index];
    }
    // Builds a new array of 8-byte pointers and points the owner at it, with count and capacity
    // both set to the number of modules. Read anything still needed from the old array before the
    // call.
    void set_modules(UObject* actor, const std::vector<UObject*>& modules) {
        std::byte* data = game.world.alloc_game_memory(8 * modules.size());
        for (std::size_t i = 0; i < modules.size(); ++i) {
            game.world.write(data, 8 * i, modules[i]);
        }
        game.world.write(owner_of(actor), kOwnerModules, data);
        game.world.write(owner_of(actor), kOwnerModules + 8, static_cast<std::int32_t>(modules.size()));
        game.world.write(owner_of(actor), kOwnerModules + 12, static_cast<std::int32_t>(modules.size()));
    }
    // Changes the count alone and leaves the data pointer, so a test can tell whether the count is
    // respected even though valid modules are still there.
    void set_module_count(UObject* actor, std::int32_t count) {
        game.world.write(owner_of(actor), kOwnerModules + 8, count);
    }
    void set_slot_count(UObject* actor, std::int32_t count) {
        game.world.write(game.game.container_module(actor), kModuleSlots + 8, count);
    }
    // Records lie side by side, kSlotSize bytes each, so index 1 is the second slot. The index is
    // not checked here.
    std::byte* slot_record(UObject* actor, std::size_t index) {
        return game.world.read<std::byte*>(game.game.container_module(actor), kModuleSlots) +
               index * kSlotSize;
    }

    // Declared first because the mod reference and both items below are taken from it during
    // construction.
    ReadyWorld game;
    LanternwickMod& mod = game.m();
    UObject* apple = game.game.spawn_item(L"ItFo_Apple_C");
    UObject* fur = game.game.spawn_item(L"ItAt_WolfFur_C");
};

TEST_F(ClassifyContainerLoot, CountsAndBrokenChains) {
    // Its pointer is kept after the destruction and serves twice below: as an entry that names a
    // dead item, and as an address where a slot record cannot be read.
    UObject* gone = game.game.spawn_item(L"ItFo_Apple_C");
    game.game.destroy(gone);
    const auto furniture = [&] { return game.game.spawn_interactive({.class_name = L"BP_Bench_C"}); };
    // `build` is a function so that each actor is spawned and damaged just before it is counted,
    // and no case works on the leftovers of another.
    const struct {
        const char* what;
        std::function<UObject*()> build;
        std::int32_t count;
    } cases[] = {
        {"quantity 5 counts once, 0 and below not",
         [&] {
             // Quantity only decides whether an entry counts: 5 adds one, 0 and -3 add nothing, so
             // the total is 1 and not 5 or 2.
             return chest({slot({{apple, 5}, {apple, 0}, {apple, -3}})});
         },
         1},
        {"entries over several slots",
         [&] {
             return chest({apples(2), apples(3)});
         },
         5},
        {"empty slot between full ones",
         [&] {
             return chest({apples(1), slot({}), apples(1)});
         },
         2},
        {"only empty slots",
         [&] {
             // Known to be empty, hence 0. Returning -1 here would mix up an empty chest with one
             // that could not be read.
             return chest({slot({}), slot({})});
         },
         0},
        {"null and destroyed items",
         [&] {
             // Unusable items are passed over without breaking the chain: the apple after them
             // still counts.
             return chest({slot({{nullptr, 1}, {gone, 1}, {apple, 1}})});
         },
         1},
        {"no container module: furniture", furniture, -1},
        {"container module after another and a null",
         [&] {
             UObject* actor = chest({apples(1)});
             // The argument list is evaluated before set_modules runs, so module_at still reads
             // the original array. The null in the middle must be skipped, not taken for the end.
             set_modules(actor, {module_at(actor, 0), nullptr, game.game.container_module(actor)});
             return actor;
         },
         1},
        {"no module owner",
         [&] {
             UObject* actor = chest({apples(1)});
             game.world.write(actor, kModuleOwner, static_cast<UObject*>(nullptr));
             return actor;
         },
         -1},
        {"module count 0",
         [&] {
             UObject* actor = chest({apples(1)});
             // The module pointers are still in place, so the -1 comes from the count alone.
             set_module_count(actor, 0);
             return actor;
         },
         -1},
        {"64 modules",
         [&] {
             UObject* actor = chest({apples(1)});
             // 63 nulls and then the container make 64 modules, so the container sits at index 63,
             // the last place the walk has to reach.
             std::vector<UObject*> modules(63, nullptr);
             modules.push_back(game.game.container_module(actor));
             set_modules(actor, modules);
             return actor;
         },
         1},
        {"65 modules",
         [&] {
             UObject* actor = chest({apples(1)});
             // Every pointer is the container module, so looking at the first would be enough to
             // find it. The -1 therefore shows that a count above 64 is refused outright, not cut
             // down to 64.
             set_modules(actor, std::vector<UObject*>(65, game.game.container_module(actor)));
             return actor;
         },
         -1},
        {"slot count 0",
         [&] {
             UObject* actor = chest({apples(1)});
             // No slots at all is unknown, unlike the chest above whose slots exist but are empty
             // and which gives 0.
             set_slot_count(actor, 0);
             return actor;
         },
         -1},
        {"64 slots", [&] { return chest(std::vector<Sim::ContainerSlot>(64, apples(1))); }, 64},
        {"65 slots", [&] { return chest(std::vector<Sim::ContainerSlot>(65, apples(1))); }, -1},
        {"256 entries in a slot", [&] { return chest({apples(256)}); }, 256},
        {"257 entries in a slot",
         [&] {
             // The first slot is readable and holds one apple, yet the result is -1 and not 1: a
             // slot over the limit discards what was already counted.
             return chest({apples(1), apples(257)});
         },
         -1},
        {"negative entry count",
         [&] {
             UObject* actor = chest({apples(1), slot({})});
             game.world.write(slot_record(actor, 1), kSlotEntryCount, std::int32_t{-1});
             return actor;
         },
         -1},
        {"a slot whose entry count cannot be read",
         [&] {
             UObject* actor = chest({apples(1)});
             // The slot count stays 1, so the count passes its check and the reader goes on to a
             // record it cannot read.
             game.world.write(game.game.container_module(actor), kModuleSlots, gone);
             return actor;
         },
         -1},
        {"entries without data",
         [&] {
             UObject* actor = chest({apples(1), apples(1)});
             // The entry count of the second slot is still 1, so a null data pointer contradicts
             // it. The apple in the first slot does not save the result.
             game.world.write(slot_record(actor, 1), kSlotEntries, static_cast<std::byte*>(nullptr));
             return actor;
         },
         -1},
    };
    for (const auto& c : cases) {
        UObject* actor = c.build();
        // The last argument switches the cache off, so each result comes from walking the memory
        // as it is now.
        EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, false)), c.count)
            << c.what;
    }
}

// Containers hold what the player may take: only trophies are filtered, and only on request; items of the
// classes that never count on a character count here.
TEST_F(ClassifyContainerLoot, OnlyTrophiesAreLeftOut) {
    UObject* fists = game.game.spawn_item(L"HumanFists");
    // Two entries with quantities 1 and 2: the full count is 2 entries, not 3 pieces.
    UObject* trophies_only = chest({slot({{fur, 1}, {fur, 2}})});
    UObject* mixed = chest({slot({{fur, 1}, {fists, 1}})});

    // Both chests are counted under each setting. Switched off, the fur entries drop out and leave
    // 0 and 1. Switched on, both chests give 2. The uncached calls make the change visible at
    // once.
    mod.settings.get<SettingId::HighlightTrophies>() = false;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), trophies_only, false)), 0);
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), mixed, false)), 1);
    mod.settings.get<SettingId::HighlightTrophies>() = true;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), trophies_only, false)), 2);
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), mixed, false)), 2);
}

TEST_F(ClassifyContainerLoot, UnusableActorOrMissingModuleClass) {
    UObject* actor = chest({apples(1)});
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), nullptr, false)), -1);
    mod.symbols.container_module_class = nullptr;
    // Asked with the cache on, so that the check below proves something: an unknown result must
    // leave no entry behind.
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), -1);
    EXPECT_TRUE(mod.caches.container_loot_cache.empty());
}

TEST_F(ClassifyContainerLoot, CachedCountIsReusedBelow120Ticks) {
    UObject* actor = chest({slot({{apple, 1}})});
    const auto take_the_apple = [&](std::int32_t quantity) {
        // Quantity 0 keeps the slot and its entry but makes the entry not count. The chest then
        // reads as 0, which is a known count and may be cached, and not as unknown.
        game.game.set_container(actor, {slot({{apple, quantity}})});
    };

    mod.driver.tick_count = 1000;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 1);
    take_the_apple(0);
    // 1119 - 1000 = 119, still below 120, so the old count of 1 is served although the chest now
    // reads as empty.
    mod.driver.tick_count = 1119;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 1);
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, false)),
              0); // a fresh count is neither cached nor read from it
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 1);
    // The age is now exactly 120, which is too old: the chest is counted again and the result 0 is
    // stored with stamp 1120.
    mod.driver.tick_count = 1120;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 0);
    take_the_apple(1);
    // 1200 - 1120 = 80, so the stored 0 is served. Had the renewal kept the stamp 1000, the age
    // would be 200 and the apple put back would be seen.
    mod.driver.tick_count = 1200;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 0);
}

TEST_F(ClassifyContainerLoot, UnknownCountsAreNotCached) {
    UObject* furniture = game.game.spawn_interactive({.class_name = L"BP_Bench_C"});
    // Leaving unknown results out means that each later call walks the chain again, so an object
    // that is completed in the meantime is not held at -1.
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), furniture, true)), -1);
    EXPECT_TRUE(mod.caches.container_loot_cache.empty());
}

// A cached count belongs to the object it was taken from, not to whatever later lives at its address.
TEST_F(ClassifyContainerLoot, EntryOfAGoneActorIsNotReused) {
    UObject* actor = chest({apples(3)});
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 3);

    game.game.destroy(actor);
    // The tick count has not moved since the count of 3 was stored, so age cannot expire the
    // entry. Only a check of the object's identity can lead to the fresh count of 1.
    UObject* successor = chest({apples(1)}, actor);
    ASSERT_EQ(successor, actor);
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), successor, true)), 1);
}

} // namespace
} // namespace Lanternwick
