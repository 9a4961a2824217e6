/*
 * Writes the outline's scalar settings and colours into the game's stencil parameter collection,
 * by calling functions on the material library's default object. One run finds the collection and
 * a world context, then sends one parameter block for each value. The collection and the parameter
 * names are looked up when first needed and kept in MaterialParams for later runs. No failure is
 * reported to the caller: a value that cannot be written is passed over.
 */
#include "highlight/material_params.h"

#include "Unreal/UObjectGlobals.hpp"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/names.h"
#include "host/guard.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Lanternwick {

using RC::Unreal::FName;
using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UObject;

namespace {

// The value the settings give one of the outline's scalar parameters, when the file sets it.
std::optional<float> outline_scalar(const Settings& settings, SettingId setting) {
    switch (setting) {
    case SettingId::OutlineClosestAlpha:
        return settings.get<SettingId::OutlineClosestAlpha>();
    case SettingId::OutlineFarthestAlpha:
        return settings.get<SettingId::OutlineFarthestAlpha>();
    case SettingId::OutlineClosestThickness:
        return settings.get<SettingId::OutlineClosestThickness>();
    case SettingId::OutlineFarthestThickness:
        return settings.get<SettingId::OutlineFarthestThickness>();
    case SettingId::OutlineClosestDistance:
        return settings.get<SettingId::OutlineClosestDistance>();
    case SettingId::OutlineFarthestDistance:
        return settings.get<SettingId::OutlineFarthestDistance>();
    // A setting with no outline scalar gives the same answer as an absent key, so its parameter is
    // left alone.
    default:
        return std::nullopt;
    }
}

} // namespace

void apply_outline_parameters(MaterialParams& material, const Settings& settings, const Symbols& symbols,
                              const FWeakObjectPtr& outline_subsystem, const FWeakObjectPtr& player) {
    UObject* subsystem = outline_subsystem.Get();
    if (!is_usable(subsystem)) {
        return;
    }
    UObject* collection = find_stencil_collection(material);
    UObject* context = world_context(player, outline_subsystem);
    // Leaving here, as with the subsystem check above, does not touch params_applied, so a run
    // that found no collection does not count as applied.
    if (!is_usable(collection) || !is_usable(context)) {
        return;
    }
    // Set before writing: a write that fails is not retried at the next tick-driver step.
    material.params_applied = true;

    const OutlineParameterNames& names = outline_parameter_names(material);
    for (const ScalarParameter& parameter : names.scalars) {
        const std::optional<float> value = outline_scalar(settings, parameter.setting);
        // An absent key writes nothing: the collection keeps whatever value it had.
        if (!value) {
            continue;
        }
        // Tested afresh for each parameter, because the write before it called into the engine. If
        // an object goes away midway, the remaining scalars are skipped.
        if (!is_live(context) || !is_live(collection) || symbols.material_library_cdo == nullptr ||
            symbols.get(GameFunctions::kSetScalar).missing()) {
            continue;
        }
        ScalarParameterBlock block{};
        block.world_context = context;
        block.collection = collection;
        block.parameter = parameter.name;
        block.value = *value;
        call_guarded(symbols.material_library_cdo, symbols.get(GameFunctions::kSetScalar), block);
    }

    // With the switch off no colour is written, and the collection keeps those it has, including
    // any written by an earlier run.
    if (!settings.get<SettingId::ApplyStencilColors>()) {
        return;
    }
    set_collection_colour(symbols, context, collection, names.in_sight, default_colour(settings));
    set_collection_colour(symbols, context, collection, names.telekinesis_out_range,
                          forbidden_colour(settings));
    set_collection_colour(symbols, context, collection, names.action, default_colour(settings));
}

// The returned reference points into material, so it must not outlive it.
const OutlineParameterNames& outline_parameter_names(MaterialParams& material) {
    if (!material.parameter_names) {
        material.parameter_names = find_outline_parameter_names();
    }
    return *material.parameter_names;
}

// The held handle answers while its object is usable; otherwise the first usable collection with
// the outline collection's name is taken and held. When none matches the result is null, and the
// next call searches again.
UObject* find_stencil_collection(MaterialParams& material) {
    UObject* held = material.stencil_collection.Get();
    if (is_usable(held)) {
        return held;
    }
    std::vector<UObject*> collections;
    RC::Unreal::UObjectGlobals::FindAllOf(GameNames::kMaterialParameterCollection, collections);
    for (UObject* candidate : collections) {
        if (is_usable(candidate) && candidate->GetName() == GameNames::kOutlineCollection) {
            material.stencil_collection = candidate;
            return candidate;
        }
    }
    return nullptr;
}

// The player comes first and the subsystem stands in for it. That fallback is returned unchecked
// and may be null, so the caller has to test the result.
UObject* world_context(const FWeakObjectPtr& player, const FWeakObjectPtr& outline_subsystem) {
    UObject* player_object = player.Get();
    if (is_usable(player_object)) {
        return player_object;
    }
    return outline_subsystem.Get();
}

// Makes its own checks for each colour, so a colour that cannot be written does not stop the ones
// after it.
void set_collection_colour(const Symbols& symbols, UObject* context, UObject* collection, FName parameter,
                           const LinearColour& colour) {
    if (!is_usable(context) || !is_usable(collection) || symbols.material_library_cdo == nullptr ||
        symbols.get(GameFunctions::kSetVector).missing()) {
        return;
    }
    VectorParameterBlock block{};
    block.world_context = context;
    block.collection = collection;
    block.parameter = parameter;
    block.value = colour;
    call_guarded(symbols.material_library_cdo, symbols.get(GameFunctions::kSetVector), block);
}

} // namespace Lanternwick
