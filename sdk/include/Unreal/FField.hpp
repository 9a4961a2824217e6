// A reflected field that is no object: properties from engine 4.25 on. Before that, properties are
// objects, and the host shows them through this same view.
#pragma once

#include "Unreal/Common.hpp"
#include "Unreal/NameTypes.hpp"

namespace RC::Unreal {

class RC_UE_API FField {
public:
    FField() = delete;
    FField(const FField&) = delete;
    FField& operator=(const FField&) = delete;

    auto GetFName() -> FName;
    inline auto GetName() -> StringType { return GetFName().ToString(); }
};

} // namespace RC::Unreal
