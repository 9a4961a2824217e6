// Keys a scenario presses, by name: every name the settings file accepts for a hotkey ("F1", "F10", "A",
// "7", "HOME", ...), from the mod's own table, and a few keys a player may press that the file does not
// name (ESCAPE, ENTER, SHIFT, CONTROL, ALT); turned into Windows virtual-key codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lanternwick::Sim {

// The code of a key name (case-insensitive), or nothing when the name is unknown.
std::optional<std::uint32_t> key_code(std::string_view name);

// The names key_code takes, in short ("F1 to F24, A to Z, ...").
std::string scenario_key_names();

} // namespace Lanternwick::Sim
