// What a character carries that is worth taking, read through the game's inventory functions. Answers are
// cached briefly per character, and fresh queries share the pass's budget.
#include "classify/classify.h"
#include "classify/unlootable.h"
#include "game/layouts.h"
#include "host/engine_array.h"
#include "host/guard.h"

#include <cstddef>

namespace Lanternwick {

using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

// The game's answer now; kept in the cache when it is known.
LootCount ask_character_loot(const ClassifyContext& context, UObject* character) {
    const Symbols& symbols = context.symbols;
    AnswerCaches& caches = context.caches;
    InventoryBlock inventory_block{};
    call_guarded(character, symbols.get_inventory_fn, inventory_block);
    UObject* inventory = inventory_block.inventory;
    if (!is_usable(inventory)) {
        return kUnknownContents;
    }

    ItemsBlock items_block{};
    const bool listed = call_guarded(inventory, symbols.get_items_fn, items_block);
    // Whatever array the game put in the block is ours to free, also when the call faulted after writing it.
    EngineArray<std::byte> items(reinterpret_cast<std::byte*>(items_block.data), items_block.count);
    if (!listed) {
        return kUnknownContents;
    }
    const auto store = [&](std::int32_t count) {
        const LootCount contents = LootCount::of(count);
        caches.character_loot_cache.store(address_of(character), character, context.tick, contents);
        return contents;
    };
    if (items_block.data == 0 || items_block.count <= 0) {
        return store(0);
    }
    // A count beyond the block's capacity is a corrupt array: nothing past the capacity is ever read.
    if (!is_plausible_object(items_block.data) || items_block.count > kMaxInventoryItems ||
        items_block.count > items_block.capacity) {
        return kUnknownContents;
    }

    std::int32_t count = 0;
    const std::uintptr_t base = items_block.data;
    for (std::int32_t i = 0; i < items_block.count; ++i) {
        const std::uintptr_t element = base + static_cast<std::uintptr_t>(i) * sizeof(InventoryElementLayout);
        auto* item = reinterpret_cast<UObject*>(
            guarded_read_u64(element + offsetof(InventoryElementLayout, item), L"rawread"));
        if (!is_usable(item)) {
            continue;
        }
        if (is_unlootable_item(symbols.unlootable_classes, item) || is_junk_weapon(symbols, caches, item)) {
            continue;
        }
        if (!context.count_trophies && is_trophy_class(caches, item->GetClassPrivate())) {
            continue;
        }
        ++count;
    }
    return store(count);
}

} // namespace

LootCount count_character_loot(const ClassifyContext& context, UObject* character,
                               std::int32_t& queries_spent) {
    const Symbols& symbols = context.symbols;
    if (!is_usable(character) || symbols.get_inventory_fn == nullptr || symbols.get_items_fn == nullptr) {
        return kUnknownContents;
    }
    return context.caches.character_loot_cache
        .answer_within_budget(address_of(character), character, context.tick, queries_spent,
                              [&] { return ask_character_loot(context, character); })
        .value_or(kNotAsked);
}

} // namespace Lanternwick
