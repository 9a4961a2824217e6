// Where "settings.ini" lies: in the mod's folder, one folder above the folder of the mod's library.
#pragma once

#include <optional>
#include <string>

namespace Lanternwick {

// The full path of the settings file beside this library; the mod object works it out once, at its start.
std::wstring own_settings_path();

// The settings file for a library at library_path (nothing when its name could not be had): the library's
// name without its last two elements, joined with "settings.ini" by the separator; without a library name
// the relative path Mods/Lanternwick/settings.ini.
std::wstring settings_path_for(const std::optional<std::wstring>& library_path, wchar_t separator);

} // namespace Lanternwick
