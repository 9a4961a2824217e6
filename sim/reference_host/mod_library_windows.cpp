// The mod library through LoadLibraryW.
#if defined(_WIN32)

#include "sim/reference_host/mod_library.h"

#include <windows.h>

#include <string>

namespace Lanternwick::Sim::ModLibrary {

// Making the path absolute first has LoadLibraryW load this very file instead of searching the DLL
// directories by name. On failure it returns null and fills in error; on success error is left as
// it was.
void* open(const std::filesystem::path& file, std::string& error) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(file, ignored);
    HMODULE library = LoadLibraryW(full.wstring().c_str());
    if (library == nullptr) {
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(library);
}

void* find_export(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

// A module handle is the address its image is mapped at, so the PE headers found there give its
// size. The range is half-open, and both ends are null when the address lies in no loaded module.
std::pair<const void*, const void*> address_range(const void* inside) {
    HMODULE module = nullptr;
    // Leaving the reference count alone means no FreeLibrary is owed for this lookup.
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, static_cast<LPCWSTR>(inside), &module) || module == nullptr) {
        return {nullptr, nullptr};
    }
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return {base, base + nt->OptionalHeader.SizeOfImage};
}

bool is_loaded(const std::filesystem::path& file) {
    std::error_code ignored;
    return GetModuleHandleW(std::filesystem::absolute(file, ignored).wstring().c_str()) != nullptr;
}

const char* file_name() {
    return "main.dll";
}

} // namespace Lanternwick::Sim::ModLibrary

#endif
