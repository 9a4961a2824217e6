// The game's ownership answer: relation bits, the readiness of world items, the blacklist of objects whose
// query faulted, and the short-lived cache.
#include "Unreal/FFrame.hpp"
#include "game/functions.h"
#include "tests/support/ready_world.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace Lanternwick {
namespace {

using Testing::ReadyWorld;

inline constexpr std::wstring_view kOwnItem =
    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld";
inline constexpr std::wstring_view kOwnObject =
    L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld";

// The bool passed to a query chooses the game function: true asks about an item in the world,
// false about an interactive object. query_ownership asks each time, while query_ownership_cached
// may serve an earlier answer, so tests of faults and refusals use the former to keep the cache
// from hiding a result.
class ClassifyOwnership : public ::testing::Test {
protected:
    // Tests compare the complete log line, so the upper-case address padded to 12 digits and the
    // line break must match exactly.
    std::wstring blacklist_line(const UObject* object) const {
        return fmt::format(L"[LWK] ownership query faulted on obj=0x{:012X} — blacklisted\n",
                           reinterpret_cast<std::uintptr_t>(object));
    }

    // A chest built where the one before it was destroyed.
    UObject* successor_of(UObject* gone) {
        // The class is left at its default, as for the fixture's chest, so the successor differs
        // from it in identity and not in kind.
        Sim::InteractiveDesc desc;
        desc.reuse_address = gone;
        return game.game.spawn_interactive(desc);
    }

    ReadyWorld game;
    LanternwickMod& mod = game.m();
    UObject* chest = game.game.spawn_interactive({});
    UObject* item = game.game.spawn_interactive({.class_name = L"BP_WorldItem_Sword_C"});
};

TEST_F(ClassifyOwnership, ForbiddenWhenBit0x10Or0x20IsSet) {
    // The identity the game is asked about, as each call hands it over.
    std::vector<UObject*> asked;
    for (std::wstring_view path : {kOwnItem, kOwnObject}) {
        game.world.add_post_hook(
            game.game.function(path),
            [&asked](RC::Unreal::UnrealScriptFunctionCallableContext& context, void*) {
                UObject* identity = nullptr;
                // The identity is the first parameter, so it is read from the start of the
                // parameter block. memcpy avoids assumptions about the block's type.
                std::memcpy(&identity, context.TheStack.Locals(), sizeof(identity));
                asked.push_back(identity);
            },
            nullptr);
    }
    // Only the mask 0x30 matters: 0xFF & 0x30 is not zero, so it forbids, while 0xCF has every
    // other bit set and 0xCF & 0x30 is 0, so it allows.
    const struct {
        std::uint8_t relation;
        bool forbidden;
    } cases[] = {{0x10, true},  {0x20, true},  {0x30, true},  {0xFF, true}, {0x00, false},
                 {0x01, false}, {0x08, false}, {0x40, false}, {0xCF, false}};
    for (const auto& c : cases) {
        game.game.set_relation(chest, c.relation);
        game.game.set_relation(item, c.relation);
        EXPECT_EQ(query_ownership(mod.classify_context(), chest, false), c.forbidden) << int{c.relation};
        EXPECT_EQ(query_ownership(mod.classify_context(), item, true), c.forbidden) << int{c.relation};
    }
    // Nine relations asked about two objects make 18 calls, each with the player's ownership
    // identity. The two counts below show that each object went to its own function, nine times
    // each.
    EXPECT_EQ(asked, std::vector<UObject*>(2 * std::size(cases), game.game.ownership_identity()));
    EXPECT_EQ(game.calls_of(kOwnObject), std::size(cases));
    EXPECT_EQ(game.calls_of(kOwnItem), std::size(cases));
}

TEST_F(ClassifyOwnership, NothingToAskAnswersAllowed) {
    // The chest is forbidden, so a query that did get through would answer true and fail the test.
    game.game.set_relation(chest, 0x10);
    UObject* player = game.game.player();
    // Saved here because the last case clears the symbol, and the loop needs the function to
    // restore it.
    UFunction* own_object = mod.symbols.get(GameFunctions::kOwnObject).function;
    Sim::CharacterDesc other;
    other.class_name = L"PlayerCharacterBP_C";
    UObject* other_player = game.game.spawn_character(other); // a player character without an identity
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"no ownership subsystem", [&] { mod.driver.ownership_subsystem.Reset(); }},
        {"no player", [&] { mod.tracker.player.Reset(); }},
        {"player without identity", [&] { mod.tracker.player = other_player; }},
        {"identity gone",
         [&] {
             // The player's field still names the identity the game has destroyed.
             UObject* identity = game.game.ownership_identity();
             // The pointer must be read before this call and written back after it, otherwise the
             // field would not hold the stale identity the case is about.
             game.game.set_player_identity(false);
             game.world.write(player, Sim::GameLayout::kOwnershipIdentity, identity);
         }},
        {"no relation function", [&] { mod.symbols.set(GameFunctions::kOwnObject, nullptr); }},
    };
    for (const auto& c : cases) {
        // Everything a case may have taken away is put back first, so each case lacks exactly one
        // thing.
        mod.driver.ownership_subsystem = game.game.subsystem(Sim::Subsystem::Ownership);
        mod.tracker.player = player;
        mod.symbols.set(GameFunctions::kOwnObject, own_object);
        game.game.set_player_identity(true);
        c.arrange();
        EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false)) << c.what;
    }
    // An answer of false alone could also come from the game. No calls at all shows that the query
    // stopped before reaching it.
    EXPECT_EQ(game.calls_of(kOwnObject), 0u);
}

TEST_F(ClassifyOwnership, UnreadyItemIsNotAskedAndTheAnswerIsKept) {
    game.game.set_relation(item, 0x10);
    game.game.set_ready(item, false);
    mod.driver.tick_count = 500;
    // The item is forbidden but not ready, so the answer is false without a call, and that answer
    // is stored with stamp 500.
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), item, true));
    EXPECT_EQ(game.calls_of(kOwnItem), 0u);

    // Any world-item definition makes it ready, whatever its address.
    game.world.write(item, Sim::GameLayout::kItemReadiness, std::uint64_t{0x7FF012345670});
    // 619 - 500 = 119: the item is ready by now, but the stored answer is still served and the
    // game is not asked.
    mod.driver.tick_count = 619;
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), item, true));
    EXPECT_EQ(game.calls_of(kOwnItem), 0u);
    // At age 120 the stored answer has expired. The game is asked for the first time and the
    // relation 0x10 comes through.
    mod.driver.tick_count = 620;
    EXPECT_TRUE(query_ownership_cached(mod.classify_context(), item, true));
    EXPECT_EQ(game.calls_of(kOwnItem), 1u);
}

// A function whose parameter block outgrew the mod's is refused by the guard: nothing faulted, so nothing
// says so and nothing is blacklisted; the guard names the function once.
TEST_F(ClassifyOwnership, RefusedQueryIsNeitherAFaultNorABlacklisting) {
    game.game.set_relation(chest, 0x10);
    game.game.set_parameter_block_size(kOwnObject, 400);
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    // Asked twice so that the single line about the parameter block proves it is logged once and
    // not per refusal.
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    EXPECT_TRUE(game.lines_with(L"blacklisted").empty());
    EXPECT_TRUE(game.lines_with(L"faulted").empty());
    EXPECT_EQ(game.lines_with(L"parameter block").size(), 1u);
    EXPECT_EQ(game.calls_of(kOwnObject), 0u);

    // With the size back to normal the same chest gets its real answer, so the refusals left no
    // lasting mark on it.
    game.game.set_parameter_block_size(kOwnObject, std::nullopt);
    EXPECT_TRUE(query_ownership(mod.classify_context(), chest, false));
}

TEST_F(ClassifyOwnership, FaultingObjectIsBlacklistedOnce) {
    game.game.set_relation(chest, 0x20);
    game.game.set_fault(kOwnObject, Sim::FaultKind::AccessViolation);
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    // The function works again and the relation is 0x20, so the two false answers that follow come
    // from the blacklist. The call count of 1 confirms it: only the faulting query reached the
    // game.
    game.game.set_fault(kOwnObject, Sim::FaultKind::None);
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    EXPECT_FALSE(query_ownership(mod.classify_context(), chest, false));
    EXPECT_EQ(game.calls_of(kOwnObject), 1u);
    EXPECT_EQ(game.lines_with(L"blacklisted"), std::vector<std::wstring>{blacklist_line(chest)});

    // Another object at the freed address is a stranger to the blacklist.
    game.game.destroy(chest);
    UObject* successor = successor_of(chest);
    ASSERT_EQ(successor, chest);
    game.game.set_relation(successor, 0x20);
    EXPECT_TRUE(query_ownership(mod.classify_context(), successor, false));
    EXPECT_EQ(game.calls_of(kOwnObject), 2u);
    // The query for the successor also dropped the old entry, so the address is no longer listed
    // for anyone.
    EXPECT_TRUE(mod.caches.ownership_blacklist.empty());
    EXPECT_EQ(game.lines_with(L"blacklisted").size(), 1u);
}

TEST_F(ClassifyOwnership, CachedAnswerLivesBelow120TicksForItsOwnObject) {
    game.game.set_relation(chest, 0x00);
    // In 32 bits the counter passes zero: 0xFFFFFFF0 + 119 is 103, and 103 - 0xFFFFFFF0 is 119
    // again. Comparing the tick values directly, without the unsigned difference, would misjudge
    // the age.
    mod.driver.tick_count = 0xFFFFFFF0; // the stamp arithmetic survives the counter's wrap
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), chest, false));
    game.game.set_relation(chest, 0x10);
    mod.driver.tick_count = 0xFFFFFFF0 + 119;
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), chest, false));
    mod.driver.tick_count = 0xFFFFFFF0 + 120;
    EXPECT_TRUE(query_ownership_cached(mod.classify_context(), chest, false));
    // One call for the first answer and one for the renewal at age 120. The query at age 119 added
    // none.
    EXPECT_EQ(game.calls_of(kOwnObject), 2u);

    game.game.destroy(chest);
    UObject* successor = successor_of(chest);
    ASSERT_EQ(successor, chest);
    // The answer stored for the old chest is true and was taken in this very tick. The false below
    // therefore needs a new query, which the third call confirms.
    game.game.set_relation(successor, 0x00);
    EXPECT_FALSE(query_ownership_cached(mod.classify_context(), successor, false));
    EXPECT_EQ(game.calls_of(kOwnObject), 3u);
}

} // namespace
} // namespace Lanternwick
