// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
std::int32_t LanternwickMod::count_character_loot(UObject*) { return -1; }
std::int32_t LanternwickMod::count_container_items(UObject*, bool) { return -1; }
bool LanternwickMod::is_junk_weapon(UObject*) { return false; }
bool LanternwickMod::is_trophy_class(UClass*) { return false; }
} // namespace Lanternwick
