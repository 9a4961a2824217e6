// Page blocks through mmap and mprotect.
#if !defined(_WIN32)

#include "sim/engine/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Lanternwick::Sim::PageMemory {

namespace {
// Changing page protection must succeed for stale reads to fault as intended, so a failure ends
// the process.
[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}
} // namespace

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The block must start on a page boundary. The bytes survive underneath and reappear after
// make_readable, which is why reclaim_block clears them.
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

void* reserve_at(void* address, std::size_t size) {
#if defined(MAP_FIXED_NOREPLACE)
    constexpr int kExactly = MAP_FIXED_NOREPLACE;
#else
    constexpr int kExactly = 0;
#endif
    // With the flag, an occupied range makes mmap fail instead of replacing what is mapped there.
    // A null address leaves the choice to the system.
    const int exactly = address != nullptr ? kExactly : 0;
    void* reserved =
        mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | exactly, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    // A kernel that does not know the flag takes the address as a hint only.
    if (address != nullptr && reserved != address) {
        // The mapping landed elsewhere, so it is given back before the refusal is reported.
        munmap(reserved, size);
        return nullptr;
    }
    return reserved;
}

// The pages are already mapped by reserve_at, and fresh anonymous pages read as zero, so lifting
// the protection is enough.
void commit(void* pages, std::size_t size) {
    make_readable(pages, size);
}

void release(void* reserved, std::size_t size) {
    munmap(reserved, size);
}

} // namespace Lanternwick::Sim::PageMemory

#endif
