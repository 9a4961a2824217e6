/*
 * Both questions go the same way: the object and the function are checked first, and the answer is
 * read from the parameter block only after the guarded call succeeds.
 */
#include "highlight/actor_queries.h"

#include "game/layouts.h"
#include "host/guard.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Lanternwick {

bool read_actor_location(UObject* actor, TypedFunction<LocationBlock> get_location_fn, Location& location) {
    if (!is_usable(actor) || get_location_fn.missing()) {
        return false;
    }
    LocationBlock block{};
    if (!call_guarded(actor, get_location_fn, block)) {
        return false;
    }
    location = block.value;
    return true;
}

bool ask_actor_flag(UObject* actor, TypedFunction<FlagBlock> flag_fn) {
    if (!is_usable(actor) || flag_fn.missing()) {
        return false;
    }
    FlagBlock block{};
    // A failed call and an answer of no look the same to the caller.
    return call_guarded(actor, flag_fn, block) && block.value != 0;
}

} // namespace Lanternwick
