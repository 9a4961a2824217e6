// Weak handle to an engine object: an index and a serial number; reads as null once the object is gone.
#pragma once

#include "rc/api.hpp"

namespace RC::Unreal {

class UObject;

class RC_API FWeakObjectPtr {
public:
    FWeakObjectPtr() = default;
    FWeakObjectPtr(const UObject* object) { *this = object; } // NOLINT: assignment from an object is the norm

    FWeakObjectPtr& operator=(const UObject* object);
    UObject* Get() const;
    void Reset() {
        object_index_ = -1;
        serial_number_ = 0;
    }
    bool operator==(const FWeakObjectPtr&) const = default;

private:
    int32 object_index_ = -1;
    int32 serial_number_ = 0;
};
static_assert(sizeof(FWeakObjectPtr) == 8);

} // namespace RC::Unreal
