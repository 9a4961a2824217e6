// Shared basics of the host API: export macro, string types, integer aliases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(_WIN32)
#if defined(RC_HOST_BUILD)
#define RC_API __declspec(dllexport)
#else
#define RC_API __declspec(dllimport)
#endif
// Exports whether or not RC_HOST_BUILD is set, because the mod library defines these functions
// itself; extern "C" keeps their names unmangled, so they can be looked up by plain name.
#define RC_MOD_EXPORT extern "C" __declspec(dllexport)
#else
#define RC_API __attribute__((visibility("default")))
#define RC_MOD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Pastes L onto a literal: STR("a") becomes L"a". A macro name passed here is not expanded first.
#define STR(text) L##text

namespace RC {
using CharType = wchar_t;
using StringType = std::wstring;
using StringViewType = std::wstring_view;
} // namespace RC

namespace RC::Unreal {
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
} // namespace RC::Unreal
