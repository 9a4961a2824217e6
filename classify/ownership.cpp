// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
bool LanternwickMod::query_ownership(UObject*, bool) { return false; }
bool LanternwickMod::query_ownership_cached(UObject*, bool) { return false; }
} // namespace Lanternwick
