// Weak handle to an engine object: its index and serial number. Reads as null once the object is gone.
#pragma once

#include "Unreal/Common.hpp"

namespace RC::Unreal {

class UObject;

struct RC_UE_API FWeakObjectPtr {
    auto Reset() -> void;

    FWeakObjectPtr() { Reset(); }
    FWeakObjectPtr(const class UObject* Object) { (*this) = Object; } // NOLINT: built from an object

    auto operator=(const class UObject* Object) -> void;
    void operator=(class UObject* Object) { (*this) = const_cast<const class UObject*>(Object); }

    int32 ObjectIndex = 0;
    int32 ObjectSerialNumber = 0;

    auto Get() const -> class UObject*;
};

} // namespace RC::Unreal
