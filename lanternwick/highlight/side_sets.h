// The side sets a pass decides beside its outlines, which the sensor hook reads until the next pass: the
// ore veins shown and hidden (the mod alone decides them), the corpses shown, the furniture whose own
// outline the hook strips, and every object the search gathered (ownership colouring waits for a second
// sighting).
#pragma once

#include "host/object_set.h"

namespace Lanternwick {

struct SideSets {
    // Empties every set and keeps their room for the next fill.
    void clear() {
        ore_shown.clear();
        ore_hidden.clear();
        corpses_shown.clear();
        furniture_hidden.clear();
        gathered.clear();
    }

    ObjectSet ore_shown;
    ObjectSet ore_hidden;
    ObjectSet corpses_shown;
    ObjectSet furniture_hidden;
    ObjectSet gathered;
};

} // namespace Lanternwick
