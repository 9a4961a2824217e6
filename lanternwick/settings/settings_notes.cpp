/*
 * Turns what the parser recorded about the settings file into wide log lines. settings_note_lines
 * formats each line and passes the quoted text and the reasons through widened, which decodes
 * UTF-8 and hands the code points it keeps to append_code_point. Nothing is logged here; the
 * caller gets the lines to keep or print.
 */
#include "settings/settings_notes.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace Lanternwick {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Where wchar_t has 16 bits, a code point past U+FFFF becomes a surrogate pair: U+1F600 less
// 0x10000 is 0xF600, which gives 0xD83D and 0xDE00. The caller has already ruled out invalid code
// points.
void append_code_point(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

// The file's bytes as UTF-8; a byte that starts no valid sequence shows as U+FFFD. Control characters
// show as U+FFFD too, so that a line of the file stays one line of the log.
std::wstring widened(std::string_view text) {
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length is tested before the loop, so that a sequence cut off by the end of the text
        // is not read past it.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
        valid = valid && !(length == 3 && c < 0x800) && !(length == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
                !(c >= 0xD800 && c <= 0xDFFF);
        // Only one byte is skipped, so that a good character right behind a broken one survives:
        // the bytes C3 41 give U+FFFD and then A.
        if (!valid) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            out += kReplacement;
        } else {
            append_code_point(out, c);
        }
        i += length;
    }
    return out;
}

} // namespace

std::vector<std::wstring> settings_note_lines(const SettingsText& text) {
    std::vector<std::wstring> lines;
    // The reason stands alone: no single lines are reported for a refused file.
    if (text.refused) {
        lines.push_back(fmt::format(L"[LWK] settings.ini not read — {}; the mod leaves it as it is\n",
                                    widened(*text.refused)));
        return lines;
    }
    for (const SettingsMistake& mistake : text.mistakes) {
        lines.push_back(fmt::format(L"[LWK] settings.ini line {}: \"{}\" — {}\n", mistake.line,
                                    widened(mistake.text), widened(mistake.message)));
    }
    if (text.unlisted_mistakes != 0) {
        lines.push_back(fmt::format(L"[LWK] settings.ini: {} more lines with mistakes not listed\n",
                                    text.unlisted_mistakes));
    }
    return lines;
}

} // namespace Lanternwick
