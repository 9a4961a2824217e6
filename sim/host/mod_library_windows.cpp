// The mod library through LoadLibraryW.
#if defined(_WIN32)

#include "sim/host/mod_library.h"

#include <windows.h>

#include <string>

namespace Lanternwick::Sim::ModLibrary {

// Wraps the Windows loader for the host, passing each HMODULE around as a plain void*, which
// find_export() and close() cast back.
void* open(const std::filesystem::path& file, std::string& error) {
    std::error_code ignored;
    // LoadLibraryW searches several folders for a relative name; an absolute path ties it to this
    // one file.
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

const char* file_name() {
    return "main.dll";
}

} // namespace Lanternwick::Sim::ModLibrary

#endif
