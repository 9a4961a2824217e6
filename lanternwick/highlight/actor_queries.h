// The two kinds of question the pass and the report put to a game actor directly: where it stands, and a
// yes-or-no state such as dead or defeated.
#pragma once

#include "Unreal/UFunction.hpp"
#include "Unreal/UObject.hpp"
#include "game/layouts.h"
#include "game/values.h"
#include "host/guard.h"

namespace Lanternwick {

// K2_GetActorLocation on a usable actor. False, with nothing written, when the actor is not usable, the
// function is missing or the call failed.
bool read_actor_location(RC::Unreal::UObject* actor, TypedFunction<LocationBlock> get_location_fn,
                         Location& location);

// A function whose only parameter is a returned boolean (IsDead, IsDefeated). False when the object is not
// usable, the function is missing or the call failed.
bool ask_actor_flag(RC::Unreal::UObject* actor, TypedFunction<FlagBlock> flag_fn);

} // namespace Lanternwick
