/*
 * Derives the place of the settings file from the library's path by cutting the last two names off
 * its end, and falls back to a fixed relative path when there is no library path.
 */
#include "settings/settings_path.h"

#include "platform/platform.h"

#include <filesystem>

namespace Lanternwick {
namespace {

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Drops the last name and the separators before it; a leading separator (the root) stays.
void remove_last_element(std::wstring& path) {
    while (!path.empty() && !is_separator(path.back())) {
        path.pop_back();
    }
    while (path.size() > 1 && is_separator(path.back())) {
        path.pop_back();
    }
}

std::wstring join(std::wstring folder, const std::wstring& name, wchar_t separator) {
    if (!folder.empty() && !is_separator(folder.back())) {
        folder += separator;
    }
    return folder + name;
}

} // namespace

std::wstring settings_path_for(const std::optional<std::wstring>& library_path, wchar_t separator) {
    if (!library_path) {
        return join(join(L"Mods", L"Lanternwick", separator), L"settings.ini", separator);
    }
    std::wstring folder = *library_path;
    // a/b/dlls/x.dll becomes a/b/dlls, then a/b, and gives a/b/settings.ini; a bare x.dll leaves
    // an empty folder, to which join adds no separator.
    remove_last_element(folder);
    remove_last_element(folder);
    return join(folder, L"settings.ini", separator);
}

std::wstring own_settings_path() {
    return settings_path_for(Platform::own_library_path(), std::filesystem::path::preferred_separator);
}

} // namespace Lanternwick
