// Random worlds for soak runs: one seed drives every choice of a scenario (the game build, the world and a
// timeline of events) that the runner then plays with all of its checks. The scenario comes out as JSON
// text, so that a failing seed can be printed and kept as a regression scenario.
//
// What a random world throws at the mod, and why it must come through:
//  - objects and characters of every kind in the hundreds, moved, destroyed, rebuilt at freed addresses,
//    spawned, killed and revived, their contents and ownership changed: the game changes under the mod;
//  - level changes, the player lost and found (also while suspended, in a dialogue or with the hotkey held),
//    subsystems replaced, removed and created again, dialogues and garbage-collection marks: the world
//    transitions the mod must follow;
//  - the sensor's focus and action object set to actors that are then destroyed or built over, and
//    player-class characters with and without a sensor of their own: what the game's sensor hands the mod;
//  - faults of every game function it calls, in all three kinds, switched on and off, and malformed sensor
//    and search arrays: game code run on half-destroyed objects;
//  - settings files rewritten, deleted, made read-only, filled with malformed lines or overwritten with junk,
//    keys pressed and held for thousands of ticks, late classes, missing symbols and both engine generations:
//    what players and game updates do.
//  - calm stretches (random_calm.h) in which nothing disturbs the mod for long enough that its outlines can
//  be
//    judged against the rules, with new objects and settings chosen to meet every case the rules tell apart.
// The seed is also the scenario's own seed, so that the printed scenario plays the same run.
#pragma once

#include <cstdint>
#include <string>

namespace Lanternwick::Sim {

std::string random_world_scenario(std::uint64_t seed, std::uint64_t ticks);

} // namespace Lanternwick::Sim
