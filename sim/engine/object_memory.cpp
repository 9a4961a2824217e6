// Where objects live. Strict memory gives each object its own pages and makes them unreadable when the object
// goes, so that every stale read faults. Packed memory behaves like the game's allocator: objects lie side by
// side in large arenas, a freed block keeps its old bytes and stays readable, and the next object of the same
// size takes the block freed last, so that a stale pointer reads whatever lives there now. Both carve their
// memory from the world's address space, in the order objects are made.
#include "sim/engine/page_memory.h"
#include "sim/engine/world_impl.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {
constexpr std::size_t kHeaderSize = 0x50;
constexpr std::size_t kPackedAlignment = 16;
constexpr std::size_t kArenaSize = 16 * 1024 * 1024;

std::size_t round_up(std::size_t size, std::size_t unit) {
    return (std::max(size, kHeaderSize) + unit - 1) / unit * unit;
}
} // namespace

ObjectBlock& World::Impl::allocate_block(std::size_t size) {
    if (options.memory == MemoryMode::Strict) {
        size = round_up(size, PageMemory::page_size());
        std::byte* base = space.take(size, PageMemory::page_size());
        ObjectBlock& block = blocks[base];
        block.base = base;
        block.size = size;
        return block;
    }
    size = round_up(size, kPackedAlignment);
    if (auto freed = free_blocks.find(size); freed != free_blocks.end() && !freed->second.empty()) {
        ObjectBlock& block = blocks[freed->second.back()];
        freed->second.pop_back();
        std::memset(block.base, 0, block.size);
        return block;
    }
    if (arena_cursor == nullptr || static_cast<std::size_t>(arena_end - arena_cursor) < size) {
        const std::size_t arena_size = round_up(std::max(size, kArenaSize), PageMemory::page_size());
        arena_cursor = space.take(arena_size, PageMemory::page_size());
        arena_end = arena_cursor + arena_size;
        arenas.emplace_back(arena_cursor, arena_size);
    }
    std::byte* base = arena_cursor;
    arena_cursor += size;
    ObjectBlock& block = blocks[base];
    block.base = base;
    block.size = size;
    return block;
}

void World::Impl::release_block(ObjectBlock& block) {
    if (options.memory == MemoryMode::Strict) {
        PageMemory::make_unreadable(block.base, block.size);
    } else {
        free_blocks[block.size].push_back(block.base);
    }
}

void World::Impl::reclaim_block(ObjectBlock& block) {
    if (options.memory == MemoryMode::Strict) {
        PageMemory::make_readable(block.base, block.size);
    } else {
        std::erase(free_blocks[block.size], block.base);
    }
    std::memset(block.base, 0, block.size);
}

void World::Impl::unmap_all() {
    blocks.clear();
    arenas.clear();
}

} // namespace Lanternwick::Sim
