// Any bytes as a whole settings file, down to the log lines the mod would write about it: nothing may crash,
// every log line is one line (a single line feed, at its end), and there is never more than one line per
// noted line of the file, nor more than the listed ones and one count of the rest.
#include "settings/settings_notes.h"
#include "settings/settings_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Lanternwick::SettingsText settings = Lanternwick::parse_settings_text(text);
    const auto lines = Lanternwick::settings_note_lines(settings);
    const std::size_t noted = settings.mistakes.size() + settings.unlisted_mistakes;
    const std::size_t allowed = settings.refused ? 1 : std::min(noted, Lanternwick::kListedMistakes + 1);
    if (lines.size() > allowed) {
        std::abort();
    }
    for (const std::wstring& line : lines) {
        if (line.empty() || line.back() != L'\n' || line.find_first_of(L"\r\n") != line.size() - 1) {
            std::abort();
        }
    }
    return 0;
}
