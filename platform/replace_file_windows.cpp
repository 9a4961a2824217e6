// Replacing a file on Windows: ReplaceFileW swaps the new contents in under the old name in one step and
// keeps the old file's attributes and access rights. When it refuses (target missing, held open without
// delete sharing, no rights), both files stay as they were.
#include "platform/platform.h"

#include <windows.h>

namespace Lanternwick::Platform {

bool replace_file(const std::wstring& replacement, const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    return ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr) != 0;
}

} // namespace Lanternwick::Platform
