// Replacing a file on Windows: MoveFileExW renames the new file over the old one in one step, written
// through to the disk before it returns. When it refuses (target missing, held open without delete
// sharing, no rights), both files stay as they were. ReplaceFileW is not used: under wine it leaves a
// stray temporary file in the folder each time it refuses.
#include "platform/platform.h"

#include <windows.h>

namespace Lanternwick::Platform {

bool replace_file(const std::wstring& replacement, const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // The new file takes the attributes the user's file had; read-only excepted, which would keep a
    // refused replacement from being cleaned away.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((attributes & kKept) != 0) {
        SetFileAttributesW(replacement.c_str(), attributes & kKept);
    }
    return MoveFileExW(replacement.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace Lanternwick::Platform
