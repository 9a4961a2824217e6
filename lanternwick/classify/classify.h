// The questions the mod asks about an object or a class: its traits, what it holds that counts as loot,
// whether its weapon is junk or its class a trophy, and whether it is forbidden to the player. Each is a
// function over the state it needs; the answers are kept in the answer caches.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"
#include "classify/answer_cache.h"
#include "classify/answer_caches.h"
#include "classify/class_traits.h"
#include "classify/contents.h"
#include "game/symbols.h"

#include <cstdint>

namespace Lanternwick {

// What the questions read beyond their arguments: the symbols, the caches and the tick that stamps their
// answers, whether trophies count as loot, the handle of the ownership subsystem and the player's identity,
// which the ownership question names (read once, when the context is gathered; null when unreadable).
struct ClassifyContext {
    const Symbols& symbols;
    AnswerCaches& caches;
    TickStamp tick;
    bool count_trophies;
    const RC::Unreal::FWeakObjectPtr& ownership_subsystem;
    RC::Unreal::UObject* player_identity;
};

// The identity the game's ownership functions know the player by; null without a usable player or identity,
// or when the player's class does not hold one of the class the ownership functions name.
RC::Unreal::UObject* ownership_identity(const Symbols& symbols, AnswerCaches& caches,
                                        const RC::Unreal::FWeakObjectPtr& player);

// Worked out once per class and kept for the life of the caches; the reference holds until the next class
// is examined.
const ClassTraits& class_traits(const Symbols& symbols, AnswerCaches& caches, RC::Unreal::UClass* cls);
// A weapon of a type the player cannot use; kept per class.
bool is_junk_weapon(const Symbols& symbols, AnswerCaches& caches, RC::Unreal::UObject* item);
// A class whose name marks a trophy; kept per class.
bool is_trophy_class(AnswerCaches& caches, RC::Unreal::UClass* cls);

// What the character carries that is worth taking. Draws on queries_spent (the pass's budget, or the
// report's own) for a fresh game query.
LootCount count_character_loot(const ClassifyContext& context, RC::Unreal::UObject* character,
                               std::int32_t& queries_spent);
// What the container actor holds that counts as loot; use_cache reads and keeps the brief per-object answer.
// Unknown for an actor that is not usable (held with a null address, or failing is_usable).
LootCount count_container_items(const ClassifyContext& context, const HeldObject& actor, bool use_cache);
LootCount count_container_items(const ClassifyContext& context, RC::Unreal::UObject* actor, bool use_cache);

// Whether the game calls the object (an item, or any other interactive object) forbidden to the player.
bool query_ownership(const ClassifyContext& context, RC::Unreal::UObject* object, bool is_item);
// The same, answered from the cache while its answer is fresh; false for an object that is not usable.
bool query_ownership_cached(const ClassifyContext& context, const HeldObject& object, bool is_item);
bool query_ownership_cached(const ClassifyContext& context, RC::Unreal::UObject* object, bool is_item);

} // namespace Lanternwick
