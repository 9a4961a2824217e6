// Page blocks through mmap and mprotect.
#if !defined(_WIN32)

#include "sim/engine/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Lanternwick::Sim::PageMemory {

namespace {
[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}
} // namespace

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* map_block(std::size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        fail("engine object memory: mmap");
    }
    return block;
}

void make_unreadable(void* block, std::size_t size) {
    if (mprotect(block, size, PROT_NONE) != 0) {
        fail("engine object memory: mprotect");
    }
}

void make_readable(void* block, std::size_t size) {
    if (mprotect(block, size, PROT_READ | PROT_WRITE) != 0) {
        fail("engine object memory: mprotect");
    }
}

void unmap_block(void* block, std::size_t size) {
    munmap(block, size);
}

} // namespace Lanternwick::Sim::PageMemory

#endif
