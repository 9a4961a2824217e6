// Views onto engine objects. Pointers to these types are addresses of engine memory; the mod never
// creates or owns one. Every member reads the engine's own memory, so a member called on an object whose
// memory is gone faults: only call them on objects that passed the mod's usability test.
#pragma once

#include "rc/api.hpp"
#include "rc/unreal/name.hpp"
#include "rc/unreal/script_frame.hpp"

namespace RC::Unreal {

class UClass;
class UStruct;
class UFunction;
class FField;

// Class cast flag that every property class carries.
inline constexpr uint64 CASTCLASS_FProperty = 0x8000;
// Property flag of deprecated properties.
inline constexpr uint64 CPF_Deprecated = 0x20000000;

class RC_API UObjectBase {
public:
    UObjectBase() = delete;
    UObjectBase(const UObjectBase&) = delete;
    UObjectBase& operator=(const UObjectBase&) = delete;

    UClass* GetClassPrivate() const;
    UObject* GetOuterPrivate() const;
    FName GetNamePrivate() const;
    int32 GetInternalIndex() const;
};

class RC_API UObject : public UObjectBase {
public:
    StringType GetName() const;
    bool IsA(const UClass* cls) const;
    // Runs the function on this object with a parameter block laid out as its parameters; synchronous.
    void ProcessEvent(UFunction* function, void* params);
};

class RC_API UField : public UObject {
public:
    UField* GetNext() const;
};

class RC_API UStruct : public UField {
public:
    UStruct* GetSuperStruct() const;
    // Object-chain children (functions, and before engine 4.25 also properties).
    UField* GetChildren() const;
    // Field-chain properties (engine 4.25 and later).
    FField* GetChildProperties() const;
};

class RC_API UClass : public UStruct {
public:
    bool HasAllCastFlags(uint64 flags) const;
};

class RC_API UFunction : public UStruct {
public:
    // Total size of the function's parameter block.
    uint16 GetParmsSize() const;
    // Runs the callable after each execution of this function. The host offers no way to remove it.
    int32 RegisterPostHook(const UnrealScriptFunctionCallable& callable, void* custom_data);
};

class RC_API FFieldClassVariant {
public:
    explicit FFieldClassVariant(const void* field_class) : field_class_(field_class) {}
    uint64 GetClassCastFlags() const;

private:
    const void* field_class_;
};

class RC_API FField {
public:
    FField() = delete;
    FField(const FField&) = delete;
    FField& operator=(const FField&) = delete;

    FFieldClassVariant GetClass() const;
    FField* GetNextFFieldUnsafe() const;
    FName GetName() const;
};

class RC_API FProperty : public FField {
public:
    bool HasAllPropertyFlags(uint64 flags) const;
};

class UEngine;

} // namespace RC::Unreal
