// The report's item lines: what a dead or defeated character carries and what a container module holds.
#include "diag/class_name.h"
#include "host/guard.h"
#include "host/object_memory.h"
#include "mod/lanternwick_mod.h"
#include "rc/output.hpp"

#include <cstddef>

namespace Lanternwick {

namespace {

constexpr std::int32_t kMaxInventoryItems = 4096;
constexpr std::size_t kInventoryElementSize = 16;

// Container module: its slot array; each slot's entry array and type; each entry's item and amount.
constexpr std::size_t kSlotArrayOffset = 0x168;
constexpr std::size_t kSlotCountOffset = 0x170;
constexpr std::int32_t kMaxSlots = 64;
constexpr std::size_t kSlotSize = 0x88;
constexpr std::size_t kSlotEntriesOffset = 0x48;
constexpr std::size_t kSlotEntryCountOffset = 0x50;
constexpr std::size_t kSlotTypeOffset = 0x58;
constexpr std::uint32_t kMaxSlotEntries = 256;
constexpr std::size_t kEntrySize = 0xB0;
constexpr std::size_t kEntryItemOffset = 0x08;
constexpr std::size_t kEntryAmountOffset = 0x10;

struct InventoryBlock {
    UObject* inventory;
    std::array<std::byte, 16> reserve;
};
static_assert(offsetof(InventoryBlock, inventory) == 0);
static_assert(offsetof(InventoryBlock, reserve) == 8);

struct ItemsBlock {
    std::uintptr_t data;
    std::int32_t count;
    std::int32_t capacity;
    std::array<std::byte, 64 + 16> reserve;
};
static_assert(offsetof(ItemsBlock, data) == 0);
static_assert(offsetof(ItemsBlock, count) == 8);
static_assert(offsetof(ItemsBlock, capacity) == 12);
static_assert(offsetof(ItemsBlock, reserve) == 16);

bool is_unlootable(const LanternwickMod& mod, const UObject* item) {
    for (const UClass* cls : mod.unlootable_classes) {
        if (cls != nullptr && item->IsA(cls)) {
            return true;
        }
    }
    return false;
}

} // namespace

void LanternwickMod::dump_character_items(UObject* character) {
    if (!is_usable(character) || get_inventory_fn == nullptr || get_items_fn == nullptr) {
        return;
    }
    InventoryBlock inventory{};
    call_guarded(character, get_inventory_fn, inventory);
    if (!is_usable(inventory.inventory)) {
        return;
    }
    ItemsBlock items{};
    const bool ok = call_guarded(inventory.inventory, get_items_fn, items);
    // The returned array is ours whatever happens below, also after a fault part-way.
    const EngineArray<std::byte> owned(reinterpret_cast<std::byte*>(items.data), items.count);
    if (!ok || !is_plausible_object(items.data) || items.count < 1 || items.count > kMaxInventoryItems) {
        return;
    }
    for (std::int32_t i = 0; i < items.count; ++i) {
        const std::uintptr_t address = items.data + static_cast<std::uintptr_t>(i) * kInventoryElementSize;
        auto* item = reinterpret_cast<UObject*>(guarded_read_u64(address, L"rawread"));
        if (!is_usable(item)) {
            continue;
        }
        RC::Output::send(L"[LWK][DIAG]     item {} | cls {} | unlootable={} junkWeapon={}\n", item->GetName(),
                         class_name_or_unknown(item), static_cast<int>(is_unlootable(*this, item)),
                         static_cast<int>(is_junk_weapon(item)));
    }
}

void LanternwickMod::dump_container_items(UObject* module) {
    if (!is_usable(module)) {
        return;
    }
    const auto slots = read_field<std::uintptr_t>(module, kSlotArrayOffset);
    const auto slot_count = read_field<std::int32_t>(module, kSlotCountOffset);
    if (!is_plausible_object(slots) || slot_count < 1 || slot_count > kMaxSlots) {
        return;
    }
    for (std::int32_t s = 0; s < slot_count; ++s) {
        const std::uintptr_t slot = slots + static_cast<std::uintptr_t>(s) * kSlotSize;
        const std::uintptr_t entries = guarded_read_u64(slot + kSlotEntriesOffset, L"rawread");
        const auto entry_count =
            static_cast<std::uint32_t>(guarded_read_u32(slot + kSlotEntryCountOffset, L"rawread"));
        if (!is_plausible_object(entries) || entry_count < 1 || entry_count > kMaxSlotEntries) {
            continue;
        }
        const auto slot_type = static_cast<unsigned>(
            static_cast<std::uint8_t>(guarded_read_u32(slot + kSlotTypeOffset, L"rawread")));
        for (std::uint32_t e = 0; e < entry_count; ++e) {
            const std::uintptr_t entry = entries + e * kEntrySize;
            auto* item = reinterpret_cast<UObject*>(guarded_read_u64(entry + kEntryItemOffset, L"rawread"));
            const std::int32_t amount = guarded_read_u32(entry + kEntryAmountOffset, L"rawread");
            if (!is_plausible_object(item) || !is_live(item) || amount < 1) {
                continue;
            }
            RC::Output::send(L"[LWK][DIAG]     item {} x{} | slotType={} | cls {}\n", item->GetName(), amount,
                             slot_type, class_name_or_unknown(item));
        }
    }
}

} // namespace Lanternwick
