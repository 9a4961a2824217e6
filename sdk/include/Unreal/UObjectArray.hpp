// The engine's global object array: one item per object index.
#pragma once

#include "Unreal/Common.hpp"

namespace RC::Unreal {

class UObject;

struct RC_UE_API FUObjectItem {
    FUObjectItem() = delete;
    FUObjectItem(const FUObjectItem&) = delete;
    FUObjectItem& operator=(const FUObjectItem&) = delete;

    // The object is being destroyed (garbage collection has marked it).
    [[nodiscard]] bool IsUnreachable() const;
    // The object this slot holds now.
    [[nodiscard]] class UObject* GetUObject() const;
};

class RC_UE_API FUObjectArray {
public:
    // The item at a global index, or null when the index is outside the array.
    static FUObjectItem* IndexToObject(int32_t Index);
};

} // namespace RC::Unreal
