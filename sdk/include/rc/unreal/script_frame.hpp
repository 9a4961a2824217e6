// What a post-hook on a script function receives: the call's frame, whose Locals() is its parameter block.
#pragma once

#include "rc/api.hpp"

#include <functional>

namespace RC::Unreal {

class UFunction;
class UObject;

// The stack frame of a running script function; Locals() is its parameter block.
class RC_API FFrame {
public:
    FFrame(UFunction* node, UObject* object, uint8* locals) : node_(node), object_(object), locals_(locals) {}
    uint8* Locals() const { return locals_; }
    UFunction* Node() const { return node_; }
    UObject* Object() const { return object_; }

private:
    UFunction* node_;
    UObject* object_;
    uint8* locals_;
};

struct UnrealScriptFunctionCallableContext {
    UObject* Context;
    FFrame& TheStack;
    void* RESULT_DECL;
};

using UnrealScriptFunctionCallable = std::function<void(UnrealScriptFunctionCallableContext&, void*)>;

} // namespace RC::Unreal
