// Placeholder until this subsystem is built.
#include "mod/lanternwick_mod.h"

namespace Lanternwick {
void LanternwickMod::on_sensor_update(RC::Unreal::UnrealScriptFunctionCallableContext&, void*) {}
bool LanternwickMod::is_forbidden_target(UObject*) { return false; }
} // namespace Lanternwick
