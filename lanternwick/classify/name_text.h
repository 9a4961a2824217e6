// Substring tests on engine names. Class and item names are matched as the game spells them; only the
// mining-spot test ignores letter case, and then only for the letters A to Z.
#pragma once

#include <string>
#include <string_view>

namespace Lanternwick {

inline bool contains_text(std::wstring_view text, std::wstring_view word) {
    return text.find(word) != std::wstring_view::npos;
}

inline std::wstring ascii_lower(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return lower;
}

} // namespace Lanternwick
