// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::run_highlight_pass() {}
} // namespace Lanternwick
