// Property lookup over both property chains. No guard: callers pass the class of an actor that has just
// passed is_usable, and classes live as long as the game.
#include "host/property.h"

namespace Lanternwick {

using RC::Unreal::CASTCLASS_FProperty;
using RC::Unreal::FField;
using RC::Unreal::UClass;
using RC::Unreal::UField;
using RC::Unreal::UStruct;

namespace {

// Tests one level of the class hierarchy only; find_property does the climbing.
bool field_chain_has(const UStruct* level, std::wstring_view name) {
    for (const FField* field = level->GetChildProperties(); field != nullptr;
         field = field->GetNextFFieldUnsafe()) {
        // The kind is tested before the name, so a field that is not a property never matches,
        // even under the name asked for.
        if ((field->GetClass().GetClassCastFlags() & CASTCLASS_FProperty) == 0) {
            continue;
        }
        if (field->GetName().ToString() == name) {
            return true;
        }
    }
    return false;
}

bool object_chain_has(const UStruct* level, std::wstring_view name) {
    for (const UField* field = level->GetChildren(); field != nullptr; field = field->GetNext()) {
        const UClass* field_class = field->GetClassPrivate();
        // Functions sit in this same list, so without the cast-flag test a function of that name
        // would pass for a property.
        if (field_class == nullptr || !field_class->HasAllCastFlags(CASTCLASS_FProperty)) {
            continue;
        }
        if (field->GetNamePrivate().ToString() == name) {
            return true;
        }
    }
    return false;
}

} // namespace

bool uses_field_properties(int major, int minor) {
    // The minor version counts only under major 4: 4.24 gives false, 4.25 true, and 5.0 true
    // although its minor is below 25.
    return major > 4 || (major == 4 && minor >= 25);
}

bool find_property(const UStruct* strct, std::wstring_view name) {
    const bool field_path = uses_field_properties(RC::Unreal::Version::Major, RC::Unreal::Version::Minor);
    // A null strct skips the loop and gives false. The first level that has the name ends the
    // climb.
    for (const UStruct* level = strct; level != nullptr; level = level->GetSuperStruct()) {
        if (field_path ? field_chain_has(level, name) : object_chain_has(level, name)) {
            return true;
        }
    }
    return false;
}

} // namespace Lanternwick
