// Page blocks through VirtualAlloc and VirtualProtect.
#if defined(_WIN32)

#include "sim/engine/page_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace Lanternwick::Sim::PageMemory {

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s failed: error %lu\n", what, GetLastError());
    std::abort();
}

void protect(void* block, std::size_t size, DWORD protection) {
    DWORD previous = 0;
    if (!VirtualProtect(block, size, protection, &previous)) {
        fail("engine object memory: VirtualProtect");
    }
}
} // namespace

std::size_t page_size() {
    static const std::size_t size = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return size;
}

void* map_block(std::size_t size) {
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) {
        fail("engine object memory: VirtualAlloc");
    }
    return block;
}

void make_unreadable(void* block, std::size_t size) {
    protect(block, size, PAGE_NOACCESS);
}

void make_readable(void* block, std::size_t size) {
    protect(block, size, PAGE_READWRITE);
}

void unmap_block(void* block, std::size_t) {
    VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace Lanternwick::Sim::PageMemory

#endif
