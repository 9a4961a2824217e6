// The game symbol table: the reflected classes, functions and default objects the mod knows by full path,
// looked up at engine init and only read after that (the unlootable classes are looked up again while any
// is missing). A symbol the game build lacks stays null, and whatever needs it is left out. Each symbol's
// path, its name in the log and whether highlighting needs it are written once, in the table of symbols.cpp.
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UFunction.hpp"
#include "Unreal/UObject.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace Lanternwick {

inline constexpr int kUnlootableClassCount = 7;

struct Symbols {
    RC::Unreal::UFunction* add_outline_fn = nullptr;
    RC::Unreal::UFunction* remove_outline_fn = nullptr;
    RC::Unreal::UFunction* sensor_update_fn = nullptr;
    RC::Unreal::UFunction* get_controller_fn = nullptr;
    RC::Unreal::UFunction* get_view_target_fn = nullptr;
    RC::Unreal::UFunction* get_location_fn = nullptr;
    RC::Unreal::UClass* actor_class = nullptr;
    RC::Unreal::UClass* interactive_class = nullptr;
    RC::Unreal::UClass* character_class = nullptr;
    RC::Unreal::UFunction* is_dead_fn = nullptr;
    RC::Unreal::UFunction* is_defeated_fn = nullptr;
    RC::Unreal::UFunction* get_inventory_fn = nullptr;
    RC::Unreal::UFunction* get_items_fn = nullptr;
    RC::Unreal::UFunction* get_item_type_fn = nullptr;
    RC::Unreal::UClass* container_module_class = nullptr;
    RC::Unreal::UClass* pouch_class = nullptr;
    RC::Unreal::UClass* item_visual_class = nullptr;
    RC::Unreal::UFunction* own_item_fn = nullptr;
    RC::Unreal::UFunction* own_object_fn = nullptr;
    RC::Unreal::UFunction* set_scalar_fn = nullptr;
    RC::Unreal::UFunction* set_vector_fn = nullptr;
    RC::Unreal::UObject* material_library_cdo = nullptr;
    RC::Unreal::UFunction* get_container_module_fn = nullptr;
    RC::Unreal::UObject* data_module_library_cdo = nullptr;
    std::array<RC::Unreal::UClass*, kUnlootableClassCount> unlootable_classes{};
    std::int32_t unlootable_resolved = 0;
    RC::Unreal::UFunction* find_in_radius_fn = nullptr;
    RC::Unreal::UFunction* track_class_fn = nullptr;
    RC::Unreal::UFunction* is_tracking_fn = nullptr;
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
