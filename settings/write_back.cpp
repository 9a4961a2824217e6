// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::save_toggle_state(bool) {}
} // namespace Lanternwick
