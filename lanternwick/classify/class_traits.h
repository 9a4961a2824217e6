// What the mod needs to know of a game class: the traits its kind is decided from.
#pragma once

namespace Lanternwick {

struct ClassTraits {
    bool is_itai = false;
    bool is_loot_body = false;
    bool is_mining_spot = false;
    bool is_pouch = false;
    bool is_world_item = false;
};

} // namespace Lanternwick
