// Wide text as UTF-8, for the log file and standard output.
#pragma once

#include <string>
#include <string_view>

namespace Lanternwick::Sim {

// Works for 32-bit wchar_t (code points) and 16-bit wchar_t (UTF-16); invalid units become U+FFFD.
std::string to_utf8(std::wstring_view text);

} // namespace Lanternwick::Sim
