// The engine allocator. Arrays that game functions return belong to the caller, who frees them here.
#pragma once

#include "Unreal/Common.hpp"

namespace RC::Unreal {

// A view onto the engine's allocator object; each call goes to the engine's own implementation.
class RC_UE_API FMalloc {
public:
    FMalloc() = delete;
    FMalloc(const FMalloc&) = delete;
    FMalloc& operator=(const FMalloc&) = delete;

    void Free(void* Original);
};

// Points at the engine's allocator pointer; either may be null before the engine is up.
RC_UE_API extern FMalloc** GMalloc;

} // namespace RC::Unreal
