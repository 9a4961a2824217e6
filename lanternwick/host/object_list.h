// A list of object references that lives in game memory: an engine array a game function returned, or the
// array the game hands to a hooked function. Each element is read through the guard, and a list that breaks
// its own invariants (a negative count, more elements than its capacity, an implausible data pointer)
// counts as empty, so that a corrupt length never sends a read past the block.
#pragma once

#include "Unreal/UObject.hpp"
#include "host/engine_array.h"

#include <cstdint>

namespace Lanternwick {

class ObjectList {
public:
    ObjectList() = default;
    ObjectList(std::uintptr_t data, std::int32_t count, std::int32_t capacity);
    explicit ObjectList(const EngineArray<RC::Unreal::UObject*>& array);

    std::int32_t size() const { return count_; }
    // The element at the index; null when its read faulted.
    RC::Unreal::UObject* operator[](std::int32_t index) const;

private:
    std::uintptr_t data_ = 0;
    std::int32_t count_ = 0;
};

} // namespace Lanternwick
