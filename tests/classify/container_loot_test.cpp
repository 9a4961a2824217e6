// Container contents read along the game's memory chain: what counts, where the chain breaks, the caps on
// every length, and the short-lived cache.
#include "tests/support/small_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace Lanternwick {
namespace {

using Testing::SmallWorld;

// One stack in a slot. In the simulated memory a record takes 0xB0 bytes, with the item pointer at
// 0x08 and the quantity at 0x10.
struct Entry {
    UObject* item;
    std::int32_t quantity;
};

// Describes one slot for module_with. The stored count and the data pointer can be made to
// disagree with the entries, which is how a test builds a damaged slot; a default one is a sound
// empty slot with count 0 and a data pointer that is not null.
struct SlotDesc {
    SlotDesc() = default;
    explicit SlotDesc(std::vector<Entry> written, std::optional<std::int32_t> stored = {},
                      bool no_data = false)
        : entries(std::move(written)), count(stored), null_data(no_data) {}

    std::vector<Entry> entries;
    std::optional<std::int32_t> count; // the stored count, when it differs from the entries written
    bool null_data = false;
};

// Builds the memory chain that the counting code walks: actor 0x318 to the module owner, owner
// 0xA0 and 0xA8 to the module pointers and their count, module 0x168 and 0x170 to the slots and
// their count, slot 0x48 and 0x50 to the entries and their count. The helpers write these offsets
// by hand, so they must change together with the layout the mod reads.
class ClassifyContainerLoot : public ::testing::Test {
protected:
    ClassifyContainerLoot() { mod.symbols.container_module_class = container_module; }

    // An interactive actor whose data-module owner holds these modules (count as stored).
    UObject* actor_with(const std::vector<UObject*>& modules, std::optional<std::int32_t> count = {}) {
        UObject* owner = game.world.spawn(owner_class, L"Owner");
        // At least one element is allocated, so an empty list still has a data pointer and differs
        // from a broken one only by its count.
        std::byte* data = game.world.alloc_game_memory(8 * std::max<std::size_t>(modules.size(), 1));
        for (std::size_t i = 0; i < modules.size(); ++i) {
            game.world.write(data, 8 * i, modules[i]);
        }
        game.world.write(owner, 0xA0, data);
        // An explicit count replaces the real length without changing the data, so a count of 0
        // can sit beside a perfectly good module.
        game.world.write(owner, 0xA8, count.value_or(static_cast<std::int32_t>(modules.size())));
        return actor_owned_by(owner);
    }

    // A null owner is allowed and breaks the chain at its first link.
    UObject* actor_owned_by(UObject* owner) {
        UObject* actor = game.world.spawn(interactive, L"Chest");
        game.world.write(actor, 0x318, owner);
        return actor;
    }

    // Slots are 0x88 bytes apart, and each gets its own block of entries. As with actor_with, the
    // count argument changes only the stored number of slots.
    UObject* module_with(const std::vector<SlotDesc>& slots, std::optional<std::int32_t> count = {}) {
        UObject* module = game.world.spawn(container_module, L"Container");
        std::byte* data = game.world.alloc_game_memory(0x88 * std::max<std::size_t>(slots.size(), 1));
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const SlotDesc& desc = slots[s];
            std::byte* slot = data + 0x88 * s;
            std::byte* entries =
                game.world.alloc_game_memory(0xB0 * std::max<std::size_t>(desc.entries.size(), 1));
            for (std::size_t e = 0; e < desc.entries.size(); ++e) {
                game.world.write(entries + 0xB0 * e, 0x08, desc.entries[e].item);
                game.world.write(entries + 0xB0 * e, 0x10, desc.entries[e].quantity);
            }
            // The entries are written even when the slot is given a null pointer, so null_data
            // hides them and does not remove them.
            game.world.write(slot, 0x48, desc.null_data ? nullptr : entries);
            game.world.write(slot, 0x50, desc.count.value_or(static_cast<std::int32_t>(desc.entries.size())));
        }
        game.world.write(module, 0x168, data);
        game.world.write(module, 0x170, count.value_or(static_cast<std::int32_t>(slots.size())));
        return module;
    }

    UObject* chest(const std::vector<SlotDesc>& slots) { return actor_with({module_with(slots)}); }

    // Makes n separate entries of quantity 1 that all point to the same apple. They count as n,
    // because entries are counted and not distinct items.
    SlotDesc apples(std::size_t n) { return SlotDesc{std::vector<Entry>(n, Entry{apple, 1})}; }

    // Must come first: the mod reference, the classes and the two items below are all made from
    // it, in declaration order.
    SmallWorld game;
    LanternwickMod& mod = *game.mod;
    UClass* interactive = game.define_class(L"/Script/G1R.InteractiveObjectActor");
    UClass* owner_class = game.define_class(L"/Script/G1R.DataModuleOwner");
    UClass* container_module = game.define_class(L"/Script/G1R.DataModule_Container");
    UClass* other_module = game.define_class(L"/Script/G1R.DataModule_Interaction");
    UClass* food = game.define_class(L"/Game/Items.ItFo_Apple_C");
    UClass* trophy = game.define_class(L"/Game/Items.ItAt_WolfFur_C");
    UObject* apple = game.world.spawn(food, L"Apple");
    UObject* fur = game.world.spawn(trophy, L"WolfFur");
};

TEST_F(ClassifyContainerLoot, CountsAndBrokenChains) {
    UObject* gone = game.world.spawn(food, L"Eaten");
    game.world.destroy(gone);
    // A module whose slot records lie in memory that cannot be read.
    const auto unreadable_slots = [&] {
        UObject* module = game.world.spawn(container_module, L"Container");
        // The slot pointer leads to the destroyed item, while the slot count of 1 is within the
        // limits. The walk therefore gets as far as reading the slot, and it is that read which
        // fails.
        game.world.write(module, 0x168, gone);
        game.world.write(module, 0x170, std::int32_t{1});
        return actor_with({module});
    };
    // A result of 0 means a container that was read and holds nothing to take; -1 means there is
    // no container or its contents could not be established. Each world is built by a function
    // just before it is counted.
    const struct {
        const char* what;
        std::function<UObject*()> build;
        std::int32_t count;
    } cases[] = {
        {"quantity 5 counts once, 0 and below not",
         [&] {
             // Quantities are not added up: 5 makes one countable entry, and 0 and -3 make none,
             // so the result is 1 and not 5 or 2.
             return chest({SlotDesc{{{apple, 5}, {apple, 0}, {apple, -3}}}});
         },
         1},
        {"entries over several slots",
         [&] {
             return chest({apples(2), apples(3)});
         },
         5},
        {"empty slot between full ones",
         [&] {
             // A null data pointer is harmless when the slot's count is 0: the walk goes on and
             // both neighbours count. With a count of 1, as in the last case, the same null makes
             // the container unknown.
             return chest({apples(1), SlotDesc{{}, 0, true}, apples(1)});
         },
         2},
        {"only empty slots",
         [&] {
             return chest({SlotDesc{}, SlotDesc{}});
         },
         0},
        {"null and destroyed items",
         [&] {
             return chest({SlotDesc{{{nullptr, 1}, {gone, 1}, {apple, 1}}}});
         },
         1},
        {"no container module: furniture", [&] { return actor_with({game.world.spawn(other_module, L"M")}); },
         -1},
        {"container module after another and a null",
         [&] {
             return actor_with({game.world.spawn(other_module, L"M"), nullptr, module_with({apples(1)})});
         },
         1},
        {"no module owner", [&] { return actor_owned_by(nullptr); }, -1},
        {"module count 0", [&] { return actor_with({module_with({apples(1)})}, 0); }, -1},
        {"64 modules",
         [&] {
             // 63 nulls put the container module in the 64th and last permitted place, so nulls
             // are passed over and the limit is inclusive. In the next case the very first of 65
             // modules is a good container, yet the length alone gives -1.
             std::vector<UObject*> modules(63, nullptr);
             modules.push_back(module_with({apples(1)}));
             return actor_with(modules);
         },
         1},
        {"65 modules", [&] { return actor_with(std::vector<UObject*>(65, module_with({apples(1)}))); }, -1},
        {"slot count 0", [&] { return actor_with({module_with({apples(1)}, 0)}); }, -1},
        {"64 slots", [&] { return chest(std::vector<SlotDesc>(64, apples(1))); }, 64},
        {"65 slots", [&] { return chest(std::vector<SlotDesc>(65, apples(1))); }, -1},
        {"256 entries in a slot", [&] { return chest({apples(256)}); }, 256},
        {"257 entries in a slot",
         [&] {
             // The first slot is sound and would give 1, but one slot over the limit of 256 makes
             // the whole container unknown; no partial count is returned.
             return chest({apples(1), apples(257)});
         },
         -1},
        {"negative entry count",
         [&] {
             return chest({apples(1), SlotDesc{{}, -1}});
         },
         -1},
        {"a slot whose entry count cannot be read", unreadable_slots, -1},
        {"entries without data",
         [&] {
             return chest({apples(1), SlotDesc{{{apple, 1}}, 1, true}});
         },
         -1},
    };
    for (const auto& c : cases) {
        UObject* actor = c.build();
        // Passing false keeps the cache out of it, so every case tests the walk itself.
        EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, false)), c.count)
            << c.what;
    }
    // Covers all cases at once: the broken chains, too, must be turned down without the world
    // recording a violation.
    EXPECT_EQ(game.violations(), "");
}

// Containers hold what the player may take: only trophies are filtered, and only on request.
TEST_F(ClassifyContainerLoot, OnlyTrophiesAreLeftOut) {
    // Apples are put on the list that keeps items out of a character's count. The mixed chest
    // still counts its apple, so that list has no effect on containers.
    mod.symbols.unlootable_classes[0] = food;
    UObject* trophies_only = chest({SlotDesc{{{fur, 1}, {fur, 2}}}});
    UObject* mixed = chest({SlotDesc{{{fur, 1}, {apple, 1}}}});

    // With trophies off, a chest of nothing but furs gives 0 and not -1, since its contents are
    // known. With trophies on, the two fur entries of quantity 1 and 2 give 2 and not 3.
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
    // The chest itself is sound, but without the class to compare with no module can be recognised
    // as a container. The call allows caching, so the empty cache below shows that this -1 was not
    // stored.
    mod.symbols.container_module_class = nullptr;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), -1);
    EXPECT_TRUE(mod.caches.container_loot_cache.empty());
}

TEST_F(ClassifyContainerLoot, CachedCountIsReusedBelow120Ticks) {
    UObject* module = module_with({SlotDesc{{{apple, 1}}}});
    UObject* actor = actor_with({module});
    // Follows the module's slot pointer and then the first slot's entry pointer, so the quantity
    // can be changed in place while the objects and pointers stay the same.
    std::byte* entries = game.world.read<std::byte*>(game.world.read<std::byte*>(module, 0x168), 0x48);
    const auto take_the_apple = [&](std::int32_t quantity) { game.world.write(entries, 0x10, quantity); };

    mod.tick_count = 1000;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 1);
    take_the_apple(0);
    // At an age of 1119 - 1000 = 119 ticks the cached 1 still answers although the apple is gone.
    // The uncached call sees 0, and the cached call after it still gives 1, so the fresh result
    // did not replace the entry.
    mod.tick_count = 1119;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 1);
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, false)),
              0); // a fresh count is neither cached nor read from it
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 1);
    // The age is now exactly 120, so the entry has expired; the chest is counted again and the 0
    // is stored with tick 1120.
    mod.tick_count = 1120;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 0);
    take_the_apple(1);
    // Only 80 ticks after the recount, the returned apple is not noticed yet. This shows that a
    // count of 0 is cached like any other.
    mod.tick_count = 1200;
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 0);
}

TEST_F(ClassifyContainerLoot, UnknownCountsAreNotCached) {
    // An owner whose only module is of another class gives -1. Nothing is stored for it, so an
    // actor that could not be counted is examined afresh on the next call.
    UObject* furniture = actor_with({game.world.spawn(other_module, L"M")});
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), furniture, true)), -1);
    EXPECT_TRUE(mod.caches.container_loot_cache.empty());
}

// A cached count belongs to the object it was taken from, not to whatever later lives at its address.
TEST_F(ClassifyContainerLoot, EntryOfAGoneActorIsNotReused) {
    UObject* module = module_with({apples(3)});
    UObject* actor = actor_with({module});
    // Read before the actor is destroyed, because its successor has to be linked to the same owner
    // and so to the same modules.
    const UObject* owner = game.world.read<UObject*>(actor, 0x318);
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), actor, true)), 3);

    game.world.destroy(actor);
    // The new actor has the same address, and the tick has not moved. A cache that went by address
    // and age alone would therefore return the old 3.
    UObject* successor = game.world.spawn_at(actor, interactive, L"Chest2");
    ASSERT_EQ(successor, actor);
    game.world.write(successor, 0x318, owner);
    // Lowers the first slot's stored entry count from 3 to 1, so that a fresh count can be told
    // from the remembered one.
    game.world.write(game.world.read<std::byte*>(module, 0x168), 0x50, std::int32_t{1});
    EXPECT_EQ(printed_count(count_container_items(mod.classify_context(), successor, true)), 1);
}

} // namespace
} // namespace Lanternwick
