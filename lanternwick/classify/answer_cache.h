// Answers the mod got from the game, kept briefly per object and keyed by its address. An entry carries
// the tick it was taken at and a weak handle to its object: it answers only for that very object (a new
// object at a freed address asks afresh), and only while it is young.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObject.hpp"
#include "game/timings.h"
#include "host/address_table.h"
#include "host/object_handles.h"

#include <cstdint>
#include <optional>

namespace Lanternwick {

// Key of the ownership answers: the object's address, whose low bits are free (objects are 8-byte
// aligned), with the relation asked in bit 0.
inline ObjectAddress ownership_key(const void* object, bool is_item) {
    return address_of(object) | static_cast<ObjectAddress>(is_item);
}

// Answers are stamped with the tick they were taken at; how long one stays fresh, and when it is erased,
// are the mod's timings (game/timings.h).

// Uncached character queries (dead or defeated tests and loot counts together) allowed in one pass.
inline constexpr std::int32_t kQueryBudget = 32;

template <typename Answer>
class AnswerCache {
public:
    struct Entry {
        TickStamp stamp = 0;
        Answer answer{};
        RC::Unreal::FWeakObjectPtr object;
    };

    // The entry for this very object, of any age; null when there is none.
    const Entry* find(ObjectAddress key, const RC::Unreal::UObject* object) const {
        const Entry* found = entries_.find(key);
        return found != nullptr && resolves_to(found->object, object) ? found : nullptr;
    }
    // The same for an object held with its handle, which the entry's handle must match: no lookup in the
    // game's object array.
    const Entry* find(ObjectAddress key, const HeldObject& object) const {
        const Entry* found = entries_.find(key);
        return found != nullptr && same_handle(found->object, object.handle) ? found : nullptr;
    }
    // The answer for this very object while it is fresh at `now`; null otherwise.
    template <typename Object>
    const Answer* fresh(ObjectAddress key, const Object& object, TickStamp now) const {
        const Entry* entry = find(key, object);
        return entry != nullptr && ticks_since(now, entry->stamp) < kFreshTicks ? &entry->answer : nullptr;
    }
    // The policy of the questions that draw on a pass's budget of fresh queries: a fresh answer; else,
    // while the budget lasts, the game's answer now (`ask`, which keeps it when it is worth keeping); else
    // an answer of any age, which beats none; else none, and the object waits for a pass with budget left.
    template <typename Object, typename Ask>
    std::optional<Answer> answer_within_budget(ObjectAddress key, const Object& object, TickStamp now,
                                               std::int32_t& queries_spent, Ask&& ask) const {
        const Entry* entry = find(key, object);
        if (entry != nullptr && ticks_since(now, entry->stamp) < kFreshTicks) {
            return entry->answer;
        }
        if (queries_spent < kQueryBudget) {
            ++queries_spent;
            return ask();
        }
        if (entry != nullptr) {
            return entry->answer;
        }
        return std::nullopt;
    }
    void store(ObjectAddress key, const RC::Unreal::UObject* object, TickStamp now, const Answer& answer) {
        entries_.insert_or_assign(key, Entry{now, answer, RC::Unreal::FWeakObjectPtr(object)});
    }
    void store(ObjectAddress key, const HeldObject& object, TickStamp now, const Answer& answer) {
        entries_.insert_or_assign(key, Entry{now, answer, object.handle});
    }
    // Erases every entry more than max_age ticks old at `now`; one exactly max_age old stays, and so does
    // one stamped after now.
    void prune(TickStamp now, std::int32_t max_age) {
        entries_.erase_if(
            [&](ObjectAddress, const Entry& entry) { return ticks_since(now, entry.stamp) > max_age; });
    }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t count(ObjectAddress key) const { return entries_.contains(key) ? 1 : 0; }

private:
    AddressTable<Entry> entries_;
};

} // namespace Lanternwick
