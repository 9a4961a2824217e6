// Page-granular memory for engine objects: each object gets its own block, which can be made unreadable
// when the object is destroyed and readable again when a new object is built in it. The operating-system
// calls behind this live in one small file per platform.
#pragma once

#include <cstddef>

namespace Lanternwick::Sim::PageMemory {

std::size_t page_size();
// A zeroed, readable and writable block of `size` bytes (a multiple of the page size); aborts when the
// system has no memory left, as the engine would.
void* map_block(std::size_t size);
void make_unreadable(void* block, std::size_t size);
void make_readable(void* block, std::size_t size);
void unmap_block(void* block, std::size_t size);

} // namespace Lanternwick::Sim::PageMemory
