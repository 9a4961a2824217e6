// The highlight pass: which objects carry an outline, with which stencil, and that only differences
// reach the game.
#include "tests/highlight/outline_game.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Testing::OutlineChange;
using Testing::OutlineGame;

// One of the two relation bits that the ownership query treats as forbidden; the other is 0x20.
constexpr std::uint8_t kForbiddenRelation = 0x10;

// The change list as (add, stencil) pairs for one target, for readable failures.
std::vector<std::pair<bool, int>> summary(const std::vector<OutlineChange>& changes) {
    // The target is dropped here, so tests that pass the unfiltered change list check the target
    // separately.
    std::vector<std::pair<bool, int>> out;
    for (const OutlineChange& change : changes) {
        out.emplace_back(change.add, change.stencil);
    }
    return out;
}
using Changes = std::vector<std::pair<bool, int>>;

// The first pass sends one add with stencil 1. Two more passes over the same surroundings must
// send nothing, so the pass compares with its records instead of outlining afresh.
TEST(HighlightPass, UnchangedOutlineCausesNoCall) {
    OutlineGame game;
    UObject* chest = game.spawn_interactive(L"BP_Chest_C", 2);
    game.nearby_objects = {chest};

    game.pass();
    EXPECT_EQ(summary(game.changes_for(game.target_of(chest))), (Changes{{true, 1}}));
    game.changes.clear();
    game.pass();
    game.pass();
    EXPECT_TRUE(game.changes.empty());
}

TEST(HighlightPass, StencilChangeIsOneAddWithoutRemoval) {
    OutlineGame game;
    game.mod().highlight_forbidden = true;
    UObject* chest = game.spawn_interactive(L"BP_Chest_C", 2);
    game.nearby_objects = {chest};
    game.pass();
    // With ownership colouring on, a new chest is held back for one pass, so the add happens in
    // this second one.
    game.pass();
    ASSERT_EQ(summary(game.changes_for(game.target_of(chest))), (Changes{{true, 1}}));

    game.changes.clear();
    // The relation alone changes nothing yet, because the earlier answer is still cached.
    game.relations[chest] = kForbiddenRelation;
    game.mod().tick_count += 120; // the cached ownership answer has aged out
    game.pass();
    // The new stencil 4 arrives as a second add for the same target. A removal before it would
    // appear here as {false, 0}.
    EXPECT_EQ(summary(game.changes), (Changes{{true, 4}}));
}

// With ownership colouring on, most kinds wait for a second search before they are outlined.
TEST(HighlightPass, ForbiddenColouringHoldsBackNewObjectsOnePass) {
    // No relation is set, so nothing here is forbidden: the delay depends on the kind of object
    // and not on the answer. The pouch and the mining spot are outlined in the first pass.
    const struct {
        const wchar_t* class_name;
        std::int32_t items;
        bool delayed;
    } cases[] = {
        {L"BP_LootBody_Wolf_C", 1, true}, {L"BP_WorldItem_C", -1, true},       {L"BP_Chest_C", 1, true},
        {L"PouchActor", -1, false},       {L"BP_MiningSpot_Iron_C", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        OutlineGame game;
        game.mod().highlight_forbidden = true;
        UObject* object = game.spawn_interactive(c.class_name, c.items);
        game.nearby_objects = {object};
        game.pass();
        EXPECT_EQ(game.adds(), c.delayed ? 0u : 1u);
        game.pass();
        // The total stays at one for the kinds outlined at once, too: the second pass must not add
        // them again.
        EXPECT_EQ(game.adds(), 1u);
    }
}

// The chest is found in passes 0 and 2 and is missing in 1 and 3, so it never has two sightings in
// a row. A plain count of sightings would have outlined it in pass 2.
TEST(HighlightPass, ObjectReturnedByOneSearchAtATimeIsNeverOutlined) {
    OutlineGame game;
    game.mod().highlight_forbidden = true;
    UObject* chest = game.spawn_interactive(L"BP_Chest_C", 1);
    for (int i = 0; i < 4; ++i) {
        game.nearby_objects = i % 2 == 0 ? std::vector<UObject*>{chest} : std::vector<UObject*>{};
        game.pass();
    }
    EXPECT_TRUE(game.changes.empty());
    // Pass 3 came back empty, so this sighting counts as the first again and still gives no
    // outline; the next one completes the pair.
    game.nearby_objects = {chest};
    game.pass();
    EXPECT_TRUE(game.changes.empty());
    game.pass();
    EXPECT_EQ(summary(game.changes), (Changes{{true, 1}}));
}

// With the colouring on, the forbidden pouch and chest get 4, while the mining spot and the dead
// character keep 1 although their relation is forbidden as well. With it off, the pouch and chest
// fall back to 1.
TEST(HighlightPass, StencilsByKind) {
    const struct {
        bool forbidden_colouring;
        const wchar_t* class_name; // null: a dead character
        int stencil;
    } cases[] = {
        {true, L"PouchActor", 4},  {false, L"PouchActor", 1},          {true, L"BP_Chest_C", 4},
        {false, L"BP_Chest_C", 1}, {true, L"BP_MiningSpot_Iron_C", 1}, {true, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name != nullptr ? c.class_name : L"dead character");
        OutlineGame game;
        game.mod().highlight_forbidden = c.forbidden_colouring;
        UObject* object = nullptr;
        if (c.class_name != nullptr) {
            object = game.spawn_interactive(c.class_name, 1);
            game.nearby_objects = {object};
        } else {
            object = game.spawn_dead_character();
            game.nearby_characters = {object};
        }
        game.relations[object] = kForbiddenRelation; // everything is forbidden to the player
        // Two passes cover the kinds that are held back. Those outlined in the first pass still
        // show a single add, as the second finds nothing to change.
        game.pass();
        game.pass();
        EXPECT_EQ(summary(game.changes_for(game.target_of(object))), (Changes{{true, c.stencil}}));
    }
}

// An unknown count is handled differently by kind. A loot body with an unknown count is shown even
// with the filter on, a mining spot is then hidden, and a chest stays hidden even with the filter
// off. A known count of 0 is hidden exactly when the filter is on.
TEST(HighlightPass, EmptyAndUnknownContents) {
    const struct {
        const wchar_t* class_name;
        std::int32_t items; // -1: no container module, so the count is unknown
        bool filter_empty;
        bool outlined;
    } cases[] = {
        {L"BP_LootBody_Wolf_C", -1, true, true},   {L"BP_LootBody_Wolf_C", 0, true, false},
        {L"BP_LootBody_Wolf_C", 0, false, true},   {L"BP_MiningSpot_Iron_C", -1, true, false},
        {L"BP_MiningSpot_Iron_C", 0, true, false}, {L"BP_MiningSpot_Iron_C", 0, false, true},
        {L"BP_Chest_C", 0, true, false},           {L"BP_Chest_C", 0, false, true},
        {L"BP_Chest_C", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.class_name << " items=" << c.items << " filter=" << c.filter_empty);
        OutlineGame game;
        game.mod().filter_empty_loot = c.filter_empty;
        UObject* object = game.spawn_interactive(c.class_name, c.items);
        game.nearby_objects = {object};
        // One pass is enough because ownership colouring is not switched on here, so no kind is
        // held back.
        game.pass();
        EXPECT_EQ(game.adds(), c.outlined ? 1u : 0u);
    }
}

TEST(HighlightPass, HiddenOreVeinsAndFurnitureAreNotedForTheSensor) {
    OutlineGame game;
    game.mod().highlight_furniture = false;
    UObject* empty_vein = game.spawn_interactive(L"BP_MiningSpot_Iron_C", 0);
    // The lower-case spelling is deliberate: this vein must be recognised as ore like the one
    // above it.
    UObject* vein = game.spawn_interactive(L"BP_miningspot_gold_C", 2);
    UObject* bench = game.spawn_interactive(L"BP_Bench_C", -1);
    UObject* owned_bench = game.spawn_interactive(L"BP_Bench_C", -1);
    // The owned bench differs from the plain one only in this relation, and that keeps it out of
    // furniture_hidden below.
    game.relations[owned_bench] = kForbiddenRelation;
    game.nearby_objects = {empty_vein, vein, bench, owned_bench};
    game.pass();

    const LanternwickMod& mod = game.mod();
    // The sets hold outline targets and not the actors. The empty vein goes to the hidden set, the
    // filled one to the shown set.
    EXPECT_EQ(mod.ore_hidden, ObjectSet{game.target_of(empty_vein)});
    EXPECT_EQ(mod.ore_shown, ObjectSet{game.target_of(vein)});
    EXPECT_EQ(mod.furniture_hidden, ObjectSet{game.target_of(bench)});
    // The gold vein is the single outline: the empty vein is filtered out and both benches are
    // switched off.
    EXPECT_EQ(game.adds(), 1u);

    // Furniture depends on the container switch as well: with containers off, a hidden bench is no
    // longer noted, and the set from the last pass must not linger.
    game.mod().highlight_containers = false;
    game.pass();
    EXPECT_TRUE(game.mod().furniture_hidden.empty());
}

TEST(HighlightPass, PlayerIsNeverOutlinedEvenWhenDead) {
    OutlineGame game;
    // State 2 makes IsDead answer true for the player, so being alive cannot be what keeps it
    // without an outline.
    game.world().write<std::uint8_t>(game.player, Testing::kLifeStateOffset, 2);
    UObject* corpse = game.spawn_dead_character();
    UObject* living = game.spawn_character(0);
    game.nearby_characters = {game.player, corpse, living};
    game.pass();
    EXPECT_TRUE(game.changes_for(game.target_of(game.player)).empty());
    EXPECT_EQ(summary(game.changes), (Changes{{true, 1}}));
    // The one change belongs to the corpse, so the living character got no outline either.
    EXPECT_EQ(game.changes[0].target, game.target_of(corpse));
}

TEST(HighlightPass, DefeatedCharactersFollowTheirSwitch) {
    for (const bool show_defeated : {true, false}) {
        OutlineGame game;
        game.mod().highlight_defeated = show_defeated;
        // Life state 1 answers true to IsDefeated and false to IsDead, so the switch alone decides
        // the outcome.
        game.nearby_characters = {game.spawn_character(1)};
        game.pass();
        EXPECT_EQ(game.adds(), show_defeated ? 1u : 0u) << "highlight_defeated=" << show_defeated;
    }
}

TEST(HighlightPass, CorpsesOffRemovesLootBodiesAndDeadCharacters) {
    OutlineGame game;
    UObject* body = game.spawn_interactive(L"BP_LootBody_Wolf_C", 1);
    UObject* corpse = game.spawn_dead_character();
    game.nearby_objects = {body};
    game.nearby_characters = {corpse};
    game.pass();
    ASSERT_EQ(game.adds(), 2u);
    // The set records dead characters; the loot body, an interactive object, is outlined but not
    // part of it.
    EXPECT_EQ(game.mod().corpses_shown, ObjectSet{game.target_of(corpse)});

    game.changes.clear();
    // Both are still found by the searches, so the removals come from the switch and not from the
    // objects being out of reach.
    game.mod().highlight_corpses = false;
    game.pass();
    EXPECT_EQ(summary(game.changes_for(game.target_of(body))), (Changes{{false, 0}}));
    EXPECT_EQ(summary(game.changes_for(game.target_of(corpse))), (Changes{{false, 0}}));
    EXPECT_TRUE(game.mod().outlined_actors.empty());
}

// Two actors that share one outline target: the first in search order decides the stencil.
TEST(HighlightPass, SharedTargetGivesOneRecord) {
    for (const bool pouch_first : {true, false}) {
        OutlineGame game;
        game.mod().highlight_forbidden = true;
        UObject* pouch = game.spawn_interactive(L"PouchActor");
        UObject* vein = game.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
        // Points the vein at the pouch's target, so two actors in the search result lead to the
        // same outline.
        game.world().write(vein, kInteractiveTargetOffset, game.target_of(pouch));
        game.nearby_objects =
            pouch_first ? std::vector<UObject*>{pouch, vein} : std::vector<UObject*>{vein, pouch};
        game.pass();
        // No relation is set, so the pouch asks for 4 on the strength of the colouring alone and
        // the vein asks for 1. Whichever comes first wins, and the second neither adds again nor
        // overwrites the stencil.
        EXPECT_EQ(summary(game.changes), (Changes{{true, pouch_first ? 4 : 1}}))
            << "pouch first=" << pouch_first;
        EXPECT_EQ(game.mod().outlined_actors.size(), 1u);
    }
}

TEST(HighlightPass, FailedSearchRemovesObjectOutlinesButKeepsCharacters) {
    OutlineGame game;
    UObject* chest = game.spawn_interactive(L"BP_Chest_C", 1);
    UObject* corpse = game.spawn_dead_character();
    game.nearby_objects = {chest};
    game.nearby_characters = {corpse};
    game.pass();
    ASSERT_EQ(game.adds(), 2u);

    game.changes.clear();
    // The model makes just the search for interactive objects fail; the search for characters in
    // the same pass still succeeds.
    game.object_search_fails = true;
    game.pass();
    EXPECT_EQ(summary(game.changes), (Changes{{false, 0}}));
    // The chest lost its outline although it never left the area: a failed search counts as having
    // found nothing.
    EXPECT_EQ(game.changes[0].target, game.target_of(chest));
    EXPECT_TRUE(game.mod().outlined_actors.contains(address_of(game.target_of(corpse))));
}

TEST(HighlightPass, CharactersBeyondTheQueryBudgetWaitForALaterPass) {
    OutlineGame game;
    game.mod().filter_empty_loot = false; // only the dead-or-defeated questions draw on the budget
    std::vector<UObject*> corpses;
    // One more corpse than the 32 questions a pass may ask. Each costs one question, so the last
    // in search order is left without an answer.
    for (int i = 0; i < 33; ++i) {
        corpses.push_back(game.spawn_dead_character());
    }
    game.nearby_characters = corpses;
    game.pass();
    EXPECT_EQ(game.adds(), 32u);
    EXPECT_TRUE(game.changes_for(game.target_of(corpses.back())).empty());

    game.changes.clear();
    // The search returns the same order again, so this works only if the first 32 do not use up
    // the whole budget a second time.
    game.pass();
    EXPECT_EQ(summary(game.changes_for(game.target_of(corpses.back()))), (Changes{{true, 1}}));
    EXPECT_EQ(game.adds(), 1u);
}

TEST(HighlightPass, ReaddRequestsAreServedForOutlinedTargetsOnly) {
    OutlineGame game;
    UObject* vein = game.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
    UObject* gone_vein = game.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
    game.nearby_objects = {vein};
    game.pass();
    game.changes.clear();

    // The second vein is not in nearby_objects, so its target has no outline and its request must
    // lead to no call.
    game.mod().readd_requests = ObjectSet{game.target_of(vein), game.target_of(gone_vein)};
    game.pass();
    // An unchanged outline normally causes no call, so this add can come only from the request.
    EXPECT_EQ(summary(game.changes), (Changes{{true, 1}}));
    EXPECT_EQ(game.changes[0].target, game.target_of(vein));
    // The request that could not be served is dropped too, rather than kept for a later pass.
    EXPECT_TRUE(game.mod().readd_requests.empty());
}

// A target destroyed and a new one built at its address: the new one has no outline yet.
TEST(HighlightPass, NewTargetAtAReusedAddressIsOutlined) {
    OutlineGame game;
    UObject* chest = game.spawn_interactive(L"BP_Chest_C", 1);
    game.nearby_objects = {chest};
    game.pass();
    UObject* old_target = game.target_of(chest);
    game.world().destroy(old_target);
    // The chest's target field already holds this address, so it needs no update and now leads to
    // the new target.
    UObject* new_target = game.world().spawn_at(old_target, game.target_class, L"OutlineTarget", chest);
    ASSERT_EQ(new_target, old_target);
    game.changes.clear();

    game.pass();
    // To a record that compared addresses alone nothing would have changed, and the new target
    // would stay without an outline.
    EXPECT_EQ(summary(game.changes_for(new_target)), (Changes{{true, 1}}));
}

} // namespace
} // namespace Lanternwick
