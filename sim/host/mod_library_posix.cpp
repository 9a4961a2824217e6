// The mod library through dlopen.
#if !defined(_WIN32)

#include "sim/host/mod_library.h"

#include <dlfcn.h>

namespace Lanternwick::Sim::ModLibrary {

// Wraps the dlopen family for the host: open() gives a handle that find_export() searches and
// close() releases.
void* open(const std::filesystem::path& file, std::string& error) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror() clears the message as it returns it, so it is called once and kept.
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

const char* file_name() {
    return "main.so";
}

} // namespace Lanternwick::Sim::ModLibrary

#endif
