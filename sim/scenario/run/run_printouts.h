// What the run prints of the game: the outline calls of a tick, the outline table and the material
// parameters, objects named by the scene's ids.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/run/trace_filter.h"
#include "sim/scenario/stage/scene.h"

#include <cstdint>
#include <string>

namespace Lanternwick::Sim {

// The outline calls the game recorded, each after `when`, narrowed to the followed ids; the record is
// dropped after.
void print_trace(Game& game, const Scene& scene, const std::string& when, const TraceFilter& filter);
// The game's outline table at a tick, narrowed to the followed ids.
void print_outline_table(Game& game, const Scene& scene, const std::string& prefix, std::uint64_t tick,
                         const TraceFilter& filter);
// The outline parameters of the game's collection and of its decoy, as the game holds them now.
void print_parameters(const Game& game, const std::string& prefix);

} // namespace Lanternwick::Sim
