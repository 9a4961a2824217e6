// The check of each resolved game function against the game's own reflection, at engine init: the
// parameters its declaration expects (game/functions.h) must be reflected at their offsets, with their sizes
// and property classes, and an object parameter must name its class; any other parameter must lie inside the
// mod's block, apart from the declared ones. A function that does not fit gets one line per difference and
// is left out of the symbol table, so that it is never called, as if the game lacked it.
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UFunction.hpp"
#include "game/game_function.h"
#include "game/symbols.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanternwick {

// One parameter as the game reflects it.
struct ReflectedParam {
    std::wstring name;
    std::int32_t offset = 0;
    std::int32_t size = 0;
    std::wstring kind;                          // the property's class, e.g. "ObjectProperty"
    RC::Unreal::UClass* object_class = nullptr; // for an object or class property
};

// The function's parameters, as the reflection lists them.
std::vector<ReflectedParam> reflected_parameters(RC::Unreal::UFunction* function);

// Each difference between the declaration and what the game reflects, as the text of one log line (without
// the "[LWK] " and the function's name); none when the function fits.
std::vector<std::wstring> differences(const FunctionInfo& declared, const std::vector<ReflectedParam>& found,
                                      std::uint16_t parms_size);

// Checks every resolved function, logs each difference and a summary line, and leaves out each function
// that does not fit. Also keeps the classes the reflection names for the outline target and the ownership
// identity. When the reflection shows no parameters at all, says so and leaves every function as it was.
void check_functions(Symbols& symbols);

} // namespace Lanternwick
