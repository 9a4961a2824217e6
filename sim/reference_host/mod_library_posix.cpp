// The mod library through dlopen.
#if !defined(_WIN32)

#include "sim/reference_host/mod_library.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>

namespace Lanternwick::Sim::ModLibrary {

// Wraps the dlopen family for the reference host and answers where a library lies in memory and
// whether it is still loaded. The host asks for the range while the library is open, and asks
// is_loaded() after close().
void* open(const std::filesystem::path& file, std::string& error) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
    }
    return library;
}

void* find_export(void* library, const char* name) {
    return dlsym(library, name);
}

void close(void* library) {
    dlclose(library);
}

// Walks the loaded modules until one spans `inside`, then returns its half-open range. If none
// does, begin and end keep their initial 0.
std::pair<const void*, const void*> address_range(const void* inside) {
    struct Search {
        std::uintptr_t inside;
        std::uintptr_t begin;
        std::uintptr_t end;
    } search{reinterpret_cast<std::uintptr_t>(inside), 0, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<Search*>(data);
            std::uintptr_t begin = UINTPTR_MAX;
            std::uintptr_t end = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD) {
                    // Segment addresses are relative to the module's base. With base 0x7000,
                    // segments at 0 (size 0x500) and 0x1000 (size 0x800) give 0x7000 to 0x8800,
                    // gaps included.
                    begin = std::min<std::uintptr_t>(begin, info->dlpi_addr + segment.p_vaddr);
                    end = std::max<std::uintptr_t>(end, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
                }
            }
            if (wanted.inside >= begin && wanted.inside < end) {
                wanted.begin = begin;
                wanted.end = end;
                // A non-zero result ends the walk.
                return 1;
            }
            return 0;
        },
        &search);
    return {reinterpret_cast<const void*>(search.begin), reinterpret_cast<const void*>(search.end)};
}

bool is_loaded(const std::filesystem::path& file) {
    // RTLD_NOLOAD finds the library only if it is already present, but success still takes a
    // reference, which the dlclose below gives back; otherwise this query would itself keep the
    // library loaded.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    dlclose(library);
    return true;
}

const char* file_name() {
    return "main.so";
}

} // namespace Lanternwick::Sim::ModLibrary

#endif
