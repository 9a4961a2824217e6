// A reflected struct or class: its super struct and its properties.
#pragma once

#include "Constructs/Loop.hpp"
#include "Unreal/UField.hpp"

#include <functional>

namespace RC::Unreal {

class FProperty;

class RC_UE_API UStruct : public UField {
public:
    // The parent struct; null at the root.
    auto GetSuperStruct() -> UStruct*;
    auto GetSuperStruct() const -> const UStruct*;

    // Calls the callable on each property this struct itself declares (not inherited ones), from whichever
    // chain this engine keeps them in, until it answers Break.
    auto ForEachProperty(const std::function<LoopAction(FProperty*)>& Callable) -> void;
};

} // namespace RC::Unreal
