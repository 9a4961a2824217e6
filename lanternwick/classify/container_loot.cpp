// What a container actor holds that counts as loot, read from the game's memory by the container walk.
// Any unreadable link makes the whole count unknown.
#include "classify/classify.h"
#include "classify/container_walk.h"
#include "host/guard.h"

namespace Lanternwick {

using RC::Unreal::UClass;
using RC::Unreal::UObject;

LootCount count_container_items(const ClassifyContext& context, const HeldObject& actor, bool use_cache) {
    const Symbols& symbols = context.symbols;
    AnswerCaches& caches = context.caches;
    if (symbols.container_module_class == nullptr || actor.seen == nullptr) {
        return kUnknownContents;
    }
    // A fresh entry answers only for the very object it was taken for, whose handle it holds.
    if (use_cache) {
        if (const LootCount* cached =
                caches.container_loot_cache.fresh(address_of(actor.seen), actor, context.tick)) {
            return *cached;
        }
    }
    UObject* module = find_container_module(actor.object(), symbols.container_module_class);
    if (module == nullptr) {
        return kUnknownContents;
    }
    std::int32_t count = 0;
    const bool read = walk_container(module, BadSlot::UnknownContents, [&](const StoredItem& entry) {
        if (context.count_trophies || !is_trophy_class(caches, entry.item->GetClassPrivate())) {
            ++count;
        }
    });
    if (!read) {
        return kUnknownContents;
    }
    const LootCount contents = LootCount::of(count);
    if (use_cache) {
        caches.container_loot_cache.store(address_of(actor.seen), actor, context.tick, contents);
    }
    return contents;
}

LootCount count_container_items(const ClassifyContext& context, UObject* actor, bool use_cache) {
    return count_container_items(context, hold_if_usable(actor), use_cache);
}

} // namespace Lanternwick
