// A reflected function.
#pragma once

#include "Unreal/UFunctionStructs.hpp"
#include "Unreal/UStruct.hpp"

namespace RC::Unreal {

class RC_UE_API UFunction : public UStruct {
public:
    // Size of the whole parameter block, return value included.
    uint16& GetParmsSize();
    const uint16& GetParmsSize() const;

    // Runs the callable after each execution of this function, on the thread that ran it.
    auto RegisterPostHook(const UnrealScriptFunctionCallable& PostCallback, void* CustomData = nullptr)
        -> CallbackId;
};

} // namespace RC::Unreal
