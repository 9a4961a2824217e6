// The one walk of a character's inventory through the game's functions: GetInventory, then GetItems, whose
// returned array is freed here whatever happens. The loot count and the report's item lines both go through
// it, so that they can never disagree on what a character carries. The item count is capped and nothing past
// the array's capacity is read, so that a corrupt array cannot make a pass walk a huge range.
#pragma once

#include "Unreal/UObject.hpp"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/symbols.h"
#include "host/engine_array.h"
#include "host/guard.h"
#include "host/object_memory.h"

#include <cstddef>
#include <cstdint>

namespace Lanternwick {

// Calls visit(UObject* item) for each usable item the character carries, in order. False when the
// inventory cannot be read (no inventory, a call that did not run, a corrupt array): the contents are then
// unknown. An empty array is read, with nothing visited.
template <typename Visit>
bool walk_inventory(const Symbols& symbols, RC::Unreal::UObject* character, Visit&& visit) {
    if (!is_usable(character) || symbols.get(GameFunctions::kGetInventory).missing() ||
        symbols.get(GameFunctions::kGetItems).missing()) {
        return false;
    }
    InventoryBlock inventory{};
    call_guarded(character, symbols.get(GameFunctions::kGetInventory), inventory);
    if (!is_usable(inventory.inventory)) {
        return false;
    }
    ItemsBlock items{};
    const bool listed = call_guarded(inventory.inventory, symbols.get(GameFunctions::kGetItems), items);
    // Whatever array the game put in the block is ours to free, also when the call faulted after writing it.
    const EngineArray<std::byte> owned(reinterpret_cast<std::byte*>(items.data), items.count);
    if (!listed) {
        return false;
    }
    if (items.data == 0 || items.count <= 0) {
        return true;
    }
    if (!is_plausible_object(items.data) || items.count > kMaxInventoryItems ||
        items.count > items.capacity) {
        return false;
    }
    for (std::int32_t i = 0; i < items.count; ++i) {
        const std::uintptr_t element =
            items.data + static_cast<std::uintptr_t>(i) * sizeof(InventoryElementLayout);
        auto* item = reinterpret_cast<RC::Unreal::UObject*>(
            guarded_read_u64(element + offsetof(InventoryElementLayout, item), kRawReadLabel));
        if (is_usable(item)) {
            visit(item);
        }
    }
    return true;
}

} // namespace Lanternwick
