#include "highlight/actor_queries.h"

#include "host/guard.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Lanternwick {

namespace {

// The game's blocks may be larger than the bytes the mod uses; the reserve keeps a bigger block in bounds.
struct LocationBlock {
    Location value;
    std::array<std::byte, 16> reserve;
};
static_assert(offsetof(LocationBlock, value) == 0);
static_assert(offsetof(LocationBlock, reserve) == 24);

struct FlagBlock {
    std::uint8_t value;
    std::array<std::byte, 16> reserve;
};
static_assert(offsetof(FlagBlock, value) == 0);
static_assert(offsetof(FlagBlock, reserve) == 1);

} // namespace

bool read_actor_location(UObject* actor, UFunction* get_location_fn, Location& location) {
    if (!is_usable(actor) || get_location_fn == nullptr) {
        return false;
    }
    LocationBlock block{};
    if (!call_guarded(actor, get_location_fn, block)) {
        return false;
    }
    location = block.value;
    return true;
}

bool ask_actor_flag(UObject* actor, UFunction* flag_fn) {
    if (!is_usable(actor) || flag_fn == nullptr) {
        return false;
    }
    FlagBlock block{};
    return call_guarded(actor, flag_fn, block) && block.value != 0;
}

} // namespace Lanternwick
