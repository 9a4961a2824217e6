// Reflected properties in both engine generations, walked only through the host's reflection calls.
#include "Unreal/FProperty.hpp"
#include "sim/engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lanternwick::Sim {
namespace {

using RC::Unreal::FProperty;

// Lists a class's reflected properties by walking up its super structs and compares the result
// with what was defined. Engine versions before 4.25 keep properties as objects and later ones in
// a separate field chain, so the same walk is run on both kinds of world. Names come from the
// reflection calls, while the deprecated flag is read from memory at an offset that depends on the
// world. The equality operator lets whole lists be compared in order.
struct Property {
    std::wstring name;
    bool deprecated;
    bool operator==(const Property&) const = default;
};

// The walk a mod makes through the host: each struct's own properties, then up through the super structs.
// Whether a property is deprecated is read from the world's own layout.
std::vector<Property> walk_properties(const World& world, UStruct* type) {
    // The two kinds of property hold their flags at different offsets, so the choice must follow
    // the world that made them. The wrong one would read unrelated bytes.
    const std::size_t flags =
        world.uses_field_properties() ? Layout::kPropertyFlags : Layout::kObjectPropertyFlags;
    std::vector<Property> found;
    // The walk ends at the class without a super struct. A null type gives an empty list.
    for (; type != nullptr; type = type->GetSuperStruct()) {
        type->ForEachProperty([&](FProperty* property) {
            const auto own = world.read<std::uint64_t>(property, flags);
            found.push_back({property->GetName(), (own & Layout::kDeprecatedPropertyFlag) != 0});
            return RC::LoopAction::Continue;
        });
    }
    return found;
}

TEST(SimPropertyChain, FieldChainFromEngine425) {
    // The rows sit on both sides of the change between 4.24 and 4.25. 5.0 and 3.30 show that the
    // major number decides first: a minor of 0 still counts as newer, and a minor of 30 as older.
    const struct {
        int major;
        int minor;
        bool field_chain;
    } cases[] = {{4, 24, false}, {4, 25, true}, {4, 27, true}, {5, 0, true}, {5, 3, true}, {3, 30, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(World(World::Options{c.major, c.minor}).uses_field_properties(), c.field_chain)
            << c.major << "." << c.minor;
    }
}

struct EngineCase {
    int major;
    int minor;
    bool field_properties;
};

// Each row runs in a fresh world of that engine version, and the test first confirms which kind of
// property it uses.
class SimProperties : public ::testing::TestWithParam<EngineCase> {};

TEST_P(SimProperties, WalkFindsOwnThenInheritedPropertiesButNoFunctions) {
    World world(World::Options{GetParam().major, GetParam().minor});
    ScopedWorld bound(world);
    ASSERT_EQ(world.uses_field_properties(), GetParam().field_properties);

    UClass* base = world.define_class(L"/Script/G1R.ItemVisualWorld", nullptr);
    UClass* derived = world.define_class(L"/Script/G1R.ItemVisualWorld_Sword", base);
    world.define_property(base, L"m_WorldItemDefinition");
    world.define_property(base, L"m_Old", Layout::kDeprecatedPropertyFlag);
    // The function is named like a property, so a walk that took functions for properties would
    // list it.
    world.define_function(derived, FunctionDesc{L"m_Decoy", 0, 0, nullptr});
    world.define_property(derived, L"m_Blade");

    // The derived class's own property comes first, then those of its base in the order they were
    // defined. A deprecated property is listed too, with its flag set.
    EXPECT_EQ(walk_properties(world, derived), (std::vector<Property>{
                                                   {L"m_Blade", false},
                                                   {L"m_WorldItemDefinition", false},
                                                   {L"m_Old", true},
                                               }));
    EXPECT_EQ(walk_properties(world, base).size(), 2u);
    // Functions sit in the object chain on both generations.
    auto* children = world.read<UObject*>(derived, Layout::kChildren);
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->GetName(), L"m_Decoy");
}

// The version is joined with an underscore, as in UE4_24, because googletest does not accept a dot
// in a test name.
INSTANTIATE_TEST_SUITE_P(, SimProperties,
                         ::testing::Values(EngineCase{4, 24, false}, EngineCase{4, 25, true},
                                           EngineCase{5, 1, true}),
                         [](const auto& info) {
                             return "UE" + std::to_string(info.param.major) + "_" +
                                    std::to_string(info.param.minor);
                         });

} // namespace
} // namespace Lanternwick::Sim
