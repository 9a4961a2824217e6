/*
 * Looks up game classes, functions and default objects by full path and reports which were found.
 * One table drives everything: resolve_symbols walks it, stores each result in the Symbols field
 * or function slot the row names, and then logs the rows group by group. core_present and
 * core_symbols_found read those stored results without looking anything up, so they mean something
 * only after resolve_symbols has run. A symbol that is not found is left null, and the lookup goes
 * on with the next row.
 */
#include "game/symbols.h"

#include "game/functions.h"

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

// Where a symbol lands in the table of symbols, by its type; monostate is the unlootable classes' count, a
// function lands in its declaration's slot.
using SymbolField = std::variant<std::monostate, UClass * Symbols::*, UObject * Symbols::*, FunctionId>;

// The field's variant alternative decides how a row is looked up, tested and printed. A row with
// monostate has a null path, so it must never reach find.
struct SymbolEntry {
    const wchar_t* name; // as the log lines call it
    const wchar_t* path; // the game's full path
    SymbolField field;
    SymbolLine line;
    bool core; // no highlighting without it
};

// A function's row, from its declaration.
constexpr SymbolEntry row(const FunctionInfo& declared) {
    // Passing the id selects the variant's FunctionId alternative, which sends the row to the
    // functions array. The parameters and block size stay behind in the declaration.
    return {declared.name, declared.path, declared.id, declared.line, declared.core};
}

// Every symbol, written once. Within a log line, and among the core symbols, in table order.
constexpr SymbolEntry kSymbolTable[] = {
    {L"actor", L"/Script/Engine.Actor", &Symbols::actor_class, SymbolLine::Main, false},
    {L"interactive", L"/Script/G1R.InteractiveObjectActor", &Symbols::interactive_class, SymbolLine::Main,
     true},
    {L"character", L"/Script/G1R.GothicCharacter", &Symbols::character_class, SymbolLine::Main, false},
    row(GameFunctions::kIsDead.info),
    row(GameFunctions::kIsDefeated.info),
    row(GameFunctions::kAddOutline.info),
    row(GameFunctions::kRemoveOutline.info),
    row(GameFunctions::kGetLocation.info),

    {L"itemVisual", L"/Script/G1R.ItemVisualWorld", &Symbols::item_visual_class, SymbolLine::Items, false},
    {L"pouch", L"/Script/G1R.PouchActor", &Symbols::pouch_class, SymbolLine::Items, false},
    {L"container", L"/Script/G1R.DataModule_Container", &Symbols::container_module_class, SymbolLine::Items,
     false},
    {L"unlootable", nullptr, std::monostate{}, SymbolLine::Items, false},
    row(GameFunctions::kGetItemType.info),

    row(GameFunctions::kOwnItem.info),
    row(GameFunctions::kOwnObject.info),
    row(GameFunctions::kFindInRadius.info),
    row(GameFunctions::kTrackClass.info),

    row(GameFunctions::kSetScalar.info),
    row(GameFunctions::kSetVector.info),
    {L"kmlCDO", L"/Script/Engine.Default__KismetMaterialLibrary", &Symbols::material_library_cdo,
     SymbolLine::Material, false},
    row(GameFunctions::kGetContainerModule.info),
    {L"dmlCDO", L"/Script/G1R.Default__DataModuleLibrary", &Symbols::data_module_library_cdo,
     SymbolLine::Material, false},

    row(GameFunctions::kIsTracking.info),
    row(GameFunctions::kGetInventory.info),
    row(GameFunctions::kGetItems.info),
    row(GameFunctions::kSensorUpdate.info),
    row(GameFunctions::kGetController.info),
    row(GameFunctions::kGetViewTarget.info),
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

UObject* find(const wchar_t* path) {
    // With no class and no outer given, the full path alone selects the object. The callers cast
    // the result statically, so each path in the tables must name an object of the type its field
    // holds.
    return RC::Unreal::UObjectGlobals::FindObject(nullptr, nullptr, path, false, nullptr);
}

void look_up(Symbols& symbols, const SymbolEntry& entry) {
    // The lambda is compiled once for each alternative, and if constexpr drops the branches that
    // would not compile for it. For monostate no branch is left and nothing is written.
    std::visit(
        [&](auto field) {
            using Field = decltype(field);
            if constexpr (std::is_same_v<Field, FunctionId>) {
                // The enum's value is the index: FunctionId::AddOutline goes to functions[0], and
                // FunctionId::IsTracking, the last, to functions[18].
                symbols.functions[static_cast<std::size_t>(field)] =
                    static_cast<UFunction*>(find(entry.path));
            } else if constexpr (!std::is_same_v<Field, std::monostate>) {
                using Pointer = std::remove_reference_t<decltype(symbols.*field)>;
                // The cast type comes from the member itself, so class and object fields share
                // this branch. A failed lookup writes null over whatever the field held.
                symbols.*field = static_cast<Pointer>(find(entry.path));
            }
        },
        entry.field);
}

// Whether the symbol was found; the unlootable classes count as found once all are.
bool is_found(const Symbols& symbols, const SymbolEntry& entry) {
    return std::visit(
        [&](auto field) {
            using Field = decltype(field);
            if constexpr (std::is_same_v<Field, std::monostate>) {
                // Reads the stored count, not the class pointers, so after another
                // resolve_unlootable_classes call the answer changes only once its return value is
                // stored here.
                return symbols.unlootable_resolved == kUnlootableClassCount;
            } else if constexpr (std::is_same_v<Field, FunctionId>) {
                return symbols.functions[static_cast<std::size_t>(field)] != nullptr;
            } else {
                return symbols.*field != nullptr;
            }
        },
        entry.field);
}

// "name=true" for a symbol found; the unlootable classes as "found/all".
std::wstring found_text(const Symbols& symbols, const SymbolEntry& entry) {
    // Handled apart because is_found would reduce a partial count to false and hide how many
    // classes are still missing.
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
            // The separator depends on the list and not on the row, so rows the filter skips leave
            // no stray spaces: the result reads like "actor=true interactive=false".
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
    // Must come before the log lines, since the Items line prints this count.
    symbols.unlootable_resolved = resolve_unlootable_classes(symbols);

    // The order here is the order the lines are sent. Only groups named here are logged, so a row
    // marked SymbolLine::None is still looked up but appears in no line.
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

std::int32_t resolve_unlootable_classes(Symbols& symbols) {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < kUnlootablePaths.size(); ++i) {
        // A class found by an earlier call is kept and not searched for again, so the function can
        // be called repeatedly to pick up the ones still missing.
        if (symbols.unlootable_classes[i] == nullptr) {
            symbols.unlootable_classes[i] = static_cast<UClass*>(find(kUnlootablePaths[i]));
        }
        // Counts classes held from before as well as new ones: with four already held and two
        // found now, the result is 6.
        if (symbols.unlootable_classes[i] != nullptr) {
            ++count;
        }
    }
    return count;
}

bool core_present(const Symbols& symbols) {
    for (const SymbolEntry& entry : kSymbolTable) {
        // Only rows marked core can fail this. A missing character class leaves the answer true,
        // while a missing interactive class makes it false.
        if (entry.core && !is_found(symbols, entry)) {
            return false;
        }
    }
    return true;
}

std::wstring core_symbols_found(const Symbols& symbols) {
    // Filters on the core flag alone, so missing core symbols are listed too, as "name=false", and
    // rows from different log groups stand together in table order.
    return found_list(symbols, [](const SymbolEntry& entry) { return entry.core; });
}

} // namespace Lanternwick
