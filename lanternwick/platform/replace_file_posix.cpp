// Replacing a file on POSIX systems: rename() swaps the name over to the new file atomically.
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>

namespace Lanternwick::Platform {

bool replace_file(const std::wstring& replacement, const std::wstring& target) {
    namespace fs = std::filesystem;
    const fs::path from(replacement);
    const fs::path to(target);
    std::error_code error;
    const auto target_status = fs::status(to, error);
    if (error || !fs::is_regular_file(target_status)) {
        return false;
    }
    // The new file takes the old one's access rights, as the file the user had.
    fs::permissions(from, target_status.permissions(), error);
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace Lanternwick::Platform
