// The report prints a missing class as "?".
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"

#include <string>

namespace Lanternwick {

// The name of a usable object's class, or "?" when it has none.
inline std::wstring class_name_or_unknown(const RC::Unreal::UObject* object) {
    const RC::Unreal::UClass* cls = object->GetClassPrivate();
    return cls != nullptr ? cls->GetName() : std::wstring(L"?");
}

} // namespace Lanternwick
