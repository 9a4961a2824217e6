// Callbacks the host runs around engine events; here, after each engine tick.
#pragma once

#include "Unreal/Common.hpp"

#include <functional>

namespace RC::Unreal {
class UEngine;
}

namespace RC::Unreal::Hook {

// Returned by a registration; names it for UnregisterCallback.
using GlobalCallbackId = uint64_t;
// What a registration that failed returns.
inline static constexpr GlobalCallbackId ERROR_ID = 0;

struct FCallbackOptions {
    bool bOnce = false;     // run once, then drop the registration
    bool bReadonly = false; // the callback only observes
    StringType OwnerModName;
    StringType HookName;
};

// Per-call state the host hands each callback.
template <typename ReturnType>
class TCallbackIterationData {};

using EngineTickCallbackWithData = std::function<void(TCallbackIterationData<void>&, UEngine*, float, bool)>;

// Runs the callback after every engine tick, on the game thread: engine, delta seconds, idle flag.
RC_UE_API GlobalCallbackId RegisterEngineTickPostCallback(EngineTickCallbackWithData Callback,
                                                          FCallbackOptions Options);
RC_UE_API bool UnregisterCallback(GlobalCallbackId Id);

} // namespace RC::Unreal::Hook
