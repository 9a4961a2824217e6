// The engine allocator. Arrays that game functions return belong to the caller, who frees them here.
#pragma once

#include "rc/api.hpp"

namespace RC::Unreal {

class RC_API FMalloc {
public:
    virtual ~FMalloc();
    virtual void* Malloc(std::size_t count, uint32 alignment) = 0;
    virtual void Free(void* original) = 0;
};

// Points at the engine's allocator pointer; either may be null before the engine is up.
extern RC_API FMalloc** GMalloc;

} // namespace RC::Unreal
