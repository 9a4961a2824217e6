// What a hook on a script function receives.
#pragma once

#include "Unreal/Common.hpp"

#include <functional>

namespace RC::Unreal {

class UObject;
struct FFrame;

class UnrealScriptFunctionCallableContext {
public:
    UObject* Context;
    // A reference, so the context must not outlive the frame it was built from.
    FFrame& TheStack;
    void* RESULT_DECL;

    // Parameters and members share names: in Context(Context) the outer name is the member, the
    // inner one the argument.
    UnrealScriptFunctionCallableContext(UObject* Context, FFrame& TheStack, void* RESULT_DECL)
        : Context(Context), TheStack(TheStack), RESULT_DECL(RESULT_DECL) {}
};

using UnrealScriptFunctionCallable =
    std::function<void(UnrealScriptFunctionCallableContext& Context, void* CustomData)>;
using CallbackId = int32_t;

} // namespace RC::Unreal
