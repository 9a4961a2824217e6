// Object search.
#pragma once

#include "rc/api.hpp"

#include <vector>

namespace RC::Unreal {

class UClass;
class UObject;

class RC_API UObjectGlobals {
public:
    // The object at a full path ("/Script/Module.Class", "/Script/Module.Class:Function"), or null.
    static UObject* FindObject(UClass* cls, UObject* outer, StringViewType full_path,
                               bool exact_class = false, void* searcher = nullptr);
    // Every live instance of the class with this short name (subclasses included), in object-array order.
    static void FindAllOf(StringViewType class_short_name, std::vector<UObject*>& out);
};

} // namespace RC::Unreal
