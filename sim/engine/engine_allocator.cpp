// The engine allocator: blocks that game functions hand to their callers, tracked until freed.
#include "sim/engine/world_impl.h"

#include "Unreal/FMemory.hpp"

#include <fmt/format.h>

#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace RC::Unreal {
// The host's view calls into the engine's own allocator object.
void FMalloc::Free(void* Original) {
    using Lanternwick::Sim::World;
    if (World* world = World::current(); world != nullptr && world->tracing_calls()) {
        world->trace_call("FMemory::Free " + Lanternwick::Sim::hex_address(Original));
    }
    reinterpret_cast<Lanternwick::Sim::EngineAllocator*>(this)->free(Original);
}
} // namespace RC::Unreal

namespace Lanternwick::Sim {

namespace {
// The Windows C runtime has no aligned_alloc; its aligned blocks need their own free.
void* aligned_block(std::size_t alignment, std::size_t size) {
#if defined(_WIN32)
    return _aligned_malloc(size, alignment);
#else
    return std::aligned_alloc(alignment, size);
#endif
}

void free_aligned_block(void* data) {
#if defined(_WIN32)
    _aligned_free(data);
#else
    std::free(data);
#endif
}
} // namespace

void* World::Impl::engine_alloc(std::size_t size, std::size_t alignment) {
    alignment = std::max<std::size_t>(alignment, 16);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    void* data = aligned_block(alignment, rounded);
    if (data == nullptr) {
        std::abort();
    }
    engine_blocks.emplace(data, size);
    freed_engine_blocks.erase(data);
    return data;
}

void* World::engine_alloc(std::size_t size) {
    return impl_->engine_alloc(size, 16);
}

void World::engine_free(void* data) {
    if (data == nullptr) {
        return;
    }
    auto it = impl_->engine_blocks.find(data);
    if (it == impl_->engine_blocks.end()) {
        violation(fmt::format("engine allocator: Free of {}, {}", hex_address(data),
                              impl_->freed_engine_blocks.contains(data) ? "which was already freed"
                                                                        : "which it never handed out"));
        return;
    }
    impl_->engine_blocks.erase(it);
    impl_->freed_engine_blocks.insert(data);
    free_aligned_block(data);
}

std::size_t World::outstanding_engine_blocks() const {
    return impl_->engine_blocks.size();
}

void* World::Impl::EngineMalloc::malloc(std::size_t count, std::uint32_t alignment) {
    return impl_.engine_alloc(count, alignment);
}

void World::Impl::EngineMalloc::free(void* original) {
    impl_.world.engine_free(original);
}

} // namespace Lanternwick::Sim
