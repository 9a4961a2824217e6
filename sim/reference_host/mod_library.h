// Loading the mod's library and finding its exports; one small file per platform implements this.
#pragma once

#include "Mod/CppUserModBase.hpp"

#include <filesystem>
#include <string>
#include <utility>

namespace Lanternwick::Sim {

// The two entry points a mod library exports under plain names.
using StartModFn = RC::CppUserModBase* (*)();
using UninstallModFn = void (*)(RC::CppUserModBase*);

} // namespace Lanternwick::Sim

namespace Lanternwick::Sim::ModLibrary {

// The library's handle, or null with the system's reason in `error`.
void* open(const std::filesystem::path& file, std::string& error);
void* find_export(void* library, const char* name);
void close(void* library);
// The address range the library occupies, found from an address inside it; {0, 0} when unknown.
std::pair<const void*, const void*> address_range(const void* inside);
// Whether the library is still in the process (after close: whether something kept it loaded).
bool is_loaded(const std::filesystem::path& file);
// The library file's name inside the mod's "dlls" folder.
const char* file_name();

} // namespace Lanternwick::Sim::ModLibrary
