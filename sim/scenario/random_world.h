// Random worlds for soak runs: one seed drives every choice of a scenario (the game build, the world and a
// timeline of events) that the runner then plays with all of its checks. The scenario comes out as JSON
// text, so that a failing seed can be printed and kept as a regression scenario.
//
// What a random world throws at the mod, and why it must come through:
//  - objects and characters of every kind in the hundreds, moved, destroyed, rebuilt at freed addresses,
//    spawned, killed and revived, their contents and ownership changed: the game changes under the mod;
//  - level changes, the player lost and found, subsystems replaced, dialogues and garbage-collection marks:
//    the world transitions the mod must follow;
//  - faults of every game function it calls, in all three kinds, switched on and off, and malformed sensor
//    and search arrays: game code run on half-destroyed objects;
//  - settings files rewritten, deleted, made read-only and filled with malformed lines, keys pressed, late
//    classes, missing symbols and both engine generations: what players and game updates do.
#pragma once

#include <cstdint>
#include <string>

namespace Lanternwick::Sim {

std::string random_world_scenario(std::uint64_t seed, std::uint64_t ticks);

} // namespace Lanternwick::Sim
