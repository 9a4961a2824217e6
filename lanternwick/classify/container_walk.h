// The one walk of a container's contents in game memory, along the chain actor -> data-module owner ->
// container data module -> slots -> entries (game/layouts.h). The loot count and the report's item lines
// both go through it, so that they can never disagree on what a container holds. Lengths are capped, so
// that a corrupt count cannot make a pass walk a huge range.
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"
#include "game/layouts.h"
#include "host/guard.h"
#include "host/object_memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Lanternwick {

// The first usable instance of module_class among the actor's data modules (the actor is usable); null
// when there is none or the chain cannot be read.
RC::Unreal::UObject* find_container_module(const RC::Unreal::UObject* actor,
                                           RC::Unreal::UClass* module_class);

// One entry that holds something: a quantity above 0 and a plausible, live item.
struct StoredItem {
    RC::Unreal::UObject* item;
    std::int32_t quantity;
    std::uintptr_t slot; // the slot record it lies in
};

// The slot record's type byte.
std::uint8_t slot_type(std::uintptr_t slot);

// What a slot that cannot be read (its entry count unreadable or above the cap, its entry array
// implausible) means. The loot count must not call such contents empty, so they are unknown as a whole; the
// report lists what it can and leaves that slot out (its entry count must then also be at least 1).
enum class BadSlot { UnknownContents, Skipped };

// Calls visit(const StoredItem&) for each entry of the usable module that holds something, in order.
// False when the slot array cannot be read, or, with BadSlot::UnknownContents, any slot: the contents are
// then unknown, whatever was visited before.
template <typename Visit>
bool walk_container(const RC::Unreal::UObject* module, BadSlot bad_slot, Visit&& visit) {
    const auto slots = read_field<std::uintptr_t>(module, offsetof(ContainerModuleLayout, slots_data));
    const auto slot_count = read_field<std::int32_t>(module, offsetof(ContainerModuleLayout, slots_count));
    if (!is_plausible_object(slots) || slot_count < 1 || slot_count > kMaxSlots) {
        return false;
    }
    for (std::int32_t s = 0; s < slot_count; ++s) {
        const std::uintptr_t slot = slots + static_cast<std::uintptr_t>(s) * sizeof(ContainerSlotLayout);
        // A slot whose count cannot be read makes the contents unknown, not empty.
        const std::optional<std::int32_t> entry_count =
            try_guarded_read_u32(slot + offsetof(ContainerSlotLayout, entries_count), kRawReadLabel);
        if (entry_count && *entry_count == 0) {
            continue;
        }
        const std::uintptr_t entries =
            entry_count ? guarded_read_u64(slot + offsetof(ContainerSlotLayout, entries_data), kRawReadLabel)
                        : 0;
        if (!entry_count || *entry_count < 0 || *entry_count > kMaxEntries || !is_plausible_object(entries)) {
            if (bad_slot == BadSlot::Skipped) {
                continue;
            }
            return false;
        }
        for (std::int32_t e = 0; e < *entry_count; ++e) {
            const std::uintptr_t entry =
                entries + static_cast<std::uintptr_t>(e) * sizeof(ContainerEntryLayout);
            const std::int32_t quantity =
                guarded_read_u32(entry + offsetof(ContainerEntryLayout, quantity), kRawReadLabel);
            auto* item = reinterpret_cast<RC::Unreal::UObject*>(
                guarded_read_u64(entry + offsetof(ContainerEntryLayout, item), kRawReadLabel));
            if (quantity <= 0 || !is_plausible_object(item) || !is_live(item)) {
                continue;
            }
            visit(StoredItem{item, quantity, slot});
        }
    }
    return true;
}

} // namespace Lanternwick
