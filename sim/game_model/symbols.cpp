// The game's reflected classes and default objects, each at its full path. One the scenario leaves out is
// still defined, so that its instances, subclasses and functions work, but its path is not found.
#include "sim/game_model/game_impl.h"

namespace Lanternwick::Sim {

namespace {

// Turns the tables below into the simulated game's classes, properties, item types and default
// objects, then has its functions defined. define_symbols() is the entry point and runs these
// passes in a fixed order. The helpers ask `world` for each object, unlist it when the options
// omit its path, and record classes and functions in maps of the Impl. Later passes find supers
// and owners through those maps, so a symbol has to be defined before another one refers to it. An
// item class that the options make late waits in pending_late instead.
struct ClassRow {
    const wchar_t* path;
    const wchar_t* super; // null: none
};

// Supers come before their subclasses.
constexpr ClassRow kClasses[] = {
    {L"/Script/Engine.Actor", nullptr},
    {L"/Script/Engine.Pawn", L"/Script/Engine.Actor"},
    {L"/Script/Engine.Controller", L"/Script/Engine.Actor"},
    {L"/Script/Engine.PlayerController", L"/Script/Engine.Controller"},
    {L"/Script/Engine.ActorComponent", nullptr},
    {L"/Script/Engine.PrimitiveComponent", L"/Script/Engine.ActorComponent"},
    {L"/Script/Engine.StaticMeshComponent", L"/Script/Engine.PrimitiveComponent"},
    {L"/Script/Engine.SkeletalMeshComponent", L"/Script/Engine.PrimitiveComponent"},
    {L"/Script/Engine.BlueprintFunctionLibrary", nullptr},
    {L"/Script/Engine.KismetMaterialLibrary", L"/Script/Engine.BlueprintFunctionLibrary"},
    {L"/Script/Engine.MaterialParameterCollection", nullptr},
    {L"/Script/Engine.WorldSubsystem", nullptr},
    {L"/Script/G1R.InteractiveObjectActor", L"/Script/Engine.Actor"},
    {L"/Script/G1R.ItemVisualWorld", L"/Script/G1R.InteractiveObjectActor"},
    {L"/Script/G1R.PouchActor", L"/Script/G1R.InteractiveObjectActor"},
    {L"/Script/G1R.GothicCharacter", L"/Script/Engine.Pawn"},
    {L"/Script/G1R.PlayerCharacterBP_C", L"/Script/G1R.GothicCharacter"},
    {L"/Script/G1R.BP_Npc_C", L"/Script/G1R.GothicCharacter"},
    {L"/Script/G1R.InventoryComponent", L"/Script/Engine.ActorComponent"},
    {L"/Script/G1R.InteractSensor", L"/Script/Engine.ActorComponent"},
    {L"/Script/G1R.OwnershipIdentityComponent", L"/Script/Engine.ActorComponent"},
    {L"/Script/G1R.DataModuleOwnerComponent", L"/Script/Engine.ActorComponent"},
    {L"/Script/G1R.DataModule", nullptr},
    {L"/Script/G1R.DataModule_Container", L"/Script/G1R.DataModule"},
    {L"/Script/G1R.DataModule_Interaction", L"/Script/G1R.DataModule"},
    {L"/Script/G1R.DataModuleLibrary", L"/Script/Engine.BlueprintFunctionLibrary"},
    {L"/Script/G1R.ItemDefinition", nullptr},
    {L"/Script/G1R.OutlineSubsystem", L"/Script/Engine.WorldSubsystem"},
    {L"/Script/G1R.OwnershipSubsystem", L"/Script/Engine.WorldSubsystem"},
    {L"/Script/G1R.NearbyActorsSubsystem", L"/Script/Engine.WorldSubsystem"},
};

// Both names are short. The path is built by putting "/Script/G1R." before `short_name`, and
// `super_short` is looked up among the classes defined so far, so a row must come after its super.
struct InteractiveRow {
    const wchar_t* short_name;
    const wchar_t* super_short;
    // True just for a class that declares m_WorldItemDefinition itself: BP_WorldItem_Sword_C has
    // false although its super BP_WorldItem_C has true.
    bool declares_world_item_definition;
};

constexpr InteractiveRow kInteractiveClasses[] = {
    {L"BP_Chest_C", L"InteractiveObjectActor", false},
    {L"BP_Bench_C", L"InteractiveObjectActor", false},
    {L"BP_WorldItem_C", L"ItemVisualWorld", true},
    {L"BP_WorldItem_Sword_C", L"BP_WorldItem_C", false},
    {L"BP_ItemVisualNoDef_C", L"ItemVisualWorld", false},
    {L"BP_Pouch_C", L"PouchActor", false},
    {L"BP_LootBody_Wolf_C", L"InteractiveObjectActor", false},
    {L"BP_MiningSpot_Iron_C", L"InteractiveObjectActor", false},
    {L"BP_miningspot_gold_C", L"InteractiveObjectActor", false},
    {L"BP_ItAI_Trigger_C", L"InteractiveObjectActor", false},
};

// Rows carry full paths because the item classes span two script packages. `type` ends up in
// item_types, keyed by the defined class.
struct ItemRow {
    const wchar_t* path;
    const wchar_t* type;
};

constexpr ItemRow kItemClasses[] = {
    {L"/Script/G1R.ItMw_Sword_C", L"Item.Weapon.Sword"},
    {L"/Script/G1R.ItRw_Bow_C", L"Item.Weapon.Bow"},
    {L"/Script/G1R.ItMs_Fireball_C", L"Item.Weapon.Spell"},
    {L"/Script/G1R.ItAt_WolfFur_C", L"Item.Trophy"},
    {L"/Script/G1R.ItFo_Apple_C", L"Item.Food"},
    {L"/Script/G1R.ItMi_Gold_C", L"Item.Misc"},
    {L"/Script/G1R.Wpn_Claw_C", L"Item.Weapon.Natural"},
    {L"/Script/Angelscript.MeleeWeaponBase_Creature", L"Item.Weapon.Creature"},
    {L"/Script/Angelscript.HumanFists", L"Item.Weapon.Fists"},
    {L"/Script/Angelscript.HumanFoot", L"Item.Weapon.Fists"},
    {L"/Script/Angelscript.WatchFightWeapon", L"Item.Weapon.Sword"},
    {L"/Script/Angelscript.FakeNoWeaponOrc", L"Item.Weapon.Fists"},
    {L"/Script/Angelscript.SkeletonMageWeapon", L"Item.Weapon.Staff"},
    {L"/Script/Angelscript.Sfb_Armor_L", L"Item.Armor.Light"},
};

// Gives the text after the last dot, so "/Script/G1R.PouchActor" becomes "PouchActor"; a path with
// no dot comes back whole. The result points into `path`, so the caller's text must outlive it.
std::wstring_view short_name_of(std::wstring_view path) {
    const std::size_t dot = path.rfind(L'.');
    return dot == std::wstring_view::npos ? path : path.substr(dot + 1);
}

} // namespace

std::string narrow_text(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    return out;
}

// Compares the whole path, in the form each helper builds: Package.Class, Package.Class:Function
// or Package.Default__Class.
bool Game::Impl::omitted(std::wstring_view path) const {
    return options.omit.contains(std::wstring(path));
}

// Looks in the model's own map and not in the world, so an omitted class is still found here. Null
// for an unknown path and for a late class that is not defined yet.
UClass* Game::Impl::cls(std::wstring_view full_path) const {
    auto found = classes.find(full_path);
    return found != classes.end() ? found->second : nullptr;
}

UClass* Game::Impl::define_class(std::wstring_view full_path, UClass* super) {
    UClass* defined = world.define_class(full_path, super);
    if (omitted(full_path)) {
        world.unlist(full_path);
    }
    if (defined != nullptr) {
        // Recorded even when the path was unlisted, so later rows can still use the class as a
        // super or an owner. emplace keeps the first entry: a second class with the same short
        // name in another package would not replace it in classes_by_short.
        classes.emplace(std::wstring(full_path), defined);
        classes_by_short.emplace(std::wstring(short_name_of(full_path)), defined);
    }
    return defined;
}

// The owner class must be defined first; with an unknown owner nothing is defined and the result
// is null.
UFunction* Game::Impl::define_function(std::wstring_view owner_path, FunctionDesc desc) {
    UClass* owner = cls(owner_path);
    if (owner == nullptr) {
        return nullptr;
    }
    // Built before `desc` is moved away below, which may leave its name empty. This string is the
    // key for the omit option, for unlist and for describe().
    const std::wstring path = std::wstring(owner_path) + L":" + desc.name;
    UFunction* function = world.define_function(owner, std::move(desc));
    if (omitted(path)) {
        world.unlist(path);
    }
    if (function != nullptr) {
        functions.emplace(path, function);
    }
    return function;
}

// Has to follow define_function() for the same path, since an unknown path is skipped silently. An
// omitted function is still in `functions` and gets its description.
void Game::Impl::describe(std::wstring_view function_path, std::vector<ParamField> fields) {
    if (auto found = functions.find(function_path); found != functions.end()) {
        world.describe_parameters(found->second, std::move(fields));
    }
}

UObject* Game::Impl::define_default_object(std::wstring_view class_path) {
    UClass* owner = cls(class_path);
    // Splits at the last dot: "/Script/G1R.DataModuleLibrary" gives
    // "/Script/G1R.Default__DataModuleLibrary". Without a dot, npos + 1 wraps to 0, so the prefix
    // is empty and the whole name follows Default__.
    const std::size_t dot = class_path.rfind(L'.');
    const std::wstring cdo_path =
        std::wstring(class_path.substr(0, dot + 1)) + L"Default__" + std::wstring(class_path.substr(dot + 1));
    if (owner == nullptr) {
        return nullptr;
    }
    UObject* cdo = world.define_default_object(owner);
    if (omitted(cdo_path)) {
        world.unlist(cdo_path);
    }
    return cdo;
}

// A tick set for this one class wins over the shared late_class_tick when the path is in both
// options. No value means that the class is not late.
std::optional<std::uint64_t> Game::Impl::late_tick(std::wstring_view full_path) const {
    const std::wstring path(full_path);
    if (auto found = options.late_class_ticks.find(path); found != options.late_class_ticks.end()) {
        return found->second;
    }
    if (options.late_classes.contains(path)) {
        return options.late_class_tick;
    }
    return std::nullopt;
}

// Null can mean that the class was queued, not just that the world defined none. With a due tick
// of 5, calls at ticks 0 to 4 queue it and a call at tick 5 defines it; with a due tick of 0 it is
// queued at tick 0 and defined from tick 1 on. Once late_loaded is set, nothing is queued.
UClass* Game::Impl::define_item_class(std::wstring_view full_path, std::wstring_view item_type,
                                      UClass* super) {
    // A late class waits until the first game tick at or after its own (tick 0 loads at the first).
    if (const auto due = late_tick(full_path); due && !late_loaded && (tick == 0 || tick < *due)) {
        // The names are copied into strings because the entry outlives the caller's views. `super`
        // is passed on as given, null included, so the default super is chosen only when the class
        // is really defined.
        pending_late.push_back(LateClass{std::wstring(full_path), std::wstring(item_type), *due, super});
        return nullptr;
    }
    UClass* defined = define_class(full_path, super != nullptr ? super : cls(L"/Script/G1R.ItemDefinition"));
    if (defined != nullptr) {
        item_types[defined] = std::wstring(item_type);
    }
    return defined;
}

void Game::Impl::define_symbols() {
    for (const ClassRow& row : kClasses) {
        const wchar_t* super = row.super;
        // ItemVisualWorld stands above PouchActor in kClasses, so cls() finds it here. A super
        // that is not defined yet would come back null and leave the class without one.
        if (options.pouch_is_item_visual && std::wstring_view(row.path) == L"/Script/G1R.PouchActor") {
            super = L"/Script/G1R.ItemVisualWorld";
        }
        define_class(row.path, super != nullptr ? cls(super) : nullptr);
    }
    for (const InteractiveRow& row : kInteractiveClasses) {
        // at() throws std::out_of_range for a super that is not defined yet, so a misplaced row
        // stops the setup, where cls() would only give null.
        UClass* defined = define_class(std::wstring(L"/Script/G1R.") + row.short_name,
                                       classes_by_short.at(row.super_short));
        if (row.declares_world_item_definition) {
            world.define_property(defined, L"m_WorldItemDefinition");
        }
    }
    // Properties the mod's property walk passes on its way.
    world.define_property(cls(L"/Script/Engine.Actor"), L"RootComponent");
    world.define_property(cls(L"/Script/G1R.ItemVisualWorld"), L"m_ItemVisualMesh");
    // A late row may only be queued by this pass, so its class can be absent from `classes`
    // afterwards.
    for (const ItemRow& row : kItemClasses) {
        define_item_class(row.path, row.type);
    }
    define_default_object(L"/Script/Engine.KismetMaterialLibrary");
    define_default_object(L"/Script/G1R.DataModuleLibrary");

    // These come after the class passes because define_function() drops a function whose owner is
    // not in `classes`.
    define_engine_functions(*this);
    define_material_functions(*this);
    define_character_functions(*this);
    define_ownership_functions(*this);
    define_nearby_actors_functions(*this);
    define_outline_functions(*this);
    // Stays last: describe() reaches only functions that are already in `functions`.
    reflect_function_parameters(*this);
}

} // namespace Lanternwick::Sim
