// Page blocks through VirtualAlloc and VirtualProtect.
#if defined(_WIN32)

#include "sim/engine/page_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace Lanternwick::Sim::PageMemory {

namespace {
[[noreturn]] void fail(const char* what) {
    // The error code is fetched as an argument, before fprintf runs and can change it.
    std::fprintf(stderr, "%s failed: error %lu\n", what, GetLastError());
    std::abort();
}

void protect(void* block, std::size_t size, DWORD protection) {
    // VirtualProtect fails without a place to store the old protection, even though it is not used
    // here.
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

void make_unreadable(void* block, std::size_t size) {
    protect(block, size, PAGE_NOACCESS);
}

void make_readable(void* block, std::size_t size) {
    protect(block, size, PAGE_READWRITE);
}

// This reserves addresses without backing them, so commit must come before make_readable:
// VirtualProtect works only on committed pages.
void* reserve_at(void* address, std::size_t size) {
    return VirtualAlloc(address, size, MEM_RESERVE, PAGE_NOACCESS);
}

void commit(void* pages, std::size_t size) {
    if (VirtualAlloc(pages, size, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        fail("engine object memory: VirtualAlloc");
    }
}

// MEM_RELEASE requires a size of 0 and the base address that reserve_at returned; it gives back
// the whole reservation.
void release(void* reserved, std::size_t) {
    VirtualFree(reserved, 0, MEM_RELEASE);
}

} // namespace Lanternwick::Sim::PageMemory

#endif
