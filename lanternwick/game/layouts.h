// Every game structure the mod reads or hands to a game function, as the game build the mod serves lays it
// out: the build of the G1R game module (/Script/G1R) whose offsets this version of the mod was written
// against. Another build needs its own values here, in the symbol table (game/symbols.cpp) and among the
// game's names (game/names.h), and nowhere else.
//
// Two sorts of structure:
// - fields inside game objects, read at their offsets (only through host/object_memory.h on an object that
//   passed is_usable, or through the guard's reads); the bytes the mod never reads are left as padding;
// - parameter blocks of the game functions the mod calls through the guard, zeroed before the call. The
//   game's block may be larger than the bytes the mod uses: each keeps a reserve so that a bigger block
//   stays in bounds, and the guard refuses a block smaller than the function's own.
#pragma once

#include "Unreal/NameTypes.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"
#include "game/values.h"

#include <cstddef>
#include <cstdint>

namespace Lanternwick {

// ---- Fields inside game objects ----

// InteractiveObjectActor (chests, corpses' loot bodies, ore veins, pouches, world items, furniture).
struct InteractiveActorLayout {
    std::byte engine_actor[0x2E0];
    std::uint64_t world_item_definition; // 0x2E0: world items only; 0 until the item can be asked about
    std::byte unread_2e8[0x18];
    RC::Unreal::UObject* outline_target; // 0x300: the sub-object the game outlines
    std::byte unread_308[0x10];
    RC::Unreal::UObject* module_owner; // 0x318: holds the actor's data modules
};
static_assert(offsetof(InteractiveActorLayout, world_item_definition) == 0x2E0);
static_assert(offsetof(InteractiveActorLayout, outline_target) == 0x300);
static_assert(offsetof(InteractiveActorLayout, module_owner) == 0x318);
static_assert(sizeof(InteractiveActorLayout) == 0x320);

// GothicCharacter; the ownership identity is the player character's.
struct CharacterLayout {
    std::byte before_identity[0x938];
    RC::Unreal::UObject* ownership_identity; // 0x938: who the player is to the ownership rules
    std::byte unread_940[0x70];
    RC::Unreal::UObject* outline_target; // 0x9B0: the sub-object the game outlines
};
static_assert(offsetof(CharacterLayout, ownership_identity) == 0x938);
static_assert(offsetof(CharacterLayout, outline_target) == 0x9B0);
static_assert(sizeof(CharacterLayout) == 0x9B8);

// The outline targets by name, for the pass, the report and the tests that build actors.
inline constexpr std::size_t kInteractiveTargetOffset = offsetof(InteractiveActorLayout, outline_target);
inline constexpr std::size_t kCharacterTargetOffset = offsetof(CharacterLayout, outline_target);

// InteractSensor, the player's sensor component.
struct InteractSensorLayout {
    std::byte before_focus[0x340];
    RC::Unreal::UObject* focus; // 0x340: the object the sensor focuses, or null
};
static_assert(offsetof(InteractSensorLayout, focus) == 0x340);
static_assert(sizeof(InteractSensorLayout) == 0x348);

// The container chain: actor -> data-module owner -> container data module -> slots -> entries. The
// bounds are the most the mod accepts of each array, so that a corrupt count cannot make it walk a huge
// range; the game's own arrays stay far below them.
inline constexpr std::int32_t kMaxModules = 64;
inline constexpr std::int32_t kMaxSlots = 64;
inline constexpr std::int32_t kMaxEntries = 256;

// The data-module owner (InteractiveActorLayout::module_owner): its data modules, 8-byte object pointers.
struct DataModuleOwnerLayout {
    std::byte before_modules[0xA0];
    std::uintptr_t modules_data;   // 0xA0
    std::int32_t modules_count;    // 0xA8
    std::int32_t modules_capacity; // 0xAC
};
static_assert(offsetof(DataModuleOwnerLayout, modules_data) == 0xA0);
static_assert(offsetof(DataModuleOwnerLayout, modules_count) == 0xA8);
static_assert(sizeof(DataModuleOwnerLayout) == 0xB0);

// DataModule_Container: its slot records.
struct ContainerModuleLayout {
    std::byte before_slots[0x168];
    std::uintptr_t slots_data;   // 0x168: elements are ContainerSlotLayout
    std::int32_t slots_count;    // 0x170
    std::int32_t slots_capacity; // 0x174
};
static_assert(offsetof(ContainerModuleLayout, slots_data) == 0x168);
static_assert(offsetof(ContainerModuleLayout, slots_count) == 0x170);
static_assert(sizeof(ContainerModuleLayout) == 0x178);

// One slot record, 0x88 bytes: its entries and its type.
struct ContainerSlotLayout {
    std::byte unread_00[0x48];
    std::uintptr_t entries_data;   // 0x48: elements are ContainerEntryLayout
    std::int32_t entries_count;    // 0x50
    std::int32_t entries_capacity; // 0x54
    std::uint8_t type;             // 0x58
    std::byte unread_59[0x2F];
};
static_assert(offsetof(ContainerSlotLayout, entries_data) == 0x48);
static_assert(offsetof(ContainerSlotLayout, entries_count) == 0x50);
static_assert(offsetof(ContainerSlotLayout, type) == 0x58);
static_assert(sizeof(ContainerSlotLayout) == 0x88);

// One entry of a slot, 0xB0 bytes: the stored item and how many of it.
struct ContainerEntryLayout {
    std::byte unread_00[0x08];
    RC::Unreal::UObject* item; // 0x08
    std::int32_t quantity;     // 0x10
    std::byte unread_14[0x9C];
};
static_assert(offsetof(ContainerEntryLayout, item) == 0x08);
static_assert(offsetof(ContainerEntryLayout, quantity) == 0x10);
static_assert(sizeof(ContainerEntryLayout) == 0xB0);

// One element of the array InventoryComponent:GetItems returns, 16 bytes: the item first. The bound is the
// most the mod accepts, as for the container chain.
inline constexpr std::int32_t kMaxInventoryItems = 4096;
struct InventoryElementLayout {
    RC::Unreal::UObject* item; // 0x00
    std::byte unread_08[0x08];
};
static_assert(offsetof(InventoryElementLayout, item) == 0);
static_assert(sizeof(InventoryElementLayout) == 0x10);

// The ownership relation answer: bits 0x10 and 0x20 mean the object belongs to someone else.
inline constexpr std::uint8_t kForbiddenRelationBits = 0x30;

// ---- Parameter blocks of game functions ----

// GothicCharacter:GetInventory: the character's inventory component.
struct InventoryBlock {
    RC::Unreal::UObject* inventory; // 0x00
    std::byte reserved[24];
};
static_assert(offsetof(InventoryBlock, inventory) == 0);
static_assert(sizeof(InventoryBlock) == 32);

// InventoryComponent:GetItems: the game's block is 80 bytes, the returned array first (elements are
// InventoryElementLayout).
struct ItemsBlock {
    std::uintptr_t data;   // 0x00
    std::int32_t count;    // 0x08
    std::int32_t capacity; // 0x0C
    std::byte rest[80];
};
static_assert(offsetof(ItemsBlock, data) == 0);
static_assert(offsetof(ItemsBlock, count) == 8);
static_assert(offsetof(ItemsBlock, capacity) == 12);
static_assert(sizeof(ItemsBlock) == 96);

// ItemDefinition:GetItemType: the item's type name.
struct ItemTypeBlock {
    RC::Unreal::FName type; // 0x00
    std::byte reserved[24];
};
static_assert(offsetof(ItemTypeBlock, type) == 0);
static_assert(sizeof(ItemTypeBlock) == 32);

// OwnershipSubsystem:GetOwnershipRelationOf{Item,InteractiveObject}InWorld.
struct OwnershipBlock {
    RC::Unreal::UObject* identity; // 0x00: CharacterLayout::ownership_identity of the player
    RC::Unreal::UObject* object;   // 0x08: the object asked about
    std::uint8_t relation;         // 0x10: see kForbiddenRelationBits
    std::byte reserved[31];
};
static_assert(offsetof(OwnershipBlock, identity) == 0);
static_assert(offsetof(OwnershipBlock, object) == 8);
static_assert(offsetof(OwnershipBlock, relation) == 16);
static_assert(sizeof(OwnershipBlock) == 48);

// Actor:K2_GetActorLocation.
struct LocationBlock {
    Location value; // 0x00
    std::byte reserve[16];
};
static_assert(offsetof(LocationBlock, value) == 0);
static_assert(offsetof(LocationBlock, reserve) == 24);
static_assert(sizeof(LocationBlock) == 40);

// A function whose only parameter is a returned boolean: GothicCharacter:IsDead, :IsDefeated.
struct FlagBlock {
    std::uint8_t value; // 0x00
    std::byte reserve[16];
};
static_assert(offsetof(FlagBlock, value) == 0);
static_assert(offsetof(FlagBlock, reserve) == 1);
static_assert(sizeof(FlagBlock) == 17);

// Pawn:GetController and Controller:GetViewTarget: one returned object.
struct ObjectResultBlock {
    RC::Unreal::UObject* result; // 0x00
    std::byte reserved[24];
};
static_assert(offsetof(ObjectResultBlock, result) == 0);
static_assert(sizeof(ObjectResultBlock) == 32);

// NearbyActorsSubsystem:FindActorsOfClassInRadius: the class and the sphere in, the found actors out (an
// engine array the caller frees).
struct FindInRadiusBlock {
    RC::Unreal::UClass* actor_class; // 0x00
    double x;                        // 0x08
    double y;                        // 0x10
    double z;                        // 0x18
    float radius;                    // 0x20
    std::uint8_t zero[4];
    RC::Unreal::UObject** found_data; // 0x28
    std::int32_t found_count;         // 0x30
    std::int32_t found_capacity;      // 0x34
    std::uint8_t reserved[16];
};
static_assert(offsetof(FindInRadiusBlock, actor_class) == 0);
static_assert(offsetof(FindInRadiusBlock, x) == 8);
static_assert(offsetof(FindInRadiusBlock, y) == 16);
static_assert(offsetof(FindInRadiusBlock, z) == 24);
static_assert(offsetof(FindInRadiusBlock, radius) == 32);
static_assert(offsetof(FindInRadiusBlock, found_data) == 40);
static_assert(offsetof(FindInRadiusBlock, found_count) == 48);
static_assert(offsetof(FindInRadiusBlock, found_capacity) == 52);
static_assert(sizeof(FindInRadiusBlock) == 72);

// NearbyActorsSubsystem:IsTrackingActorClass.
struct IsTrackingBlock {
    RC::Unreal::UClass* actor_class; // 0x00
    std::uint8_t already_tracking;   // 0x08
    std::uint8_t reserved[23];
};
static_assert(offsetof(IsTrackingBlock, actor_class) == 0);
static_assert(offsetof(IsTrackingBlock, already_tracking) == 8);
static_assert(sizeof(IsTrackingBlock) == 32);

// NearbyActorsSubsystem:TrackActorsOfClass.
struct TrackClassBlock {
    RC::Unreal::UClass* actor_class; // 0x00
    std::uint8_t reserved[24];
};
static_assert(offsetof(TrackClassBlock, actor_class) == 0);
static_assert(sizeof(TrackClassBlock) == 32);

// OutlineSubsystem:AddOutline.
struct AddOutlineBlock {
    RC::Unreal::UObject* target; // 0x00
    std::uint8_t stencil;        // 0x08
    std::uint8_t zero[2];        // 0x09
    std::uint8_t reserved[21];
};
static_assert(offsetof(AddOutlineBlock, target) == 0);
static_assert(offsetof(AddOutlineBlock, stencil) == 8);
static_assert(offsetof(AddOutlineBlock, zero) == 9);
static_assert(sizeof(AddOutlineBlock) == 32);

// OutlineSubsystem:QueueRemoveOutline.
struct RemoveOutlineBlock {
    RC::Unreal::UObject* target; // 0x00
    std::uint8_t zero;           // 0x08
    std::uint8_t reserved[23];
};
static_assert(offsetof(RemoveOutlineBlock, target) == 0);
static_assert(offsetof(RemoveOutlineBlock, zero) == 8);
static_assert(sizeof(RemoveOutlineBlock) == 32);

// OutlineSubsystem:OnActorsInSensorUpdate, the hooked function: the sensor's actors (an engine array the
// game owns) and the action object. Read from the hook's frame, never written.
struct SensorUpdateParams {
    std::uintptr_t data;                // 0x00
    std::int32_t count;                 // 0x08
    std::int32_t capacity;              // 0x0C
    RC::Unreal::UObject* action_object; // 0x10
};
static_assert(offsetof(SensorUpdateParams, data) == 0);
static_assert(offsetof(SensorUpdateParams, count) == 8);
static_assert(offsetof(SensorUpdateParams, capacity) == 12);
static_assert(offsetof(SensorUpdateParams, action_object) == 16);
static_assert(sizeof(SensorUpdateParams) == 24);

// KismetMaterialLibrary:SetScalarParameterValue.
struct ScalarParameterBlock {
    RC::Unreal::UObject* world_context; // 0x00
    RC::Unreal::UObject* collection;    // 0x08
    RC::Unreal::FName parameter;        // 0x10
    float value;                        // 0x18
    std::byte reserve[20];
};
static_assert(offsetof(ScalarParameterBlock, world_context) == 0);
static_assert(offsetof(ScalarParameterBlock, collection) == 8);
static_assert(offsetof(ScalarParameterBlock, parameter) == 16);
static_assert(offsetof(ScalarParameterBlock, value) == 24);
static_assert(offsetof(ScalarParameterBlock, reserve) == 28);
static_assert(sizeof(ScalarParameterBlock) == 48);

// KismetMaterialLibrary:SetVectorParameterValue.
struct VectorParameterBlock {
    RC::Unreal::UObject* world_context; // 0x00
    RC::Unreal::UObject* collection;    // 0x08
    RC::Unreal::FName parameter;        // 0x10
    LinearColour value;                 // 0x18
    std::byte reserve[16];
};
static_assert(offsetof(VectorParameterBlock, world_context) == 0);
static_assert(offsetof(VectorParameterBlock, collection) == 8);
static_assert(offsetof(VectorParameterBlock, parameter) == 16);
static_assert(offsetof(VectorParameterBlock, value) == 24);
static_assert(offsetof(VectorParameterBlock, reserve) == 40);
static_assert(sizeof(VectorParameterBlock) == 56);

// DataModuleLibrary:GetContainerDataModule: a character's container data module.
struct ContainerModuleBlock {
    RC::Unreal::UObject* character; // 0x00
    RC::Unreal::UObject* module;    // 0x08
    std::byte reserve[16];
};
static_assert(offsetof(ContainerModuleBlock, character) == 0);
static_assert(offsetof(ContainerModuleBlock, module) == 8);
static_assert(offsetof(ContainerModuleBlock, reserve) == 16);
static_assert(sizeof(ContainerModuleBlock) == 32);

} // namespace Lanternwick
