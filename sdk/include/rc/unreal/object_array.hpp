// The engine's global object array: one item per object index.
#pragma once

#include "rc/api.hpp"

namespace RC::Unreal {

class UObject;

struct RC_API FUObjectItem {
    UObject* Object;
    int32 Flags;
    int32 ClusterRootIndex;
    int32 SerialNumber;
    int32 Padding;

    // The object is being destroyed (garbage collection has marked it).
    bool IsUnreachable() const;
};
static_assert(sizeof(FUObjectItem) == 24);

class RC_API FUObjectArray {
public:
    // The item at a global index, or null when the index is outside the array.
    static FUObjectItem* IndexToObject(int32 index);
};

} // namespace RC::Unreal
