// The game's answer to whether an object is forbidden to the player. An object whose query ever faulted
// is not asked about again; answers are reused briefly because every pass asks about everything in range.
#include "DynamicOutput/Output.hpp"
#include "classify/classify.h"
#include "game/functions.h"
#include "game/layouts.h"
#include "host/guard.h"
#include "host/object_memory.h"

#include <cstddef>

namespace Lanternwick {

using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;

UObject* ownership_identity(const Symbols& symbols, AnswerCaches& caches, const FWeakObjectPtr& player) {
    UObject* owner = player.Get();
    if (!is_usable(owner)) {
        return nullptr;
    }
    constexpr std::size_t kOffset = offsetof(CharacterLayout, ownership_identity);
    UObject* identity = read_pointer<UObject>(owner, kOffset);
    if (!is_usable(identity) || !offset_holds(caches.identity_offsets, owner->GetClassPrivate(), kOffset,
                                              identity, symbols.identity_class, L"the ownership identity")) {
        return nullptr;
    }
    return identity;
}

bool query_ownership(const ClassifyContext& context, UObject* object, bool is_item) {
    AnswerCaches& caches = context.caches;
    const ObjectAddress key = ownership_key(object, is_item);
    if (const FWeakObjectPtr* listed = caches.ownership_blacklist.find(key)) {
        if (resolves_to(*listed, object)) {
            return false;
        }
        // The faulting object is gone; whatever lives at its address now is asked normally.
        caches.ownership_blacklist.erase(key);
    }
    if (is_item &&
        guarded_read_u64(address_of(object) + offsetof(InteractiveActorLayout, world_item_definition),
                         L"readiness") == 0) {
        return false;
    }

    UObject* subsystem = context.ownership_subsystem.Get();
    UObject* identity = context.player_identity;
    const TypedFunction<OwnershipBlock> function =
        context.symbols.get(is_item ? GameFunctions::kOwnItem : GameFunctions::kOwnObject);
    if (!is_plausible_object(subsystem) || !is_live(subsystem) || !is_usable(identity) ||
        function.missing() || !is_usable(object)) {
        return false;
    }

    OwnershipBlock block{};
    block.identity = identity;
    block.object = object;
    switch (guarded_call(subsystem, function, block)) {
    case GuardedCall::Ran:
        return (block.relation & kForbiddenRelationBits) != 0;
    case GuardedCall::Faulted:
        caches.ownership_blacklist[key] = FWeakObjectPtr(object);
        RC::Output::send(L"[LWK] ownership query faulted on obj=0x{:012X} — blacklisted\n",
                         address_of(object));
        return false;
    case GuardedCall::Refused:
        // Nothing was asked, and nothing about this object went wrong: no blacklist, and the guard has
        // named the function already.
        return false;
    }
    return false;
}

bool query_ownership_cached(const ClassifyContext& context, const HeldObject& object, bool is_item) {
    if (object.seen == nullptr) {
        return false;
    }
    const ObjectAddress key = ownership_key(object.seen, is_item);
    if (const bool* cached = context.caches.ownership_cache.fresh(key, object, context.tick)) {
        return *cached;
    }
    const bool forbidden = query_ownership(context, object.object(), is_item);
    context.caches.ownership_cache.store(key, object, context.tick, forbidden);
    return forbidden;
}

bool query_ownership_cached(const ClassifyContext& context, UObject* object, bool is_item) {
    return query_ownership_cached(context, hold_if_usable(object), is_item);
}

} // namespace Lanternwick
