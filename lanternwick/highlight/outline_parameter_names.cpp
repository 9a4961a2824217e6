/*
 * Builds the set of outline parameter names, pairing six scalars with the settings that supply
 * their values and adding three names that stand alone.
 */
#include "highlight/outline_parameter_names.h"

#include "game/names.h"
#include "settings/settings_schema.h"

namespace Lanternwick {

namespace {

// Find-only lookup: a text the engine has not registered gives the None name instead of a new
// entry.
RC::Unreal::FName find_name(std::wstring_view text) {
    return RC::Unreal::FName(text, RC::Unreal::FNAME_Find);
}

} // namespace

OutlineParameterNames find_outline_parameter_names() {
    return OutlineParameterNames{
        .scalars = {{
            {SettingId::OutlineClosestAlpha, find_name(GameNames::kClosestAlpha)},
            {SettingId::OutlineFarthestAlpha, find_name(GameNames::kFarthestAlpha)},
            {SettingId::OutlineClosestThickness, find_name(GameNames::kClosestThickness)},
            {SettingId::OutlineFarthestThickness, find_name(GameNames::kFarthestThickness)},
            {SettingId::OutlineClosestDistance, find_name(GameNames::kClosestDistance)},
            {SettingId::OutlineFarthestDistance, find_name(GameNames::kFarthestDistance)},
        }},
        .in_sight = find_name(GameNames::kInSight),
        .telekinesis_out_range = find_name(GameNames::kTelekinesisOutRange),
        .action = find_name(GameNames::kAction),
    };
}

} // namespace Lanternwick
