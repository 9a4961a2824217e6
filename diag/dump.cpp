// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::dump_diagnostics() {}
void LanternwickMod::dump_character_items(UObject*) {}
void LanternwickMod::dump_container_items(UObject*) {}
} // namespace Lanternwick
