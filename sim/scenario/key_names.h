// Keys a scenario presses, by name ("F1", "F10", "A", "7", "HOME", ...) as in the settings file's ToggleKey,
// turned into Windows virtual-key codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Lanternwick::Sim {

// The code of a key name (case-insensitive), or nothing when the name is unknown.
std::optional<std::uint32_t> key_code(std::string_view name);

} // namespace Lanternwick::Sim
