// Any bytes as the contents of the settings file: nothing may crash; every key kept must be one that a line
// really spelled (not empty, no comment, line end or blank around it); a line is noted at most once, and
// only a line that is there.
#include "settings/settings_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Lanternwick::SettingsText settings = Lanternwick::parse_settings_text(text);
    for (const auto& [key, value] : settings.key_values) {
        const bool well_formed = !key.empty() && key.find_first_of("#=\n") == std::string_view::npos &&
                                 key.find_first_of(" \t\r") != 0 &&
                                 key.find_last_of(" \t\r") != key.size() - 1;
        if (!well_formed || text.find(key) == std::string_view::npos) {
            std::abort();
        }
        (void)value;
    }
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::size_t previous = 0;
    for (const Lanternwick::SettingsMistake& mistake : settings.mistakes) {
        if (mistake.line <= previous || mistake.line > lines || mistake.message.empty()) {
            std::abort();
        }
        previous = mistake.line;
    }
    if (settings.mistakes.size() > Lanternwick::kListedMistakes ||
        (settings.unlisted_mistakes != 0 && settings.mistakes.size() != Lanternwick::kListedMistakes) ||
        previous + settings.unlisted_mistakes > lines) {
        std::abort();
    }
    if (settings.refused && (!settings.key_values.empty() || !settings.mistakes.empty())) {
        std::abort();
    }
    return 0;
}
