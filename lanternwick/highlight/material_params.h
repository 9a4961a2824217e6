// The outline shape parameters from the settings and the outline colours, written into the game's material
// parameter collection "MPC_StencilColor" through the engine's material library.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/NameTypes.hpp"
#include "Unreal/UObject.hpp"
#include "game/symbols.h"
#include "game/values.h"
#include "highlight/outline_parameter_names.h"
#include "settings/settings_values.h"

#include <optional>

namespace Lanternwick {

// What the mod keeps of the game's outline material: the collection it found, whether the parameters were
// pushed for the outline subsystem instance the mod holds now (false: push again), and the parameter names,
// looked up at their first use.
struct MaterialParams {
    RC::Unreal::FWeakObjectPtr stencil_collection;
    bool params_applied = false;
    std::optional<OutlineParameterNames> parameter_names;
};

// Pushes the scalars whose keys the file sets, then (with ApplyStencilColors) the three colours, for the
// outline subsystem instance now in the game. Nothing is written without the subsystem, the collection or
// a world context; once they are there the instance counts as done, even if a write then fails.
void apply_outline_parameters(MaterialParams& material, const Settings& settings, const Symbols& symbols,
                              const RC::Unreal::FWeakObjectPtr& outline_subsystem,
                              const RC::Unreal::FWeakObjectPtr& player);
const OutlineParameterNames& outline_parameter_names(MaterialParams& material);
RC::Unreal::UObject* find_stencil_collection(MaterialParams& material);
// The object the material library is called for: the player, or else the outline subsystem.
RC::Unreal::UObject* world_context(const RC::Unreal::FWeakObjectPtr& player,
                                   const RC::Unreal::FWeakObjectPtr& outline_subsystem);
void set_collection_colour(const Symbols& symbols, RC::Unreal::UObject* context,
                           RC::Unreal::UObject* collection, RC::Unreal::FName parameter,
                           const LinearColour& colour);

} // namespace Lanternwick
