// What a character carries that is worth taking, read through the game's inventory functions. Answers are
// cached briefly per character, and fresh queries share the pass's budget.
#include "classify/classify.h"
#include "classify/inventory_walk.h"
#include "classify/unlootable.h"
#include "game/functions.h"

namespace Lanternwick {

using RC::Unreal::UObject;

namespace {

// The game's answer now; kept in the cache when it is known.
LootCount ask_character_loot(const ClassifyContext& context, UObject* character) {
    const Symbols& symbols = context.symbols;
    AnswerCaches& caches = context.caches;
    std::int32_t count = 0;
    const bool read = walk_inventory(symbols, character, [&](UObject* item) {
        if (is_unlootable_item(symbols.unlootable_classes, item) || is_junk_weapon(symbols, caches, item)) {
            return;
        }
        if (!context.count_trophies && is_trophy_class(caches, item->GetClassPrivate())) {
            return;
        }
        ++count;
    });
    if (!read) {
        return kUnknownContents;
    }
    const LootCount contents = LootCount::of(count);
    caches.character_loot_cache.store(address_of(character), character, context.tick, contents);
    return contents;
}

} // namespace

LootCount count_character_loot(const ClassifyContext& context, UObject* character,
                               std::int32_t& queries_spent) {
    const Symbols& symbols = context.symbols;
    if (!is_usable(character) || symbols.get(GameFunctions::kGetInventory).missing() ||
        symbols.get(GameFunctions::kGetItems).missing()) {
        return kUnknownContents;
    }
    return context.caches.character_loot_cache
        .answer_within_budget(address_of(character), character, context.tick, queries_spent,
                              [&] { return ask_character_loot(context, character); })
        .value_or(kNotAsked);
}

} // namespace Lanternwick
