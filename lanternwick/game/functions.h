// Every game function the mod calls or hooks, each declared once: its path, its name in the log, whether
// highlighting needs it, its parameter block (game/layouts.h) and the parameters that block expects. The
// symbol table, the symbol log lines, the check against the game's reflection at engine init and the call
// sites all take the function from here. Like game/layouts.h, the values are those of the game build this
// version of the mod was written against.
#pragma once

#include "game/game_function.h"
#include "game/layouts.h"

#include <iterator>

namespace Lanternwick::GameFunctions {

// Each entry gives the log name, offset, size and property class, then optionally the class of the
// object. Offsets follow the struct through offsetof, but sizes are written by hand and must be
// changed along with the field.
inline constexpr ParamDecl kAddOutlineParams[] = {
    {L"target", offsetof(AddOutlineBlock, target), 8, L"ObjectProperty", L"PrimitiveComponent"},
    {L"stencil", offsetof(AddOutlineBlock, stencil), 1, L"ByteProperty"},
};
// The class named for the target has a second use: check_functions keeps the reflected class as
// outline_target_class once this function fits.
inline constexpr auto kAddOutline = declare<AddOutlineBlock>(FunctionId::AddOutline, L"addOutline",
                                                             L"/Script/G1R.OutlineSubsystem:AddOutline",
                                                             SymbolLine::Main, true, kAddOutlineParams);

inline constexpr ParamDecl kRemoveOutlineParams[] = {
    {L"target", offsetof(RemoveOutlineBlock, target), 8, L"ObjectProperty", L"PrimitiveComponent"},
};
// The log name and the path differ here: a log line about removeOutline concerns the game's
// QueueRemoveOutline.
inline constexpr auto kRemoveOutline = declare<RemoveOutlineBlock>(
    FunctionId::RemoveOutline, L"removeOutline", L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline",
    SymbolLine::Main, true, kRemoveOutlineParams);

// Hooked, never called: its block is read from the game's frame.
inline constexpr ParamDecl kSensorUpdateParams[] = {
    {L"actors", offsetof(SensorUpdateParams, data), 16, L"ArrayProperty"},
    {L"actionObject", offsetof(SensorUpdateParams, action_object), 8, L"ObjectProperty"},
};
// Being hooked does not exempt it from the check: on a difference its slot in the symbol table
// becomes null like that of a called function.
inline constexpr auto kSensorUpdate = declare<SensorUpdateParams>(
    FunctionId::SensorUpdate, L"sensorUpdate", L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate",
    SymbolLine::None, false, kSensorUpdateParams);

// Shared by both functions below, which each hand back one object pointer. No class is named, so
// the check accepts whichever class each of them reflects.
inline constexpr ParamDecl kObjectResultParams[] = {
    {L"result", offsetof(ObjectResultBlock, result), 8, L"ObjectProperty"},
};
inline constexpr auto kGetController = declare<ObjectResultBlock>(
    FunctionId::GetController, L"getController", L"/Script/Engine.Pawn:GetController", SymbolLine::None,
    false, kObjectResultParams);
inline constexpr auto kGetViewTarget = declare<ObjectResultBlock>(
    FunctionId::GetViewTarget, L"getViewTarget", L"/Script/Engine.Controller:GetViewTarget", SymbolLine::None,
    false, kObjectResultParams);

// The 24 bytes are three coordinates of 8 bytes each. A build with 4-byte coordinates would
// reflect 12 and be reported, although the property class would be the same.
inline constexpr ParamDecl kLocationParams[] = {
    {L"location", offsetof(LocationBlock, value), 24, L"StructProperty"},
};
inline constexpr auto kGetLocation = declare<LocationBlock>(FunctionId::GetLocation, L"getLocation",
                                                            L"/Script/Engine.Actor:K2_GetActorLocation",
                                                            SymbolLine::Main, true, kLocationParams);

// Shared by IsDead and IsDefeated, whose only parameter is the returned flag. A change here alters
// the check of both.
inline constexpr ParamDecl kFlagParams[] = {
    {L"flag", offsetof(FlagBlock, value), 1, L"BoolProperty"},
};
inline constexpr auto kIsDead =
    declare<FlagBlock>(FunctionId::IsDead, L"isDead", L"/Script/G1R.GothicCharacter:IsDead", SymbolLine::Main,
                       false, kFlagParams);
inline constexpr auto kIsDefeated =
    declare<FlagBlock>(FunctionId::IsDefeated, L"isDefeated", L"/Script/G1R.GothicCharacter:IsDefeated",
                       SymbolLine::Main, false, kFlagParams);

inline constexpr ParamDecl kInventoryParams[] = {
    {L"inventory", offsetof(InventoryBlock, inventory), 8, L"ObjectProperty"},
};
// walk_inventory needs this function and GetItems together. If the check leaves out either, the
// walk returns false before calling anything, and the contents are unknown rather than empty.
inline constexpr auto kGetInventory = declare<InventoryBlock>(FunctionId::GetInventory, L"getInventory",
                                                              L"/Script/G1R.GothicCharacter:GetInventory",
                                                              SymbolLine::None, false, kInventoryParams);

// One entry covers the whole engine array: an 8-byte data pointer followed by a 4-byte count and a
// 4-byte capacity, 16 bytes in all. walk_inventory reads all three from the block.
inline constexpr ParamDecl kItemsParams[] = {
    {L"items", offsetof(ItemsBlock, data), 16, L"ArrayProperty"},
};
// Called on the component that GetInventory returned, not on the character. The caller owns the
// returned array and must free it.
inline constexpr auto kGetItems =
    declare<ItemsBlock>(FunctionId::GetItems, L"getItems", L"/Script/G1R.InventoryComponent:GetItems",
                        SymbolLine::None, false, kItemsParams);

inline constexpr ParamDecl kItemTypeParams[] = {
    {L"type", offsetof(ItemTypeBlock, type), 8, L"NameProperty"},
};
// The class in this path matters beyond the lookup: is_junk_weapon takes the function's outer as
// the class an item must belong to before it is asked. A path on another class would change which
// items are tested.
inline constexpr auto kGetItemType =
    declare<ItemTypeBlock>(FunctionId::GetItemType, L"itemType", L"/Script/G1R.ItemDefinition:GetItemType",
                           SymbolLine::Items, false, kItemTypeParams);

// Uses the same block as kOwnObjectParams and differs only in the class of the second parameter.
// That lets query_ownership fill one struct and pick the function by is_item.
inline constexpr ParamDecl kOwnItemParams[] = {
    {L"identity", offsetof(OwnershipBlock, identity), 8, L"ObjectProperty", L"OwnershipIdentityComponent"},
    {L"item", offsetof(OwnershipBlock, object), 8, L"ObjectProperty", L"ItemVisualWorld"},
    {L"relation", offsetof(OwnershipBlock, relation), 1, L"ByteProperty"},
};
// When this is left out, query_ownership answers false for loose items, so none of them counts as
// forbidden; other objects still go through kOwnObject.
inline constexpr auto kOwnItem = declare<OwnershipBlock>(
    FunctionId::OwnItem, L"ownItem", L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfItemInWorld",
    SymbolLine::Ownership, false, kOwnItemParams);

// The identity's class must stay the same as in kOwnItemParams, because check_functions stores the
// class from either function in one field, which ownership_identity then relies on.
inline constexpr ParamDecl kOwnObjectParams[] = {
    {L"identity", offsetof(OwnershipBlock, identity), 8, L"ObjectProperty", L"OwnershipIdentityComponent"},
    {L"object", offsetof(OwnershipBlock, object), 8, L"ObjectProperty", L"Actor"},
    {L"relation", offsetof(OwnershipBlock, relation), 1, L"ByteProperty"},
};
inline constexpr auto kOwnObject =
    declare<OwnershipBlock>(FunctionId::OwnObject, L"ownObj",
                            L"/Script/G1R.OwnershipSubsystem:GetOwnershipRelationOfInteractiveObjectInWorld",
                            SymbolLine::Ownership, false, kOwnObjectParams);

// The value must be a 4-byte FloatProperty. If the game widened it to a double, both kind and size
// would differ and the function would be left out instead of being called with a misread number.
inline constexpr ParamDecl kScalarParams[] = {
    {L"worldContext", offsetof(ScalarParameterBlock, world_context), 8, L"ObjectProperty"},
    {L"collection", offsetof(ScalarParameterBlock, collection), 8, L"ObjectProperty",
     L"MaterialParameterCollection"},
    {L"parameter", offsetof(ScalarParameterBlock, parameter), 8, L"NameProperty"},
    {L"value", offsetof(ScalarParameterBlock, value), 4, L"FloatProperty"},
};
inline constexpr auto kSetScalar = declare<ScalarParameterBlock>(
    FunctionId::SetScalar, L"setScalar", L"/Script/Engine.KismetMaterialLibrary:SetScalarParameterValue",
    SymbolLine::Material, false, kScalarParams);

// The value is a colour of four 4-byte floats, 16 bytes. It is a StructProperty like the 24-byte
// location, so between such structs only the size tells the check that the type changed.
inline constexpr ParamDecl kVectorParams[] = {
    {L"worldContext", offsetof(VectorParameterBlock, world_context), 8, L"ObjectProperty"},
    {L"collection", offsetof(VectorParameterBlock, collection), 8, L"ObjectProperty",
     L"MaterialParameterCollection"},
    {L"parameter", offsetof(VectorParameterBlock, parameter), 8, L"NameProperty"},
    {L"value", offsetof(VectorParameterBlock, value), 16, L"StructProperty"},
};
inline constexpr auto kSetVector = declare<VectorParameterBlock>(
    FunctionId::SetVector, L"setVector", L"/Script/Engine.KismetMaterialLibrary:SetVectorParameterValue",
    SymbolLine::Material, false, kVectorParams);

// Neither entry names a class, so the check covers only offset, kind and size here. A module of
// another class would pass unnoticed.
inline constexpr ParamDecl kContainerModuleParams[] = {
    {L"character", offsetof(ContainerModuleBlock, character), 8, L"ObjectProperty"},
    {L"module", offsetof(ContainerModuleBlock, module), 8, L"ObjectProperty"},
};
inline constexpr auto kGetContainerModule =
    declare<ContainerModuleBlock>(FunctionId::GetContainerModule, L"getContainerModule",
                                  L"/Script/G1R.DataModuleLibrary:GetContainerDataModule",
                                  SymbolLine::Material, false, kContainerModuleParams);

// The location entry starts at field x and spans all three coordinates; the found entry likewise
// starts at its data pointer and spans the whole array header. Declaring only the first field of
// either would fail on size.
inline constexpr ParamDecl kFindInRadiusParams[] = {
    {L"class", offsetof(FindInRadiusBlock, actor_class), 8, L"ClassProperty"},
    {L"location", offsetof(FindInRadiusBlock, x), 24, L"StructProperty"},
    {L"radius", offsetof(FindInRadiusBlock, radius), 4, L"FloatProperty"},
    {L"found", offsetof(FindInRadiusBlock, found_data), 16, L"ArrayProperty"},
};
inline constexpr auto kFindInRadius = declare<FindInRadiusBlock>(
    FunctionId::FindInRadius, L"findInRadius", L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
    SymbolLine::Ownership, true, kFindInRadiusParams);

// The class parameter is a ClassProperty, for which the reflection also gives an object class.
// None is named here, so any is accepted.
inline constexpr ParamDecl kTrackClassParams[] = {
    {L"class", offsetof(TrackClassBlock, actor_class), 8, L"ClassProperty"},
};
inline constexpr auto kTrackClass = declare<TrackClassBlock>(
    FunctionId::TrackClass, L"trackClass", L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass",
    SymbolLine::Ownership, false, kTrackClassParams);

// The entry is called tracking while the field is already_tracking. That is harmless, as the
// entry's name only appears in log lines.
inline constexpr ParamDecl kIsTrackingParams[] = {
    {L"class", offsetof(IsTrackingBlock, actor_class), 8, L"ClassProperty"},
    {L"tracking", offsetof(IsTrackingBlock, already_tracking), 1, L"BoolProperty"},
};
inline constexpr auto kIsTracking = declare<IsTrackingBlock>(
    FunctionId::IsTracking, L"isTracking", L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
    SymbolLine::None, false, kIsTrackingParams);

// Every declaration, in FunctionId order.
inline constexpr const FunctionInfo* kAll[] = {
    &kAddOutline.info,    &kRemoveOutline.info, &kSensorUpdate.info, &kGetController.info,
    &kGetViewTarget.info, &kGetLocation.info,   &kIsDead.info,       &kIsDefeated.info,
    &kGetInventory.info,  &kGetItems.info,      &kGetItemType.info,  &kOwnItem.info,
    &kOwnObject.info,     &kSetScalar.info,     &kSetVector.info,    &kGetContainerModule.info,
    &kFindInRadius.info,  &kTrackClass.info,    &kIsTracking.info,
};
// Catches an id added without a declaration in the list, or the reverse. It comes before the order
// test, which indexes kAll up to kFunctionCount.
static_assert(std::size(kAll) == kFunctionCount);
// Position must equal id, which also rules out a declaration listed twice. Swapping kIsDead and
// kIsDefeated would keep the count and pass the assertion above, but fail here and stop the build.
constexpr bool in_id_order() {
    for (std::size_t i = 0; i < kFunctionCount; ++i) {
        if (kAll[i]->id != static_cast<FunctionId>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(in_id_order());

} // namespace Lanternwick::GameFunctions
