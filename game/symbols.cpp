/*
 * Finds the game's classes, functions and default objects by path and stores them in a Symbols
 * table, logging what was found. One constant table drives the lookup, the log lines and the test
 * for core symbols, so a new symbol needs one row there besides its field in Symbols. The
 * unlootable classes are a list with its own resolver, and a single row without a path stands for
 * them in the log. resolve_symbols must run before the two queries at the end can give a
 * meaningful answer.
 */
#include "game/symbols.h"

#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectGlobals.hpp"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <type_traits>
#include <utility>
#include <variant>

namespace Lanternwick {

namespace {

using RC::Unreal::UClass;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;

// The log line that reports a symbol at engine init, in the order the lines are written.
enum class SymbolLine { Items, Ownership, Material, Main, None };

// Where a symbol lands in the table of symbols, by its type; monostate is the unlootable classes' count.
using SymbolField =
    std::variant<std::monostate, UClass * Symbols::*, UFunction * Symbols::*, UObject * Symbols::*>;

// The field is a pointer to a member of Symbols, so the same row can both write the symbol and
// test it later. The row with monostate has a null path and must never be passed to find.
struct SymbolEntry {
    const wchar_t* name; // as the log lines call it
    const wchar_t* path; // the game's full path
    SymbolField field;
    SymbolLine line;
    bool core; // no highlighting without it
};

// Every symbol, written once. Within a log line, and among the core symbols, in table order.
constexpr SymbolEntry kSymbolTable[] = {
    {L"actor", L"/Script/Engine.Actor", &Symbols::actor_class, SymbolLine::Main, false},
    {L"interactive", L"/Script/G1R.InteractiveObjectActor", &Symbols::interactive_class, SymbolLine::Main,
     true},
    {L"character", L"/Script/G1R.GothicCharacter", &Symbols::character_class, SymbolLine::Main, false},
    {L"isDead", L"/Script/G1R.GothicCharacter:IsDead", &Symbols::is_dead_fn, SymbolLine::Main, false},
    {L"isDefeated", L"/Script/G1R.GothicCharacter:IsDefeated", &Symbols::is_defeated_fn, SymbolLine::Main,
     false},
    {L"addOutline", L"/Script/G1R.OutlineSubsystem:AddOutline", &Symbols::add_outline_fn, SymbolLine::Main,
     true},
    {L"removeOutline", L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline", &Symbols::remove_outline_fn,
     SymbolLine::Main, true},
    {L"getLocation", L"/Script/Engine.Actor:K2_GetActorLocation", &Symbols::get_location_fn, SymbolLine::Main,
     true},

    {L"itemVisual", L"/Script/G1R.ItemVisualWorld", &Symbols::item_visual_class, SymbolLine::Items, false},
    {L"pouch", L"/Script/G1R.PouchActor", &Symbols::pouch_class, SymbolLine::Items, false},
    {L"container", L"/Script/G1R.DataModule_Container", &Symbols::container_module_class, SymbolLine::Items,
     false},
    {L"unlootable", nullptr, std::monostate{}, SymbolLine::Items, false},
    {L"itemType", L"/Script/G1R.ItemDefinition:GetItemType", &Symbols::get_item_type_fn, SymbolLine::Items,
     false},

    {L"ownItem", L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld", &Symbols::own_item_fn,
     SymbolLine::Ownership, false},
    {L"ownObj", L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
     &Symbols::own_object_fn, SymbolLine::Ownership, false},
    {L"findInRadius", L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
     &Symbols::find_in_radius_fn, SymbolLine::Ownership, true},
    {L"trackClass", L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass", &Symbols::track_class_fn,
     SymbolLine::Ownership, false},

    {L"setScalar", L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue", &Symbols::set_scalar_fn,
     SymbolLine::Material, false},
    {L"setVector", L"/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue", &Symbols::set_vector_fn,
     SymbolLine::Material, false},
    {L"kmlCDO", L"/Script/Engine.Default__KismetMaterialLibrary", &Symbols::material_library_cdo,
     SymbolLine::Material, false},
    {L"getContainerModule", L"/Script/G1R.DataModuleLibrary:GetContainerDataModule",
     &Symbols::get_container_module_fn, SymbolLine::Material, false},
    {L"dmlCDO", L"/Script/G1R.Default__DataModuleLibrary", &Symbols::data_module_library_cdo,
     SymbolLine::Material, false},

    {L"isTracking", L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass", &Symbols::is_tracking_fn,
     SymbolLine::None, false},
    {L"getInventory", L"/Script/G1R.GothicCharacter:GetInventory", &Symbols::get_inventory_fn,
     SymbolLine::None, false},
    {L"getItems", L"/Script/G1R.InventoryComponent:GetItems", &Symbols::get_items_fn, SymbolLine::None,
     false},
    {L"sensorUpdate", L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate", &Symbols::sensor_update_fn,
     SymbolLine::None, false},
    {L"getController", L"/Script/Engine.Pawn:GetController", &Symbols::get_controller_fn, SymbolLine::None,
     false},
    {L"getViewTarget", L"/Script/Engine.Controller:GetViewTarget", &Symbols::get_view_target_fn,
     SymbolLine::None, false},
};

// The classes whose items never count as loot: creatures' weapons, fists and feet, and the like.
constexpr std::array<const wchar_t*, kUnlootableClassCount> kUnlootablePaths{
    L"/Script/Angelscript.MeleeWeaponBase_Creature",
    L"/Script/Angelscript.HumanFists",
    L"/Script/Angelscript.HumanFoot",
    L"/Script/Angelscript.WatchFightWeapon",
    L"/Script/Angelscript.FakeNoWeaponOrc",
    L"/Script/Angelscript.SkeletonMageWeapon",
    L"/Script/Angelscript.Sfb_Armor_L",
};

// Searches by full path among objects that already exist and loads nothing, so a class the game
// has not created yet comes back null and may be found by a later call.
UObject* find(const wchar_t* path) {
    return RC::Unreal::UObjectGlobals::FindObject(nullptr, nullptr, path, false, nullptr);
}

// Overwrites the field even when the search fails, so a repeated lookup can turn a found symbol
// back to null.
void look_up(Symbols& symbols, const SymbolEntry& entry) {
    std::visit(
        [&](auto field) {
            // The monostate case must be discarded at compile time, because it is no member
            // pointer and symbols.*field would not compile for it.
            if constexpr (!std::is_same_v<decltype(field), std::monostate>) {
                using Pointer = std::remove_reference_t<decltype(symbols.*field)>;
                // The cast is not checked at run time: the row's path has to name the same sort of
                // object as its field, a function path for a UFunction field and so on.
                symbols.*field = static_cast<Pointer>(find(entry.path));
            }
        },
        entry.field);
}

// Whether the symbol was found; the unlootable classes count as found once all are.
bool is_found(const Symbols& symbols, const SymbolEntry& entry) {
    // Reads only what was stored earlier and searches for nothing; with a single unlootable class
    // still absent, that row counts as not found.
    return std::visit(
        [&](auto field) {
            if constexpr (std::is_same_v<decltype(field), std::monostate>) {
                return symbols.unlootable_resolved == kUnlootableClassCount;
            } else {
                return symbols.*field != nullptr;
            }
        },
        entry.field);
}

// "name=true" for a symbol found; the unlootable classes as "found/all".
std::wstring found_text(const Symbols& symbols, const SymbolEntry& entry) {
    if (std::holds_alternative<std::monostate>(entry.field)) {
        return fmt::format(L"{}={}/{}", entry.name, symbols.unlootable_resolved, kUnlootableClassCount);
    }
    return fmt::format(L"{}={}", entry.name, is_found(symbols, entry));
}

// The symbols the filter keeps, as one space-separated list.
template <typename Keep>
std::wstring found_list(const Symbols& symbols, Keep&& keep) {
    std::wstring list;
    for (const SymbolEntry& entry : kSymbolTable) {
        if (keep(entry)) {
            // The separator goes in front of every item but the first, giving for example
            // "ownItem=true ownObj=false" with no space at either end.
            list += (list.empty() ? L"" : L" ") + found_text(symbols, entry);
        }
    }
    return list;
}

} // namespace

void resolve_symbols(Symbols& symbols) {
    for (const SymbolEntry& entry : kSymbolTable) {
        look_up(symbols, entry);
    }
    // Has to come after the table's lookup and before the log lines, since the Items line prints
    // this number.
    symbols.unlootable_resolved = resolve_unlootable_classes(symbols);

    // Rows marked None have no title here and so are looked up without being logged.
    const std::pair<SymbolLine, const wchar_t*> lines[] = {{SymbolLine::Items, L"Symbols(2)"},
                                                           {SymbolLine::Ownership, L"Symbols(3)"},
                                                           {SymbolLine::Material, L"Symbols(MPC)"},
                                                           {SymbolLine::Main, L"Symbols"}};
    for (const auto& [line, title] : lines) {
        const std::wstring found =
            found_list(symbols, [line = line](const SymbolEntry& entry) { return entry.line == line; });
        RC::Output::send(fmt::format(L"[LWK] {}: {}\n", title, found));
    }
}

// Can be repeated as classes appear: slots already filled are kept and only null ones are searched
// again. It returns the total, not the newly found: 4 from before and 1 new give 5. The caller
// must store the result in unlootable_resolved, since this function does not, and the log text and
// is_found read that field.
std::int32_t resolve_unlootable_classes(Symbols& symbols) {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < kUnlootablePaths.size(); ++i) {
        if (symbols.unlootable_classes[i] == nullptr) {
            // Path and slot share an index, so the class at position i always comes from the path
            // at position i.
            symbols.unlootable_classes[i] = static_cast<UClass*>(find(kUnlootablePaths[i]));
        }
        if (symbols.unlootable_classes[i] != nullptr) {
            ++count;
        }
    }
    return count;
}

// True only when every row marked core was found; the other rows, the unlootable classes among
// them, may be missing without affecting it.
bool core_present(const Symbols& symbols) {
    for (const SymbolEntry& entry : kSymbolTable) {
        if (entry.core && !is_found(symbols, entry)) {
            return false;
        }
    }
    return true;
}

// Lists the missing core symbols as well, each with its own result, such as "interactive=true
// addOutline=false", so the text shows which one is lacking.
std::wstring core_symbols_found(const Symbols& symbols) {
    return found_list(symbols, [](const SymbolEntry& entry) { return entry.core; });
}

} // namespace Lanternwick
