// The stack frame of a running script function; Locals() is its parameter block.
#pragma once

#include "Unreal/Common.hpp"

namespace RC::Unreal {

class UFunction;
class UObject;

struct RC_UE_API FFrame {
    FFrame() = delete;
    FFrame(const FFrame&) = delete;
    FFrame& operator=(const FFrame&) = delete;

    auto Locals() -> uint8*&;
    auto Node() -> UFunction*&;
    auto Object() -> UObject*&;
};

} // namespace RC::Unreal
