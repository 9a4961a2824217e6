// Views onto engine objects. A pointer to one of these types is an address of engine memory; the mod never
// creates or owns one. Every member reads the engine's own memory, so a member called on an object whose
// memory is gone faults.
#pragma once

#include "Unreal/Common.hpp"
#include "Unreal/NameTypes.hpp"

namespace RC::Unreal {

class UClass;
class UFunction;
class UObject;

class RC_UE_API UObjectBase {
public:
    UObjectBase() = delete;
    UObjectBase(const UObjectBase&) = delete;
    UObjectBase& operator=(const UObjectBase&) = delete;

    UClass*& GetClassPrivate();
    const UClass*& GetClassPrivate() const;
    FName& GetNamePrivate();
    const FName& GetNamePrivate() const;
    UObject*& GetOuterPrivate();
    const UObject*& GetOuterPrivate() const;

    // The object's slot in the global object array.
    int32 GetInternalIndex();
    int32 GetInternalIndex() const;

    // Whether the object is an instance of the class or of a class derived from it.
    auto IsA(UClass* Class) const -> bool;
};

class RC_UE_API UObjectBaseUtility : public UObjectBase {};

class RC_UE_API UObject : public UObjectBaseUtility {
public:
    // Runs the function on this object with a parameter block laid out as its parameters; synchronous,
    // results are written into the block.
    void ProcessEvent(UFunction* Function, void* Parms);

    inline auto GetName() const -> StringType { return GetNamePrivate().ToString(); }
};

} // namespace RC::Unreal
