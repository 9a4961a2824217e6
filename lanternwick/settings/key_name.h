// Hotkey names of the settings file: "F5", "K", "7", "PageUp" and the like, turned into Windows
// virtual-key codes. The scenario runner names the keys it presses from the same table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lanternwick {

// The virtual-key code named by the text (case does not matter, spaces and tabs around it neither), or 0
// when it names no key. Text behind the number of a function key is ignored, as the file has always been
// read.
std::uint32_t parse_key_name(std::string_view text);

// The code when the text is exactly one accepted name in any case ("F10", "k", "NumPad3"), else nothing.
std::optional<std::uint32_t> key_code_of_name(std::string_view name);

// The accepted names in short, for messages and documentation: "F1 to F24, A to Z, 0 to 9, HOME, ...".
std::string accepted_key_names();

} // namespace Lanternwick
