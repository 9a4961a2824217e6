// Layout of an engine array as it appears inside objects and parameter blocks.
#pragma once

#include "rc/api.hpp"

namespace RC::Unreal {

template <typename T>
struct TArray {
    T* Data;
    int32 ArrayNum;
    int32 ArrayMax;
};
static_assert(sizeof(TArray<void*>) == 16);

} // namespace RC::Unreal
