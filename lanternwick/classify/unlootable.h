// The items that never count as loot: instances of the unlootable classes the symbol table resolved
// (creature weapons, fists and the like, which the game keeps in inventories).
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"

#include <array>
#include <cstddef>

namespace Lanternwick {

// An instance of one of the resolved unlootable classes.
template <std::size_t N>
bool is_unlootable_item(const std::array<RC::Unreal::UClass*, N>& classes, const RC::Unreal::UObject* item) {
    for (RC::Unreal::UClass* cls : classes) {
        if (cls != nullptr && item->IsA(cls)) {
            return true;
        }
    }
    return false;
}

} // namespace Lanternwick
