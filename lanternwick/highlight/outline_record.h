// One outline of the mod's, the stencils it is drawn with, and what became of a call that placed or
// removed one.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"

#include <cstdint>

namespace Lanternwick {

// Outline stencils the game understands.
inline constexpr std::uint8_t kStencilDefault = 1;
inline constexpr std::uint8_t kStencilForbidden = 4;

// What became of one AddOutline or QueueRemoveOutline: the game took it, there was nothing to call it on
// (the target or the outline subsystem is gone, or the function is missing), the call faulted, or the guard
// refused to make it (the function's parameter block outgrew the mod's).
enum class OutlineCallResult { Accepted, Skipped, Faulted, Refused };

struct OutlineRecord {
    RC::Unreal::FWeakObjectPtr target;
    std::uint8_t stencil = kStencilDefault;
    // False when the last call for this outline faulted: the game may or may not have done it, so the next
    // pass sends it again (an addition, or a removal) instead of trusting the record.
    bool confirmed = true;
};

} // namespace Lanternwick
