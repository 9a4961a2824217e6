// A set of game objects keyed by address, each with a weak handle. Membership holds only while the handle
// still names the object at that address: in the game a freed address soon holds a new object, which must
// not inherit the treatment of the one that was there before.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObject.hpp"
#include "host/object_handles.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace Lanternwick {

class ObjectSet {
public:
    using Entries = std::unordered_map<ObjectAddress, RC::Unreal::FWeakObjectPtr>;

    ObjectSet() = default;
    ObjectSet(std::initializer_list<const RC::Unreal::UObject*> objects) {
        for (const RC::Unreal::UObject* object : objects) {
            insert(object);
        }
    }

    void insert(const RC::Unreal::UObject* object) {
        entries_.insert_or_assign(address_of(object), RC::Unreal::FWeakObjectPtr(object));
    }
    void insert(ObjectAddress address, const RC::Unreal::FWeakObjectPtr& handle) {
        entries_.insert_or_assign(address, handle);
    }
    // The object is in the set, and is the very object that was put there.
    bool contains(const RC::Unreal::UObject* object) const {
        const auto found = entries_.find(address_of(object));
        return found != entries_.end() && resolves_to(found->second, object);
    }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    // The same addresses, each naming the same object.
    bool operator==(const ObjectSet& other) const {
        return entries_.size() == other.entries_.size() &&
               std::ranges::all_of(entries_, [&](const auto& entry) {
                   const auto found = other.entries_.find(entry.first);
                   return found != other.entries_.end() && same_handle(entry.second, found->second);
               });
    }

private:
    Entries entries_;
};

} // namespace Lanternwick
