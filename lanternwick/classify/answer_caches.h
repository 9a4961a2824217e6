// Everything the mod remembers of the game's answers: per class for the life of the mod object, per object
// briefly (classify/answer_cache.h), and the objects whose ownership query faulted.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UClass.hpp"
#include "classify/answer_cache.h"
#include "classify/class_traits.h"
#include "classify/contents.h"
#include "game/offset_checks.h"
#include "host/address_table.h"

namespace Lanternwick {

struct AnswerCaches {
    // Forgets every per-object answer: the objects they were about may all be gone (the player was lost).
    void forget_objects() {
        dead_cache.clear();
        ownership_cache.clear();
        character_loot_cache.clear();
        container_loot_cache.clear();
    }
    // The ageing, at each tick the tick driver gives it: at every kAgeingPeriod-th the per-object answers
    // older than kMaxCacheAge are erased.
    void age(TickStamp now) {
        if (now % kAgeingPeriod == 0) {
            prune(now);
        }
    }
    // Erases the per-object answers older than kMaxCacheAge.
    void prune(TickStamp now) {
        dead_cache.prune(now, kMaxCacheAge);
        ownership_cache.prune(now, kMaxCacheAge);
        character_loot_cache.prune(now, kMaxCacheAge);
        container_loot_cache.prune(now, kMaxCacheAge);
    }

    // Keyed by the class's address.
    AddressTable<ClassTraits> class_traits_cache;
    AddressTable<bool> junk_weapon_cache;
    AddressTable<bool> trophy_class_cache;
    // Whether the outline target's offset (by actor class) and the ownership identity's (by the player's
    // class) hold what they must (game/offset_checks.h).
    OffsetVerdicts target_offsets;
    OffsetVerdicts identity_offsets;
    AnswerCache<bool> dead_cache; // dead, or defeated while HighlightDefeated is on
    // Keyed by ownership_key: the object's address and the relation asked, since the two relations are
    // separate questions with separate answers and faults.
    AnswerCache<bool> ownership_cache; // forbidden
    AddressTable<RC::Unreal::FWeakObjectPtr> ownership_blacklist;
    AnswerCache<LootCount> character_loot_cache;
    AnswerCache<LootCount> container_loot_cache;
};

} // namespace Lanternwick
