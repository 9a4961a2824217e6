// The settings files of random worlds. The key names are the reference world's own list, written as a player
// types them into settings.ini, not taken from the mod; the values come in every spelling the file format
// accepts (TRUE, Yes, 2, -1, 0.0, a number with a unit behind it) or refuses (on, a word), so that a misread
// word shows as a wrong outline.
#pragma once

#include "sim/scenario/format/seeded_random.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Lanternwick::Sim {

// A file a player or a game update may leave: any of the keys, values in and out of their ranges, both hotkey
// modes, now and then a malformed line. `toggle_key` receives the hotkey the file names.
nlohmann::json random_settings_lines(SeededRandom& random, std::string& toggle_key);

// A file overwritten with junk: stray bytes, control characters, very long lines, keys without values and
// values without keys, now and then one good line among them.
nlohmann::json junk_settings_lines(SeededRandom& random);

// The file of a calm stretch: highlighting on in toggle mode with the hotkey F1, a Range as wide as the scene
// and the switches that change what is outlined (empty loot, forbidden objects, trophies, defeated
// characters) drawn anew, each in one of its spellings.
nlohmann::json calm_settings_lines(SeededRandom& random);

} // namespace Lanternwick::Sim
