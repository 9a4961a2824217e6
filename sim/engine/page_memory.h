// Page-granular memory for engine objects: address space reserved in one piece, whose pages are made
// readable as objects need them, unreadable when an object is destroyed and readable again when a new object
// is built in them. The operating-system calls behind this live in one small file per platform.
#pragma once

#include <cstddef>

namespace Lanternwick::Sim::PageMemory {

std::size_t page_size();
void make_unreadable(void* block, std::size_t size);
void make_readable(void* block, std::size_t size);

// Address space held at exactly `address` (or, for null, wherever the system puts it), nothing readable in it
// yet; null when the system refuses or something lives there already.
void* reserve_at(void* address, std::size_t size);
// Makes pages of a reserved range readable and writable; they read as zero on first use.
void commit(void* pages, std::size_t size);
// Gives a reserved range back, committed pages and all.
void release(void* reserved, std::size_t size);

} // namespace Lanternwick::Sim::PageMemory
