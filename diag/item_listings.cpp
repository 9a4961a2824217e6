// The report's item lines: what a dead or defeated character carries and what a container module holds.
#include "DynamicOutput/Output.hpp"
#include "classify/unlootable.h"
#include "diag/class_name.h"
#include "game/layouts.h"
#include "host/guard.h"
#include "host/object_memory.h"
#include "mod/lanternwick_mod.h"

#include <cstddef>

namespace Lanternwick {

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
    if (!ok || !is_plausible_object(items.data) || items.count < 1 || items.count > kMaxInventoryItems ||
        items.count > items.capacity) {
        return;
    }
    for (std::int32_t i = 0; i < items.count; ++i) {
        const std::uintptr_t address = items.data +
                                       static_cast<std::uintptr_t>(i) * sizeof(InventoryElementLayout) +
                                       offsetof(InventoryElementLayout, item);
        auto* item = reinterpret_cast<UObject*>(guarded_read_u64(address, L"rawread"));
        if (!is_usable(item)) {
            continue;
        }
        RC::Output::send(L"[LWK][DIAG]     item {} | cls {} | unlootable={} junkWeapon={}\n", item->GetName(),
                         class_name_or_unknown(item),
                         static_cast<int>(is_unlootable_item(unlootable_classes, item)),
                         static_cast<int>(is_junk_weapon(item)));
    }
}

void LanternwickMod::dump_container_items(UObject* module) {
    if (!is_usable(module)) {
        return;
    }
    const auto slots = read_field<std::uintptr_t>(module, offsetof(ContainerModuleLayout, slots_data));
    const auto slot_count = read_field<std::int32_t>(module, offsetof(ContainerModuleLayout, slots_count));
    if (!is_plausible_object(slots) || slot_count < 1 || slot_count > kMaxSlots) {
        return;
    }
    for (std::int32_t s = 0; s < slot_count; ++s) {
        const std::uintptr_t slot = slots + static_cast<std::uintptr_t>(s) * sizeof(ContainerSlotLayout);
        const std::uintptr_t entries =
            guarded_read_u64(slot + offsetof(ContainerSlotLayout, entries_data), L"rawread");
        const auto entry_count = static_cast<std::uint32_t>(
            guarded_read_u32(slot + offsetof(ContainerSlotLayout, entries_count), L"rawread"));
        if (!is_plausible_object(entries) || entry_count < 1 ||
            entry_count > static_cast<std::uint32_t>(kMaxEntries)) {
            continue;
        }
        const auto slot_type = static_cast<unsigned>(static_cast<std::uint8_t>(
            guarded_read_u32(slot + offsetof(ContainerSlotLayout, type), L"rawread")));
        for (std::uint32_t e = 0; e < entry_count; ++e) {
            const std::uintptr_t entry = entries + e * sizeof(ContainerEntryLayout);
            auto* item = reinterpret_cast<UObject*>(
                guarded_read_u64(entry + offsetof(ContainerEntryLayout, item), L"rawread"));
            const std::int32_t amount =
                guarded_read_u32(entry + offsetof(ContainerEntryLayout, quantity), L"rawread");
            if (!is_plausible_object(item) || !is_live(item) || amount < 1) {
                continue;
            }
            RC::Output::send(L"[LWK][DIAG]     item {} x{} | slotType={} | cls {}\n", item->GetName(), amount,
                             slot_type, class_name_or_unknown(item));
        }
    }
}

} // namespace Lanternwick
