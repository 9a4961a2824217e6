// Property lookup through the super chain, on engines that keep properties as objects and as fields.
#include "host/property.h"
#include "tests/support/small_world.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Testing::SmallWorld;

struct EngineVersion {
    int major;
    int minor;
};

class PropertyWalk : public ::testing::TestWithParam<EngineVersion> {
protected:
    PropertyWalk() : game(Sim::World::Options{GetParam().major, GetParam().minor}) {}

    SmallWorld game;
    UClass* base = game.define_class(L"/Script/G1R.ItemVisualWorld");
    UClass* middle = game.define_class(L"/Script/G1R.ItemVisualWorld_Weapon", base);
    UClass* leaf = game.define_class(L"/Game/Items.BP_Sword_C", middle);
};

// Each engine generation keeps properties in only one of the two chains, so a lookup that took the wrong
// chain finds nothing at all.
TEST_P(PropertyWalk, FindsOwnAndInheritedPropertiesByExactName) {
    game.world.define_property(base, L"m_WorldItemDefinition");
    game.world.define_property(middle, L"m_Mesh");
    game.world.define_property(leaf, L"m_Old", Sim::Layout::kDeprecatedPropertyFlag);

    const struct {
        UClass* cls;
        const wchar_t* name;
        bool found;
    } cases[] = {
        {leaf, L"m_WorldItemDefinition", true},   // two levels up
        {middle, L"m_WorldItemDefinition", true}, // one level up
        {base, L"m_WorldItemDefinition", true},   // on the class itself
        {leaf, L"m_Mesh", true},
        {base, L"m_Mesh", false},                 // declared below, not above
        {leaf, L"m_worlditemdefinition", false},  // case matters
        {leaf, L"m_WorldItemDefinition ", false}, // no trimming
        {leaf, L"m_WorldItem", false},            // no prefix match
        {leaf, L"m_Old", true},                   // deprecated properties count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_property(c.cls, c.name), c.found) << game.world.object_name(c.cls) << " " << c.name;
    }
    EXPECT_EQ(game.violations(), "");
}

// A field that is not a property, at the head of the field chain: what an engine of the field generation
// may hold besides properties.
void prepend_plain_field(Sim::World& world, RC::Unreal::UStruct* owner, std::wstring_view name) {
    namespace Layout = Sim::Layout;
    std::byte* field_class = world.alloc_game_memory(16);
    world.write(field_class, Layout::kFieldClassName, Sim::World::name(L"Field"));
    world.write(field_class, Layout::kFieldClassCastFlags, std::uint64_t{0});
    std::byte* field = world.alloc_game_memory(Layout::kFieldSize);
    world.write(field, Layout::kFieldClass, field_class);
    world.write(field, Layout::kFieldOwner, owner);
    world.write(field, Layout::kFieldNext, world.read<void*>(owner, Layout::kChildProperties));
    world.write(field, Layout::kFieldName, Sim::World::name(name));
    world.write(owner, Layout::kChildProperties, field);
}

TEST_P(PropertyWalk, ChildOfTheWantedNameThatIsNoProperty) {
    game.define_function(base, L"m_WorldItemDefinition", 8, 0, [](Sim::Call&) {});
    game.world.define_property(base, L"m_Other");
    if (game.world.uses_field_properties()) {
        prepend_plain_field(game.world, middle, L"m_WorldItemDefinition");
    }

    EXPECT_FALSE(find_property(leaf, L"m_WorldItemDefinition"));
    EXPECT_TRUE(find_property(leaf, L"m_Other"));
}

TEST_P(PropertyWalk, NullStructHasNoProperties) {
    EXPECT_FALSE(find_property(nullptr, L"m_WorldItemDefinition"));
}

INSTANTIATE_TEST_SUITE_P(PropertyEngines, PropertyWalk,
                         ::testing::Values(EngineVersion{4, 24}, EngineVersion{4, 25}, EngineVersion{5, 1}),
                         [](const auto& info) {
                             return "UE" + std::to_string(info.param.major) + "_" +
                                    std::to_string(info.param.minor);
                         });

} // namespace
} // namespace Lanternwick
