// The names of the outline parameters inside the game's material parameter collection, looked up in the
// engine's name table (never added to it). The mod object looks them up once, at their first use.
#pragma once

#include "Unreal/NameTypes.hpp"
#include "settings/settings_schema.h"

#include <array>

namespace Lanternwick {

// One scalar parameter: the setting that carries its value, and its name in the collection.
struct ScalarParameter {
    SettingId setting;
    RC::Unreal::FName name;
};

struct OutlineParameterNames {
    std::array<ScalarParameter, 6> scalars;
    RC::Unreal::FName in_sight;
    RC::Unreal::FName telekinesis_out_range;
    RC::Unreal::FName action;
};

OutlineParameterNames find_outline_parameter_names();

} // namespace Lanternwick
