// The game's ownership answer: relation bits, the readiness of world items, the blacklist of objects whose
// query faulted, and the short-lived cache.
#include "tests/support/small_world.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace Lanternwick {
namespace {

using Testing::read_param;
using Testing::SmallWorld;
using Testing::write_param;

// Player offset where the constructor stores the identity pointer. The identity test reads back
// what the query passed as its first parameter and expects this pointer.
inline constexpr std::size_t kIdentity = 0x938;
// Item offset of a 64-bit value the query checks before it asks about an item: 0 means not ready,
// while the values 1 and 0x7FF012345670 used below both count as ready.
inline constexpr std::size_t kReadiness = 0x2E0;

// Each test gets a fresh world, a mod wired to it and the two native relation functions. Tests set
// the relation byte per object, then compare the query's answer with the number of native calls,
// which shows whether the game was asked at all.
class ClassifyOwnership : public ::testing::Test {
protected:
    // The body runs after the member initialisers below, so the spawned objects it wires into the
    // mod already exist. The item starts out ready and the player starts out with an identity.
    ClassifyOwnership() {
        game.world.write(player, kIdentity, identity);
        game.world.write(item, kReadiness, std::uint64_t{1});
        mod.tracker.player = player;
        mod.ownership_subsystem = subsystem;
        mod.symbols.own_item_fn = own_item;
        mod.symbols.own_object_fn = own_object;
    }

    // Runs after each test, so a rule broken in the simulated world fails a test whose own
    // expectations all held.
    ~ClassifyOwnership() override { EXPECT_EQ(game.violations(), ""); }

    // Both relation functions use this body. The parameter block holds the identity at 0, the
    // object at 8 and the result byte at 16. An object with no entry in the map gets relation 0
    // through operator[], which the query reads as allowed.
    Sim::NativeFunction relation_native() {
        return [this](Sim::Call& call) {
            asked_identity = read_param<UObject*>(call, 0);
            write_param(call, 16, relations[read_param<UObject*>(call, 8)]);
        };
    }

    // Builds the whole log line so the test can compare it exactly. The address is padded to
    // twelve upper-case hex digits: 0x1A2B appears as 0x000000001A2B.
    std::wstring blacklist_line(const UObject* object) const {
        return fmt::format(L"[LWK] ownership query faulted on obj=0x{:012X} — blacklisted\n",
                           reinterpret_cast<std::uintptr_t>(object));
    }

    // Declaration order matters from here on: the classes need the world, the functions need their
    // class, and the spawned objects need theirs. Moving a member above one it uses would read it
    // before it is initialised.
    SmallWorld game;
    LanternwickMod& mod = *game.mod;
    std::map<const UObject*, std::uint8_t> relations;
    UObject* asked_identity = nullptr;

    UClass* subsystem_class = game.define_class(L"/Script/G1R.OwnershipSubsystem");
    UClass* actor_class = game.define_class(L"/Script/G1R.InteractiveObjectActor");
    UClass* player_class = game.define_class(L"/Game/Player.PlayerCharacterBP_C");
    // 17 bytes are two 8-byte pointers plus the result byte at offset 16, which matches what
    // relation_native reads and writes.
    UFunction* own_item = game.define_function(subsystem_class, L"GetOwnershipRelationOfItemInWorld", 17, 16,
                                               relation_native());
    UFunction* own_object = game.define_function(
        subsystem_class, L"GetOwnershipRelationOfInteractiveObjectInWorld", 17, 16, relation_native());
    UObject* subsystem = game.world.spawn(subsystem_class, L"OwnershipSubsystem");
    UObject* player = game.world.spawn(player_class, L"Player");
    UObject* identity = game.world.spawn(actor_class, L"PlayerIdentity");
    UObject* chest = game.world.spawn(actor_class, L"Chest");
    UObject* item = game.world.spawn(actor_class, L"Sword");
};

// The mask is 0x10 | 0x20 = 0x30. 0xCF has every other bit set and 0xCF & 0x30 is 0, so it must be
// allowed; 0xFF contains both bits and is forbidden.
TEST_F(ClassifyOwnership, ForbiddenWhenBit0x10Or0x20IsSet) {
    const struct {
        std::uint8_t relation;
        bool forbidden;
    } cases[] = {{0x10, true},  {0x20, true},  {0x30, true},  {0xFF, true}, {0x00, false},
                 {0x01, false}, {0x08, false}, {0x40, false}, {0xCF, false}};
    // The uncached query is used on purpose here, since a cached answer from one case would hide
    // the relation set by the next.
    for (const auto& c : cases) {
        relations[chest] = c.relation;
        relations[item] = c.relation;
        EXPECT_EQ(query_ownership(mod.classify_context(), chest, false), c.forbidden) << int{c.relation};
        EXPECT_EQ(query_ownership(mod.classify_context(), item, true), c.forbidden) << int{c.relation};
    }
    EXPECT_EQ(asked_identity, identity);
    // Nine cases give nine calls of each function, so the item flag picks exactly one of the two
    // functions per query.
    EXPECT_EQ(game.world.call_count(own_object), std::size(cases));
    EXPECT_EQ(game.world.call_count(own_item), std::size(cases));
}

TEST_F(ClassifyOwnership, NothingToAskAnswersAllowed) {
    // The chest is forbidden, so a false answer below can come only from the query not asking, not
    // from a harmless relation.
    relations[chest] = 0x10;
    // Nothing is written at kIdentity for this player, unlike the fixture's own player.
    UObject* other_player = game.world.spawn(player_class, L"Player2");
    UObject* gone_identity = game.world.spawn(actor_class, L"Gone");
    game.world.destroy(gone_identity);
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"no ownership subsystem", [&] { mod.ownership_subsystem.Reset(); }},
        {"no player", [&] { mod.tracker.player.Reset(); }},
        {"player without identity", [&] { mod.tracker.player = other_player; }},
        {"identity gone", [&] { game.world.write(player, kIdentity, gone_identity); }},
        {"no relation function", [&] { mod.symbols.own_object_fn = nullptr; }},
    };
    // Each round first puts back the four things a case can take away, so exactly one is absent
    // when the query runs.
    for (const auto& c : cases) {
        mod.ownership_subsystem = subsystem;
        mod.tracker.player = player;
        mod.symbols.own_object_fn = own_object;
        game.world.write(player, kIdentity, identity);
        c.arrange();
        EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false)) << c.what;
    }
    // Checked once at the end: none of the five cases may reach the native function.
    EXPECT_EQ(game.world.call_count(own_object), 0u);
}

// The allowed answer for an unready item goes into the cache like a real one. It is stored at tick
// 500, so it still holds at 619 (age 119) and is asked again at 620 (age 120).
TEST_F(ClassifyOwnership, UnreadyItemIsNotAskedAndTheAnswerIsKept) {
    relations[item] = 0x10;
    game.world.write(item, kReadiness, std::uint64_t{0});
    mod.tick_count = 500;
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), item, true));
    EXPECT_EQ(game.world.call_count(own_item), 0u);

    // The item is ready from here on, yet the next query still answers false, which shows that the
    // cached answer is consulted before the readiness.
    game.world.write(item, kReadiness, std::uint64_t{0x7FF012345670});
    mod.tick_count = 619;
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), item, true));
    EXPECT_EQ(game.world.call_count(own_item), 0u);
    mod.tick_count = 620;
    EXPECT_TRUE(query_ownership_cached(mod.classify_context(), item, true));
    EXPECT_EQ(game.world.call_count(own_item), 1u);
}

// A function whose parameter block outgrew the mod's is refused by the guard: nothing faulted, so nothing
// says so and nothing is blacklisted; the guard names the function once.
TEST_F(ClassifyOwnership, RefusedQueryIsNeitherAFaultNorABlacklisting) {
    relations[chest] = 0x10;
    // The block is declared as 400 bytes instead of 17, while the result stays at 16, so size is
    // the one thing that differs from the working function.
    mod.symbols.own_object_fn = game.define_function(
        subsystem_class, L"GetOwnershipRelationOfInteractiveObjectInWorld2", 400, 16, relation_native());
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    EXPECT_TRUE(game.lines_with(L"blacklisted").empty());
    EXPECT_TRUE(game.lines_with(L"faulted").empty());
    // Two refused queries, one line: the guard does not repeat itself for the same function.
    EXPECT_EQ(game.lines_with(L"parameter block").size(), 1u);

    mod.symbols.own_object_fn = own_object;
    // The same chest answers truthfully once the function fits again, so the refusals left no mark
    // against the object.
    EXPECT_TRUE(query_ownership(mod.classify_context(), chest, false));
}

TEST_F(ClassifyOwnership, FaultingObjectIsBlacklistedOnce) {
    relations[chest] = 0x20;
    game.world.set_fault(own_object, Sim::FaultKind::AccessViolation);
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    // With the fault cleared the native would answer 0x20, forbidden. The two false answers that
    // follow therefore come from the blacklist.
    game.world.set_fault(own_object, Sim::FaultKind::None);
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    // The faulting call is the one counted; the two later queries stop before the game is called.
    EXPECT_EQ(game.world.call_count(own_object), 1u);
    EXPECT_EQ(game.lines_with(L"blacklisted"), std::vector<std::wstring>{blacklist_line(chest)});

    // Another object at the freed address is a stranger to the blacklist.
    game.world.destroy(chest);
    UObject* successor = game.world.spawn_at(chest, actor_class, L"Chest2");
    // The rest of the test has a meaning only if the address really is reused, so a different
    // address ends it here.
    ASSERT_EQ(successor, chest);
    relations[successor] = 0x20;
    EXPECT_TRUE(query_ownership(mod.classify_context(), successor, false));
    EXPECT_EQ(game.world.call_count(own_object), 2u);
    // The successor's query also removes the stale entry, rather than just ignoring it.
    EXPECT_TRUE(mod.caches.ownership_blacklist.empty());
    EXPECT_EQ(game.lines_with(L"blacklisted").size(), 1u);
}

TEST_F(ClassifyOwnership, CachedAnswerLivesBelow120TicksForItsOwnObject) {
    relations[chest] = 0x00;
    // In 32-bit unsigned arithmetic 0xFFFFFFF0 + 119 wraps to 0x67, and 0x67 - 0xFFFFFFF0 gives
    // 119 again. Comparing the age by subtraction therefore works, where comparing against a
    // precomputed end tick would not.
    mod.tick_count = 0xFFFFFFF0; // the stamp arithmetic survives the counter's wrap
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), chest, false));
    relations[chest] = 0x10;
    mod.tick_count = 0xFFFFFFF0 + 119;
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), chest, false));
    mod.tick_count = 0xFFFFFFF0 + 120;
    EXPECT_TRUE(query_ownership_cached(mod.classify_context(), chest, false));
    EXPECT_EQ(game.world.call_count(own_object), 2u);

    // The clock stays where it is, so the forbidden answer stored a moment ago is still young.
    // Only the change of object behind the address can force the third call.
    game.world.destroy(chest);
    UObject* successor = game.world.spawn_at(chest, actor_class, L"Chest2");
    relations[successor] = 0x00;
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), successor, false));
    EXPECT_EQ(game.world.call_count(own_object), 3u);
}

} // namespace
} // namespace Lanternwick
