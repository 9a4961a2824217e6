// The mod's timings, in engine ticks (the tick driver counts them from the mod object's start): how often
// each of its periodic steps comes round and how long an answer or a grace lasts, all set here.
#pragma once

#include <cstdint>

namespace Lanternwick {

// A tick of the tick driver's counter, which may wrap.
using TickStamp = std::uint32_t;

// Ticks from stamp to now as a signed 32-bit difference, so that the counter may wrap.
inline std::int32_t ticks_since(TickStamp now, TickStamp stamp) {
    return static_cast<std::int32_t>(now - stamp);
}

// Ticks from the start of one highlight pass to the start of the next.
inline constexpr std::uint32_t kPassPeriod = 30;
// Ticks between two checks of the camera's view target.
inline constexpr std::uint32_t kViewTargetPeriod = 3;
// Ticks from finding the player to the first pass.
inline constexpr std::int32_t kGraceTicks = 180;
// An answer of the game's is used without asking again while younger than this many ticks.
inline constexpr std::int32_t kFreshTicks = 120;
// Answers older than this are erased by the ageing, which runs every kAgeingPeriod ticks.
inline constexpr std::int32_t kMaxCacheAge = 600;
inline constexpr std::uint32_t kAgeingPeriod = 600;

} // namespace Lanternwick
