/*
 * Fills the fields of Symbols with the engine and game classes, functions and default objects
 * found by path, and logs which of them were found. A path that finds nothing leaves its field
 * null, so code using a symbol has to allow for that. The unlootable classes take a path of their
 * own, which keeps what an earlier run found and searches only for the rest. core_present reads
 * the resulting fields, so its answer means something only after resolve has run.
 */
#include "host/symbols.h"
#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectGlobals.hpp"

namespace Lanternwick {

namespace {

namespace UObjectGlobals = RC::Unreal::UObjectGlobals;
using RC::Unreal::UObject;

// Neither a class nor an outer narrows the search: the full path alone picks the object, whatever
// its type.
UObject* find(const wchar_t* path) {
    return UObjectGlobals::FindObject(nullptr, nullptr, path, false, nullptr);
}

template <typename T>
void look_up(T*& field, const wchar_t* path) {
    // The cast checks nothing at run time, so the path must name an object of the field's own
    // type. The field is assigned even when the search fails, so a repeated call replaces an
    // earlier result, null included.
    field = static_cast<T*>(find(path));
}

// Entry i belongs to unlootable_classes[i]. The count must change with the list: too many paths do
// not compile, while too few leave null paths at the end.
constexpr std::array<const wchar_t*, kUnlootableClassCount> kUnlootablePaths{
    L"/Script/Angelscript.MeleeWeaponBase_Creature",
    L"/Script/Angelscript.HumanFists",
    L"/Script/Angelscript.HumanFoot",
    L"/Script/Angelscript.WatchFightWeapon",
    L"/Script/Angelscript.FakeNoWeaponOrc",
    L"/Script/Angelscript.SkeletonMageWeapon",
    L"/Script/Angelscript.Sfb_Armor_L",
};

// Lets the log lines print true or false instead of an address.
bool present(const void* symbol) {
    return symbol != nullptr;
}

} // namespace

void Symbols::resolve() {
    look_up(actor_class, L"/Script/Engine.Actor");
    look_up(interactive_class, L"/Script/G1R.InteractiveObjectActor");
    look_up(character_class, L"/Script/G1R.GothicCharacter");
    look_up(is_dead_fn, L"/Script/G1R.GothicCharacter:IsDead");
    look_up(is_defeated_fn, L"/Script/G1R.GothicCharacter:IsDefeated");
    look_up(get_inventory_fn, L"/Script/G1R.GothicCharacter:GetInventory");
    look_up(get_items_fn, L"/Script/G1R.InventoryComponent:GetItems");
    look_up(get_item_type_fn, L"/Script/G1R.ItemDefinition:GetItemType");
    look_up(container_module_class, L"/Script/G1R.DataModule_Container");
    look_up(pouch_class, L"/Script/G1R.PouchActor");
    look_up(item_visual_class, L"/Script/G1R.ItemVisualWorld");
    look_up(own_item_fn, L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld");
    look_up(own_object_fn, L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld");
    look_up(find_in_radius_fn, L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius");
    look_up(track_class_fn, L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass");
    look_up(is_tracking_fn, L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass");

    // Has to run before the next log line, which prints this count against the total.
    unlootable_resolved = resolve_unlootable_classes();

    RC::Output::send(L"[LWK] Symbols(2): itemVisual={} pouch={} container={} unlootable={}/{} itemType={}\n",
                     present(item_visual_class), present(pouch_class), present(container_module_class),
                     unlootable_resolved, kUnlootableClassCount, present(get_item_type_fn));
    RC::Output::send(L"[LWK] Symbols(3): ownItem={} ownObj={} findInRadius={} trackClass={}\n",
                     present(own_item_fn), present(own_object_fn), present(find_in_radius_fn),
                     present(track_class_fn));

    look_up(add_outline_fn, L"/Script/G1R.OutlineSubsystem:AddOutline");
    look_up(remove_outline_fn, L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline");
    look_up(sensor_update_fn, L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate");
    look_up(get_controller_fn, L"/Script/Engine.Pawn:GetController");
    look_up(get_view_target_fn, L"/Script/Engine.Controller:GetViewTarget");
    look_up(get_location_fn, L"/Script/Engine.Actor:K2_GetActorLocation");
    look_up(set_scalar_fn, L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue");
    look_up(set_vector_fn, L"/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue");
    // A Default__ path names a class default object, the instance on which a library's static
    // functions are called.
    look_up(material_library_cdo, L"/Script/Engine.Default__KismetMaterialLibrary");
    look_up(get_container_module_fn, L"/Script/G1R.DataModuleLibrary:GetContainerDataModule");
    look_up(data_module_library_cdo, L"/Script/G1R.Default__DataModuleLibrary");

    RC::Output::send(
        L"[LWK] Symbols(MPC): setScalar={} setVector={} kmlCDO={} getContainerModule={} dmlCDO={}\n",
        present(set_scalar_fn), present(set_vector_fn), present(material_library_cdo),
        present(get_container_module_fn), present(data_module_library_cdo));
    RC::Output::send(
        L"[LWK] Symbols: actor={} interactive={} character={} isDead={} isDefeated={} addOutline={} "
        L"removeOutline={} getLocation={}\n",
        present(actor_class), present(interactive_class), present(character_class), present(is_dead_fn),
        present(is_defeated_fn), present(add_outline_fn), present(remove_outline_fn),
        present(get_location_fn));
}

// Returns how many classes are held now, not how many this run found: with 5 held from before, 1
// found now and 1 still absent, the result is 6.
std::int32_t Symbols::resolve_unlootable_classes() {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < kUnlootablePaths.size(); ++i) {
        // Only empty places are searched, so a class once found is not looked up again or
        // overwritten by null.
        if (unlootable_classes[i] == nullptr) {
            look_up(unlootable_classes[i], kUnlootablePaths[i]);
        }
        if (unlootable_classes[i] != nullptr) {
            ++count;
        }
    }
    return count;
}

// Just these five decide the answer; it can be true while other symbols, such as actor_class, are
// null.
bool Symbols::core_present() const {
    return interactive_class != nullptr && add_outline_fn != nullptr && remove_outline_fn != nullptr &&
           get_location_fn != nullptr && find_in_radius_fn != nullptr;
}

} // namespace Lanternwick
