// The outline parameters written into the game's material parameter collection.
#include "settings/settings_schema.h"
#include "tests/highlight/outline_game.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Testing::OutlineGame;

// Keeps the order of the writes and any repeats, so one comparison checks names, order and number
// together.
std::vector<std::wstring> written_names(const OutlineGame& game) {
    std::vector<std::wstring> names;
    for (const auto& write : game.parameter_writes) {
        names.push_back(write.parameter);
    }
    return names;
}

// Exact comparison is enough, since the colours are expected to come through without any
// arithmetic.
bool same_colour(const LinearColour& a, const LinearColour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// No keys and no colours are set, so nothing is written, yet the outline subsystem is recorded as
// handled. That record is what the other tests compare to tell done from still open.
TEST(MaterialParams, NothingToWriteStillMarksTheSubsystemDone) {
    OutlineGame game;
    game.spawn_collection(L"MPC_StencilColor");
    game.mod().apply_outline_parameters();
    EXPECT_TRUE(game.parameter_writes.empty());
    EXPECT_EQ(game.mod().params_applied_for.Get(), game.outline_subsystem);
}

TEST(MaterialParams, ScalarsFromPresentKeysThenColoursInOrder) {
    OutlineGame game;
    UObject* collection = game.spawn_collection(L"MPC_StencilColor");
    LanternwickMod& mod = game.mod();
    // The farthest distance is listed before the closest alpha, but the expected writes have them
    // the other way round. Outline settings without an entry here produce no write.
    mod.key_values = {{std::string(key_name(SettingId::OutlineFarthestDistance)), 9000.0f},
                      {std::string(key_name(SettingId::OutlineClosestAlpha)), 0.25f}};
    // Two colours make three writes: the default colour goes to In Sight and Action, the forbidden
    // colour to Telekinesis Out Range.
    mod.apply_stencil_colors = true;
    mod.colour_default = {0.1f, 0.2f, 0.3f, 1.0f};
    mod.colour_forbidden = {0.9f, 0.0f, 0.0f, 0.5f};
    mod.apply_outline_parameters();

    ASSERT_EQ(written_names(game),
              (std::vector<std::wstring>{L"Outline Closest Alpha", L"Outline Farthest Distance",
                                         L"Outline In Sight", L"Outline Telekinesis Out Range",
                                         L"Outline Action"}));
    EXPECT_EQ(game.parameter_writes[0].scalar, 0.25f);
    EXPECT_EQ(game.parameter_writes[1].scalar, 9000.0f);
    EXPECT_TRUE(same_colour(game.parameter_writes[2].colour, mod.colour_default));
    EXPECT_TRUE(same_colour(game.parameter_writes[3].colour, mod.colour_forbidden));
    EXPECT_TRUE(same_colour(game.parameter_writes[4].colour, mod.colour_default));
    for (const auto& write : game.parameter_writes) {
        EXPECT_EQ(write.collection, collection);
        // With a player present it is the world context for scalar and colour writes alike.
        EXPECT_EQ(write.context, game.player);
    }
}

// Only the collection whose name matches exactly, letter case included, is written.
TEST(MaterialParams, CollectionNameMustMatchExactly) {
    // Near misses differ in letter case or have one character too many. In the last case the near
    // miss is spawned first, so taking the first similar name would pick index 0 instead of 1.
    const struct {
        std::vector<const wchar_t*> collections;
        int used; // index into collections, -1 for none
    } cases[] = {
        {{L"MPC_StencilColoR"}, -1},
        {{L"mpc_stencilcolor", L"MPC_StencilColor2"}, -1},
        {{L"MPC_StencilColoR", L"MPC_StencilColor"}, 1},
    };
    for (const auto& c : cases) {
        OutlineGame game;
        std::vector<UObject*> spawned;
        for (const wchar_t* name : c.collections) {
            spawned.push_back(game.spawn_collection(name));
        }
        // One key is set so that a match would be visible as a write; without it every case would
        // look the same.
        game.mod().key_values = {{std::string(key_name(SettingId::OutlineClosestThickness)), 2.0f}};
        game.mod().apply_outline_parameters();
        if (c.used < 0) {
            EXPECT_TRUE(game.parameter_writes.empty());
            // Without a collection the subsystem stays unmarked, unlike the case where the
            // collection exists and there is merely nothing to write.
            EXPECT_EQ(game.mod().params_applied_for.Get(), nullptr);
        } else {
            ASSERT_EQ(game.parameter_writes.size(), 1u);
            EXPECT_EQ(game.parameter_writes[0].collection, spawned[static_cast<std::size_t>(c.used)]);
        }
    }
}

TEST(MaterialParams, OutlineSubsystemIsTheWorldContextWithoutAPlayer) {
    OutlineGame game;
    game.spawn_collection(L"MPC_StencilColor");
    // Without a player the call still needs some object as its world context, and the outline
    // subsystem takes that place.
    game.mod().player.Reset();
    game.mod().key_values = {{std::string(key_name(SettingId::OutlineClosestAlpha)), 1.0f}};
    game.mod().apply_outline_parameters();
    ASSERT_EQ(game.parameter_writes.size(), 1u);
    EXPECT_EQ(game.parameter_writes[0].context, game.outline_subsystem);
}

TEST(MaterialParams, SubsystemIsMarkedBeforeAnyWrite) {
    OutlineGame game;
    game.spawn_collection(L"MPC_StencilColor");
    // The fault replaces the native's work, so the write is attempted but not recorded.
    game.world().set_fault(game.mod().set_scalar_fn, Sim::FaultKind::AccessViolation);
    game.mod().key_values = {{std::string(key_name(SettingId::OutlineClosestAlpha)), 1.0f}};
    game.mod().apply_outline_parameters();
    EXPECT_TRUE(game.parameter_writes.empty());
    // The mark is set although the write failed. If it were set after the writes, this fault could
    // leave the subsystem unmarked.
    EXPECT_EQ(game.mod().params_applied_for.Get(), game.outline_subsystem);
}

} // namespace
} // namespace Lanternwick
