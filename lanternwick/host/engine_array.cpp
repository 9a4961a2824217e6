/*
 * Returns a block to the engine's own allocator.
 */
#include "host/engine_array.h"

#include "Unreal/FMemory.hpp"
#include "host/guard.h"

namespace Lanternwick {

void free_engine_memory(void* data) {
    if (data == nullptr || !is_plausible_object(data)) {
        return;
    }
    // GMalloc is a pointer to the allocator pointer, so either level may be null.
    if (RC::Unreal::GMalloc != nullptr && *RC::Unreal::GMalloc != nullptr) {
        (*RC::Unreal::GMalloc)->Free(data);
    }
}

} // namespace Lanternwick
