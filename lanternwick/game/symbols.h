// The game symbol table: the reflected classes, functions and default objects the mod knows by full path,
// looked up at engine init and only read after that (the unlootable classes are looked up again while any
// is missing). A symbol the game build lacks stays null, and whatever needs it is left out; so does a
// function whose reflected parameters do not fit its declaration (game/function_check.h). Each class's and
// default object's path, its name in the log and whether highlighting needs it are written once, in the
// table of symbols.cpp; each function's in its declaration (game/functions.h).
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UFunction.hpp"
#include "Unreal/UObject.hpp"
#include "game/game_function.h"
#include "host/guard.h"

#include <array>
#include <cstdint>
#include <string>

namespace Lanternwick {

inline constexpr int kUnlootableClassCount = 7;

struct Symbols {
    RC::Unreal::UClass* actor_class = nullptr;
    RC::Unreal::UClass* interactive_class = nullptr;
    RC::Unreal::UClass* character_class = nullptr;
    RC::Unreal::UClass* container_module_class = nullptr;
    RC::Unreal::UClass* pouch_class = nullptr;
    RC::Unreal::UClass* item_visual_class = nullptr;
    RC::Unreal::UObject* material_library_cdo = nullptr;
    RC::Unreal::UObject* data_module_library_cdo = nullptr;
    std::array<RC::Unreal::UClass*, kUnlootableClassCount> unlootable_classes{};
    std::int32_t unlootable_resolved = 0;
    // Each declared function, by FunctionId.
    std::array<RC::Unreal::UFunction*, kFunctionCount> functions{};
    // The classes the game's reflection names for the outline target (AddOutline's target parameter) and
    // for the player's ownership identity (the ownership functions' first parameter); null when unknown.
    RC::Unreal::UClass* outline_target_class = nullptr;
    RC::Unreal::UClass* identity_class = nullptr;

    template <typename Block>
    TypedFunction<Block> get(const GameFunction<Block>& declared) const {
        return {functions[static_cast<std::size_t>(declared.info.id)]};
    }
    template <typename Block>
    void set(const GameFunction<Block>& declared, RC::Unreal::UFunction* function) {
        functions[static_cast<std::size_t>(declared.info.id)] = function;
    }
};

// Looks every symbol up and logs what was found.
void resolve_symbols(Symbols& symbols);
// Looks the missing unlootable classes up; how many are resolved now.
std::int32_t resolve_unlootable_classes(Symbols& symbols);
// Whether every symbol highlighting needs is there.
bool core_present(const Symbols& symbols);
// Each symbol highlighting needs, as "name=true" or "name=false", for the warning when one is missing.
std::wstring core_symbols_found(const Symbols& symbols);

} // namespace Lanternwick
