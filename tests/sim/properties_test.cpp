// Reflected properties in both engine generations, walked only through the host's reflection calls.
#include "sim/engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lanternwick::Sim {
namespace {

using RC::Unreal::CASTCLASS_FProperty;
using RC::Unreal::CPF_Deprecated;
using RC::Unreal::FProperty;

// One property as the walk reports it. The defaulted operator== compares both members, which lets
// the test check a whole walk, order included, by comparing two vectors.
struct Property {
    std::wstring name;
    bool deprecated;
    bool operator==(const Property&) const = default;
};

// The walk a mod makes: field chain from 4.25 on, object chain before, up through the super structs.
std::vector<Property> walk_properties(const UStruct* type) {
    // The minor number counts only within major 4: 4.24 takes the object chain and 4.25 the field
    // chain, while 5.1 takes the field chain by its major number, although its minor is below 25.
    const bool field_path = RC::Unreal::Version::Major > 4 ||
                            (RC::Unreal::Version::Major == 4 && RC::Unreal::Version::Minor >= 25);
    std::vector<Property> found;
    // The type's own chain is read before its super's, so own properties come before inherited
    // ones. A null type gives an empty list.
    for (; type != nullptr; type = type->GetSuperStruct()) {
        if (field_path) {
            for (FField* f = type->GetChildProperties(); f != nullptr; f = f->GetNextFFieldUnsafe()) {
                if ((f->GetClass().GetClassCastFlags() & CASTCLASS_FProperty) != 0) {
                    found.push_back({f->GetName().ToString(),
                                     static_cast<FProperty*>(f)->HasAllPropertyFlags(CPF_Deprecated)});
                }
            }
        } else {
            for (UField* f = type->GetChildren(); f != nullptr; f = f->GetNext()) {
                // This chain holds functions as well as properties; without the check the 4.24
                // case would also report m_Decoy.
                if (f->GetClassPrivate()->HasAllCastFlags(CASTCLASS_FProperty)) {
                    // The node arrives typed as a UField, so its pointer is reinterpreted to reach
                    // the name and flag accessors the other branch uses. The cast-flag check has
                    // to come first, since a function has no property flags to read.
                    const auto* as_field = reinterpret_cast<const FField*>(f);
                    found.push_back(
                        {as_field->GetName().ToString(),
                         reinterpret_cast<const FProperty*>(f)->HasAllPropertyFlags(CPF_Deprecated)});
                }
            }
        }
    }
    return found;
}

// field_properties is written out for each version, not computed, so it checks the world's choice
// independently of the version test in walk_properties.
struct EngineCase {
    int major;
    int minor;
    bool field_properties;
};

class SimProperties : public ::testing::TestWithParam<EngineCase> {};

TEST_P(SimProperties, WalkFindsOwnThenInheritedPropertiesButNoFunctions) {
    World world(World::Options{GetParam().major, GetParam().minor});
    ScopedWorld bound(world);
    ASSERT_EQ(world.uses_field_properties(), GetParam().field_properties);

    UClass* base = world.define_class(L"/Script/G1R.ItemVisualWorld", nullptr);
    UClass* derived = world.define_class(L"/Script/G1R.ItemVisualWorld_Sword", base);
    world.define_property(base, L"m_WorldItemDefinition");
    world.define_property(base, L"m_Old", CPF_Deprecated);
    // The decoy belongs to the same class as m_Blade and is defined before it, so in 4.24 the walk
    // meets a function among the properties.
    world.define_function(derived, FunctionSpec{L"m_Decoy", 0, 0, nullptr});
    world.define_property(derived, L"m_Blade");

    EXPECT_EQ(walk_properties(derived), (std::vector<Property>{
                                            {L"m_Blade", false},
                                            {L"m_WorldItemDefinition", false},
                                            {L"m_Old", true},
                                        }));
    // The walk only climbs: started at the base it finds its two properties and not m_Blade.
    EXPECT_EQ(walk_properties(base).size(), 2u);
    // Functions sit in the object chain on both generations.
    ASSERT_NE(derived->GetChildren(), nullptr);
    EXPECT_EQ(derived->GetChildren()->GetName(), L"m_Decoy");
}

// The cases stand on both sides of the switch, plus a major 5 with a small minor number.
INSTANTIATE_TEST_SUITE_P(, SimProperties,
                         ::testing::Values(EngineCase{4, 24, false}, EngineCase{4, 25, true},
                                           EngineCase{5, 1, true}),
                         [](const auto& info) {
                             // Joined by an underscore, as in UE4_24, because a test name may not
                             // contain a dot.
                             return "UE" + std::to_string(info.param.major) + "_" +
                                    std::to_string(info.param.minor);
                         });

} // namespace
} // namespace Lanternwick::Sim
