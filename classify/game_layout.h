// What the loot counts and the report both read of the game build the mod serves: the container chain in
// game memory and the blocks of the inventory functions. One place, so that the two never disagree.
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Lanternwick {

// Data-module owner of an interactive actor, and its array of data modules.
inline constexpr std::size_t kModuleOwnerOffset = 0x318;
inline constexpr std::size_t kModulesDataOffset = 0xA0;
inline constexpr std::size_t kModulesCountOffset = 0xA8;
inline constexpr std::int32_t kMaxModules = 64;

// Container data module: its array of slot records.
inline constexpr std::size_t kSlotsDataOffset = 0x168;
inline constexpr std::size_t kSlotsCountOffset = 0x170;
inline constexpr std::int32_t kMaxSlots = 64;

// Slot record: its array of entries and its type.
inline constexpr std::size_t kSlotSize = 0x88;
inline constexpr std::size_t kEntriesDataOffset = 0x48;
inline constexpr std::size_t kEntriesCountOffset = 0x50;
inline constexpr std::size_t kSlotTypeOffset = 0x58;
inline constexpr std::int32_t kMaxEntries = 256;

// Entry: the stored item and how many of it.
inline constexpr std::size_t kEntrySize = 0xB0;
inline constexpr std::size_t kEntryItemOffset = 0x08;
inline constexpr std::size_t kEntryQuantityOffset = 0x10;

// Character inventories: GetItems hands back elements of 16 bytes, the item first.
inline constexpr std::int32_t kMaxInventoryItems = 4096;
inline constexpr std::size_t kInventoryElementSize = 16;

// GothicCharacter:GetInventory: the character's inventory component. Room is left for a larger block.
struct InventoryBlock {
    RC::Unreal::UObject* inventory;
    std::byte reserved[24];
};
static_assert(offsetof(InventoryBlock, inventory) == 0);
static_assert(sizeof(InventoryBlock) == 32);

// InventoryComponent:GetItems: the game's block is 80 bytes, the returned array first.
struct ItemsBlock {
    std::uintptr_t data;
    std::int32_t count;
    std::int32_t capacity;
    std::byte rest[80];
};
static_assert(offsetof(ItemsBlock, data) == 0);
static_assert(offsetof(ItemsBlock, count) == 8);
static_assert(offsetof(ItemsBlock, capacity) == 12);
static_assert(sizeof(ItemsBlock) == 96);

// An instance of one of the resolved unlootable classes.
template <std::size_t N>
bool is_unlootable_item(const std::array<RC::Unreal::UClass*, N>& classes, const RC::Unreal::UObject* item) {
    for (RC::Unreal::UClass* cls : classes) {
        if (cls != nullptr && item->IsA(cls)) {
            return true;
        }
    }
    return false;
}

} // namespace Lanternwick
