// Whether a reflected struct (or one of its super structs) declares a property of a given name. Engines
// from 4.25 on keep properties in a field chain; older ones keep them among the object-chain children.
#pragma once

#include "rc/unreal.hpp"

#include <string_view>

namespace Lanternwick {

// Which chain holds properties on an engine of this version.
bool uses_field_properties(int major, int minor);

// Walks the struct's own properties, then those of each super struct; deprecated properties count,
// interfaces are not visited. The name must match exactly (case-sensitive). A null struct has none.
bool find_property(const RC::Unreal::UStruct* strct, std::wstring_view name);

} // namespace Lanternwick
