// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::load_settings() {}
bool LanternwickMod::settings_changed() const { return false; }
} // namespace Lanternwick
