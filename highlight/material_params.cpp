// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::apply_outline_parameters() {}
UObject* LanternwickMod::find_stencil_collection() { return nullptr; }
UObject* LanternwickMod::world_context() { return nullptr; }
void LanternwickMod::set_collection_colour(UObject*, UObject*, FName, const LinearColour&) {}
} // namespace Lanternwick
