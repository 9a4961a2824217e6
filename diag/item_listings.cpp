/*
 * Writes one log line for each usable item a character carries or a container module holds. The
 * character listing calls two game functions in turn, the inventory first and then its items, and
 * reads the returned array itself; the container listing leaves the reading to walk_container and
 * only formats what it is handed. Both return without a line when their starting object is
 * unusable.
 */
#include "diag/item_listings.h"

#include "DynamicOutput/Output.hpp"
#include "classify/classify.h"
#include "classify/container_walk.h"
#include "classify/unlootable.h"
#include "diag/class_name.h"
#include "game/layouts.h"
#include "host/engine_array.h"
#include "host/guard.h"
#include "host/object_memory.h"

#include <cstddef>

namespace Lanternwick {

using RC::Unreal::UObject;

// Nothing is filtered by loot rules here: unlootable items and junk weapons are printed with their
// verdicts as 0 or 1, which shows why an item was or was not counted.
void dump_character_items(const Symbols& symbols, AnswerCaches& caches, UObject* character) {
    if (!is_usable(character) || symbols.get_inventory_fn == nullptr || symbols.get_items_fn == nullptr) {
        return;
    }
    InventoryBlock inventory{};
    // The call's result is not needed: the block starts zeroed, so a call that writes nothing
    // leaves a null inventory for the next test to catch.
    call_guarded(character, symbols.get_inventory_fn, inventory);
    if (!is_usable(inventory.inventory)) {
        return;
    }
    ItemsBlock items{};
    const bool ok = call_guarded(inventory.inventory, symbols.get_items_fn, items);
    // The returned array is ours whatever happens below, also after a fault part-way.
    const EngineArray<std::byte> owned(reinterpret_cast<std::byte*>(items.data), items.count);
    // A count of 12 with a capacity of 8, for example, is rejected whole instead of listing the
    // first 8.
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
                         static_cast<int>(is_unlootable_item(symbols.unlootable_classes, item)),
                         static_cast<int>(is_junk_weapon(symbols, caches, item)));
    }
}

// Expects the container module itself, not the actor that owns it.
void dump_container_items(UObject* module) {
    if (!is_usable(module)) {
        return;
    }
    // A slot that cannot be read is left out; the other slots are still listed.
    walk_container(module, BadSlot::Skipped, [&](const StoredItem& entry) {
        RC::Output::send(L"[LWK][DIAG]     item {} x{} | slotType={} | cls {}\n", entry.item->GetName(),
                         entry.quantity, static_cast<unsigned>(slot_type(entry.slot)),
                         class_name_or_unknown(entry.item));
    });
}

} // namespace Lanternwick
