// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::find_player() {}
void LanternwickMod::update_player_state() {}
UObject* LanternwickMod::query_view_target(bool& is_player) {
    is_player = true;
    return nullptr;
}
} // namespace Lanternwick
