// Reading the bytes of "settings.ini" for the loader and the write-back, with the limits both keep: a file
// that is not a regular file, or larger than 1 MiB, is refused and left alone.
#pragma once

#include <optional>
#include <string>

namespace Lanternwick {

inline constexpr std::size_t kMaxSettingsSize = 1024 * 1024;

struct SettingsFileRead {
    // The bytes read; nothing when the file is missing or cannot be opened.
    std::optional<std::string> contents;
    // Set when the file is there but refused; contents is then nothing.
    std::optional<std::string> refused;
    // A read that broke off part-way: contents holds the bytes read until then.
    bool incomplete = false;
};

SettingsFileRead read_settings_file(const std::wstring& path);

} // namespace Lanternwick
