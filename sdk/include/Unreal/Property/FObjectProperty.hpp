// A reflected object reference property (an object or a class): the class its value must be of.
#pragma once

#include "Unreal/FProperty.hpp"

namespace RC::Unreal {

class UClass;

class RC_UE_API FObjectPropertyBase : public FProperty {
public:
    UClass* GetPropertyClass();
};

} // namespace RC::Unreal
