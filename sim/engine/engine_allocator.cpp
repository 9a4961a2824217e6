// The engine allocator: blocks that game functions hand to their callers, tracked until freed.
#include "sim/engine/world_impl.h"

#include "Unreal/FMemory.hpp"

#include <fmt/format.h>

#include <algorithm>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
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
// In sanitizer builds a freed engine array is marked, so that the mod reading one is reported as a read of
// freed memory would be.
#if defined(__SANITIZE_ADDRESS__)
void mark_freed(void* data, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(data, size);
}
void mark_in_use(void* data, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(data, size);
}
#else
void mark_freed(void*, std::size_t) {}
void mark_in_use(void*, std::size_t) {}
#endif
} // namespace

// Blocks come from the world's address space; a freed block goes to the free list of its shape, and the next
// block of that shape takes the one freed last.
void* World::Impl::engine_alloc(std::size_t size, std::size_t alignment) {
    alignment = std::max<std::size_t>(alignment, 16);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    const BlockShape shape{rounded, alignment};
    std::byte* data = nullptr;
    if (auto freed = free_engine_blocks.find(shape);
        freed != free_engine_blocks.end() && !freed->second.empty()) {
        data = freed->second.back();
        freed->second.pop_back();
        mark_in_use(data, rounded);
    } else {
        data = space.take(rounded, alignment);
    }
    engine_blocks.emplace(data, shape);
    freed_engine_blocks.erase(data);
    return data;
}

void World::Impl::release_engine_blocks() {
    for (auto& [shape, list] : free_engine_blocks) {
        for (std::byte* data : list) {
            mark_in_use(data, shape.first);
        }
    }
    free_engine_blocks.clear();
    engine_blocks.clear();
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
    const World::Impl::BlockShape shape = it->second;
    impl_->engine_blocks.erase(it);
    impl_->freed_engine_blocks.insert(data);
    impl_->free_engine_blocks[shape].push_back(static_cast<std::byte*>(data));
    mark_freed(data, shape.first);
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
