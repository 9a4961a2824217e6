// A reflected field that is no object: properties from engine 4.25 on. Before that, properties are
// objects, and the host shows them through this same view.
#pragma once

#include "Unreal/Common.hpp"
#include "Unreal/NameTypes.hpp"

namespace RC::Unreal {

class UClass;
class FFieldClass;

// The class of a field, whichever the engine keeps: a field class record from engine 4.25 on, a class
// object before.
class RC_UE_API FFieldClassVariant {
public:
    FFieldClassVariant(const FFieldClass* Field);
    FFieldClassVariant(const UClass* Object);

    auto GetFName() const -> FName;
    inline auto GetName() const -> StringType { return GetFName().ToString(); }

private:
    union {
        const FFieldClass* Field;
        const UClass* Object;
    } Container;
    bool IsObject;
};

class RC_UE_API FField {
public:
    FField() = delete;
    FField(const FField&) = delete;
    FField& operator=(const FField&) = delete;

    auto GetClass() -> FFieldClassVariant;
    auto GetFName() -> FName;
    inline auto GetName() -> StringType { return GetFName().ToString(); }
};

} // namespace RC::Unreal
