// The outline parameters written into the game's material parameter collection.
#include "settings/settings_schema.h"
#include "tests/support/highlight_world.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Testing::HighlightWorld;

// Names come back in write order with repeats kept, so comparing the result with a list checks
// both which parameters were written and their sequence.
std::vector<std::wstring> written_names(const HighlightWorld& w) {
    std::vector<std::wstring> names;
    for (const auto& write : w.parameter_writes) {
        names.push_back(write.parameter);
    }
    return names;
}

// Everything passed on is read from the mod's current state, so a test has to change settings or
// the tracked player before this call.
void apply(LanternwickMod& mod) {
    apply_outline_parameters(mod.material, mod.settings, mod.symbols, mod.outlines.outline_subsystem,
                             mod.tracker.player);
}

// Components must be equal exactly, with no tolerance: a colour that picked up any rounding on its
// way to the collection would fail.
bool same_colour(const Sim::Colour& a, const LinearColour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// With no outline setting given, the flag is still set. It means the parameters were dealt with,
// not that something was written.
TEST(MaterialParams, NothingToWriteStillMarksTheSubsystemDone) {
    HighlightWorld w;
    apply(w.m());
    EXPECT_TRUE(w.parameter_writes.empty());
    EXPECT_TRUE(w.m().material.params_applied);
}

TEST(MaterialParams, ScalarsFromPresentKeysThenColoursInOrder) {
    HighlightWorld w;
    UObject* collection = w.game.collection(L"MPC_StencilColor");
    LanternwickMod& mod = w.m();
    // Distance is set before alpha but expected after it, so the write order cannot come from the
    // order of assignment.
    mod.settings.get<SettingId::OutlineFarthestDistance>() = 9000.0f;
    mod.settings.get<SettingId::OutlineClosestAlpha>() = 0.25f;
    mod.settings.get<SettingId::ApplyStencilColors>() = true;
    mod.settings.get<SettingId::ColourDefaultR>() = 0.1f;
    mod.settings.get<SettingId::ColourDefaultG>() = 0.2f;
    mod.settings.get<SettingId::ColourDefaultB>() = 0.3f;
    // Forbidden blue stays unset; the expectation calls forbidden_colour on the same settings, so
    // both sides fill the gap alike.
    mod.settings.get<SettingId::ColourForbiddenR>() = 0.9f;
    mod.settings.get<SettingId::ColourForbiddenG>() = 0.0f;
    apply(mod);

    // A fatal check, because the lines below index entries 0 to 4.
    ASSERT_EQ(written_names(w),
              (std::vector<std::wstring>{L"Outline Closest Alpha", L"Outline Farthest Distance",
                                         L"Outline In Sight", L"Outline Telekinesis Out Range",
                                         L"Outline Action"}));
    EXPECT_EQ(w.parameter_writes[0].scalar, 0.25f);
    EXPECT_EQ(w.parameter_writes[1].scalar, 9000.0f);
    EXPECT_TRUE(same_colour(w.parameter_writes[2].colour, default_colour(mod.settings)));
    EXPECT_TRUE(same_colour(w.parameter_writes[3].colour, forbidden_colour(mod.settings)));
    EXPECT_TRUE(same_colour(w.parameter_writes[4].colour, default_colour(mod.settings)));
    for (const auto& write : w.parameter_writes) {
        EXPECT_EQ(write.collection, collection);
        EXPECT_EQ(write.context, w.game.player());
    }
}

// Only the collection whose name matches exactly, letter case included, is written.
TEST(MaterialParams, CollectionNameMustMatchExactly) {
    const struct {
        std::vector<const wchar_t*> collections;
        int used; // index into collections, -1 for none
    } cases[] = {
        {{L"MPC_StencilColoR"}, -1},
        {{L"mpc_stencilcolor", L"MPC_StencilColor2"}, -1},
        {{L"MPC_StencilColoR", L"MPC_StencilColor"}, 1},
    };
    for (const auto& c : cases) {
        HighlightWorld w;
        // The game's own two collections make way for the case's, in its order.
        for (const wchar_t* name : {L"MPC_StencilColoR", L"MPC_StencilColor"}) {
            w.game.destroy(w.game.collection(name));
        }
        // Kept parallel to c.collections, so `used` picks the object itself: in the last case
        // index 1 must be written although the near match at index 0 was spawned first.
        std::vector<UObject*> spawned;
        for (const wchar_t* name : c.collections) {
            spawned.push_back(
                w.world.spawn(w.game.klass(L"/Script/Engine.MaterialParameterCollection"), name));
        }
        // One scalar is pending in each case. Without it, an empty write list would not show that
        // the collection was rejected.
        w.m().settings.get<SettingId::OutlineClosestThickness>() = 2.0f;
        apply(w.m());
        if (c.used < 0) {
            EXPECT_TRUE(w.parameter_writes.empty());
            // Unlike having nothing to write, finding no collection leaves the flag unset.
            EXPECT_FALSE(w.m().material.params_applied);
        } else {
            ASSERT_EQ(w.parameter_writes.size(), 1u);
            EXPECT_EQ(w.parameter_writes[0].collection, spawned[static_cast<std::size_t>(c.used)]);
        }
    }
}

TEST(MaterialParams, OutlineSubsystemIsTheWorldContextWithoutAPlayer) {
    HighlightWorld w;
    // Only the tracker's handle is cleared; the player object stays in the world, yet must not be
    // used as context.
    w.m().tracker.player.Reset();
    w.m().settings.get<SettingId::OutlineClosestAlpha>() = 1.0f;
    apply(w.m());
    ASSERT_EQ(w.parameter_writes.size(), 1u);
    EXPECT_EQ(w.parameter_writes[0].context, w.game.subsystem(Sim::Subsystem::Outline));
}

TEST(MaterialParams, SubsystemIsMarkedBeforeAnyWrite) {
    HighlightWorld w;
    // The one pending write faults and is not recorded, so the flag checked below cannot depend on
    // a write succeeding.
    w.game.set_fault(L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
                     Sim::FaultKind::AccessViolation);
    w.m().settings.get<SettingId::OutlineClosestAlpha>() = 1.0f;
    apply(w.m());
    EXPECT_TRUE(w.parameter_writes.empty());
    EXPECT_TRUE(w.m().material.params_applied);
}

} // namespace
} // namespace Lanternwick
