// The game's own value types that the mod reads and passes on: a colour and a location in the world.
#pragma once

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

} // namespace Lanternwick
