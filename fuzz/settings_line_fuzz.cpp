// Any bytes as the contents of the settings file: nothing may crash, and every key kept must be one that a
// line really spelled: not empty, not "ToggleKey", with no comment, line end or blank around it.
#include "settings/settings_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Lanternwick::KeyValues key_values;
    std::uint32_t toggle_key = 0x70;
    Lanternwick::parse_settings_text(text, key_values, toggle_key);
    for (const auto& [key, value] : key_values) {
        const bool well_formed =
            !key.empty() && key != "ToggleKey" && key.find_first_of("#=\n") == std::string_view::npos &&
            key.find_first_of(" \t\r") != 0 && key.find_last_of(" \t\r") != key.size() - 1;
        if (!well_formed || text.find(key) == std::string_view::npos) {
            std::abort();
        }
        (void)value;
    }
    return 0;
}
