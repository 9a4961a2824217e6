// The names of the outline parameters inside the game's material parameter collection, looked up in the
// engine's name table (never added to it). The mod object looks them up once, at their first use.
#pragma once

#include "Unreal/NameTypes.hpp"

#include <array>
#include <string_view>

namespace Lanternwick {

// One scalar parameter: the settings key that carries its value, and its name in the collection.
struct ScalarParameter {
    std::string_view settings_key;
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
