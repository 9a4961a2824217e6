// Hotkey names of the settings file: "F5", "K", "7", "PageUp" and the like, turned into Windows
// virtual-key codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace Lanternwick {

// The virtual-key code named by the text (case does not matter, spaces and tabs around it neither), or 0
// when it names no key.
std::uint32_t parse_key_name(std::string_view text);

} // namespace Lanternwick
