// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
const ClassTraits& LanternwickMod::class_traits(UClass* cls) { return class_traits_cache[cls]; }
} // namespace Lanternwick
