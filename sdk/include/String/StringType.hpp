// The host's character and string types: wide strings, as on Windows.
#pragma once

#include <string>
#include <string_view>

namespace RC {

using CharType = wchar_t;
using StringType = std::basic_string<CharType>;
using StringViewType = std::basic_string_view<CharType>;

} // namespace RC

#define STR(str) L##str
