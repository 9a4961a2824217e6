// What a character carries that is worth taking, read through the game's inventory functions. Answers are
// cached briefly per character, and fresh queries share the pass's budget.
#include "classify/unlootable.h"
#include "game/layouts.h"
#include "host/guard.h"
#include "mod/lanternwick_mod.h"

#include <cstddef>

namespace Lanternwick {

std::int32_t LanternwickMod::count_character_loot(UObject* character) {
    if (!is_usable(character) || get_inventory_fn == nullptr || get_items_fn == nullptr) {
        return -1;
    }
    const auto cached = character_loot_cache.find(address_of(character));
    const bool has_entry =
        cached != character_loot_cache.end() && resolves_to(cached->second.object, character);
    if (has_entry &&
        ticks_since(tick_count, static_cast<std::uint32_t>(cached->second.stamp)) < kFreshTicks) {
        return cached->second.count;
    }
    if (query_budget >= kQueryBudget) {
        return has_entry ? cached->second.count : 0;
    }
    ++query_budget;

    InventoryBlock inventory_block{};
    call_guarded(character, get_inventory_fn, inventory_block);
    UObject* inventory = inventory_block.inventory;
    if (!is_usable(inventory)) {
        return -1;
    }

    ItemsBlock items_block{};
    const bool listed = call_guarded(inventory, get_items_fn, items_block);
    // Whatever array the game put in the block is ours to free, also when the call faulted after writing it.
    EngineArray<std::byte> items(reinterpret_cast<std::byte*>(items_block.data), items_block.count);
    if (!listed) {
        return -1;
    }
    const auto store = [&](std::int32_t count) {
        character_loot_cache[address_of(character)] =
            LootCountEntry{static_cast<std::int32_t>(tick_count), count, FWeakObjectPtr(character)};
        return count;
    };
    if (items_block.data == 0 || items_block.count <= 0) {
        return store(0);
    }
    // A count beyond the block's capacity is a corrupt array: nothing past the capacity is ever read.
    if (!is_plausible_object(items_block.data) || items_block.count > kMaxInventoryItems ||
        items_block.count > items_block.capacity) {
        return -1;
    }

    std::int32_t count = 0;
    const std::uintptr_t base = items_block.data;
    for (std::int32_t i = 0; i < items_block.count; ++i) {
        auto* item = reinterpret_cast<UObject*>(
            guarded_read_u64(base + static_cast<std::uintptr_t>(i) * sizeof(InventoryElementLayout) +
                                 offsetof(InventoryElementLayout, item),
                             L"rawread"));
        if (!is_usable(item)) {
            continue;
        }
        if (is_unlootable_item(unlootable_classes, item) || is_junk_weapon(item)) {
            continue;
        }
        if (!highlight_trophies && is_trophy_class(item->GetClassPrivate())) {
            continue;
        }
        ++count;
    }
    return store(count);
}

} // namespace Lanternwick
