// Object search.
#pragma once

#include "Unreal/Common.hpp"

#include <vector>

namespace RC::Unreal {
class UClass;
class UObject;
struct ObjectSearcher;
} // namespace RC::Unreal

namespace RC::Unreal::UObjectGlobals {

// The object at a full path ("/Script/Module.Class", "/Script/Module.Class:Function"), or null.
RC_UE_API UObject* FindObject(UClass* Class, UObject* InOuter, const TCHAR* InName, bool bExactClass = false,
                              ObjectSearcher* = nullptr);

// Every live instance of the class with this short name, subclasses included; no class default objects.
RC_UE_API auto FindAllOf(StringViewType ClassName, std::vector<UObject*>& OutStorage) -> void;

} // namespace RC::Unreal::UObjectGlobals
