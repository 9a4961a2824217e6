#include "settings/settings_read.h"

#include <filesystem>
#include <fstream>

namespace Lanternwick {

namespace fs = std::filesystem;

SettingsFileRead read_settings_file(const std::wstring& path) {
    SettingsFileRead read;
    std::error_code error;
    // Follows symbolic links; a folder, a pipe or a device is never opened (a pipe would block the game).
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error || !fs::exists(status)) {
        return read;
    }
    if (!fs::is_regular_file(status)) {
        read.refused = "it is not a regular file";
        return read;
    }
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) {
        return read;
    }
    // One byte past the limit tells a file that grew over it since its size was asked.
    std::string contents;
    char buffer[4096];
    while (contents.size() <= kMaxSettingsSize && (in.read(buffer, sizeof buffer) || in.gcount() > 0)) {
        contents.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (contents.size() > kMaxSettingsSize) {
        read.refused = "it is larger than 1 MiB";
        return read;
    }
    read.incomplete = in.bad();
    read.contents = std::move(contents);
    return read;
}

} // namespace Lanternwick
