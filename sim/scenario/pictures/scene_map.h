// A picture of the scene from above, as plain SVG: the player and where the camera looks, the mod's range and
// the sensor's radius, every object and character as a symbol for its kind, coloured by what the game's
// outline table holds for it, with the facts that say why the mod left it, and a legend. It reads the game
// model and the scene only; nothing it does reaches the mod's trace.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/stage/scene.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Lanternwick::Sim {

struct MapView {
    std::string title;      // the scenario's name
    std::uint64_t tick = 0; // the tick the picture shows
    double mod_range = 0.0; // the mod's Range as settings.ini gives it now
    // Why the mod outlines nothing at this tick (switched off, hold key up, suspended, no player); empty
    // when it may outline. Stated across the top of the map.
    std::string nothing_outlined_because;
};

// The Range the settings text gives, or its default when the text or the key is missing.
double mod_range_of(const std::optional<std::string>& settings_text);

std::string scene_map_svg(Game& game, const Scene& scene, const MapView& view);

// Where the picture of a given tick goes: FILE.svg with "-tick<N>" before the extension.
std::filesystem::path map_file_at(const std::filesystem::path& file, std::uint64_t tick);

} // namespace Lanternwick::Sim
