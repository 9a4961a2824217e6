// Engine-tick callbacks and post-hooks on script functions.
#pragma once

#include "rc/api.hpp"

#include <functional>

namespace RC::Unreal {

class UEngine;
class UFunction;
class UObject;

namespace Hook {

struct TCallbackIterationData {
    uint64 Reserved = 0;
};

struct FCallbackOptions {
    bool Once = false;
    bool Enabled = true;
    StringType OwnerModName;
    StringType HookName;
};

using EngineTickCallback = std::function<void(TCallbackIterationData&, UEngine*, float, bool)>;

// Runs the callback after every engine tick. Returns the registration's id, 0 on failure.
RC_API uint64 RegisterEngineTickPostCallback(EngineTickCallback callback, FCallbackOptions options);
RC_API bool UnregisterCallback(uint64 id);

} // namespace Hook

} // namespace RC::Unreal
