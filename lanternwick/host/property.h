// Whether a reflected struct (or one of its super structs) declares a property of a given name. The host
// walks each struct's properties from whichever chain the engine keeps them in (a field chain from engine
// 4.25 on, object-chain children before).
#pragma once

#include "Unreal/UStruct.hpp"

#include <string_view>

namespace Lanternwick {

// Walks the struct's own properties, then those of each super struct; deprecated properties count,
// interfaces are not visited. The name must match exactly (case-sensitive). A null struct has none.
bool find_property(RC::Unreal::UStruct* strct, std::wstring_view name);

} // namespace Lanternwick
