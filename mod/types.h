// Value types shared by the subsystems and held by the mod object.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"

#include <cstdint>

namespace Lanternwick {

struct LinearColour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
static_assert(sizeof(LinearColour) == 16);

// A location in the game world.
struct Location {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
static_assert(sizeof(Location) == 24);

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

struct ClassTraits {
    bool is_itai = false;
    bool is_loot_body = false;
    bool is_mining_spot = false;
    bool is_pouch = false;
    bool is_world_item = false;
};

enum class ObjectKind { Itai, OreVein, LootBody, Pouch, Item, Container };

} // namespace Lanternwick
