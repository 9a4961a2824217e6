// A set of game objects keyed by address, each with a weak handle. Membership holds only while the handle
// still names the object at that address: in the game a freed address soon holds a new object, which must
// not inherit the treatment of the one that was there before.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObject.hpp"
#include "host/address_table.h"
#include "host/object_handles.h"

#include <initializer_list>

namespace Lanternwick {

class ObjectSet {
public:
    using Entries = AddressTable<RC::Unreal::FWeakObjectPtr>;

    ObjectSet() = default;
    // A set with a table seed of its own (host/address_table.h).
    explicit ObjectSet(std::uint64_t seed) : entries_(seed) {}
    ObjectSet(std::initializer_list<const RC::Unreal::UObject*> objects) {
        for (const RC::Unreal::UObject* object : objects) {
            insert(object);
        }
    }

    void insert(const RC::Unreal::UObject* object) {
        entries_.insert_or_assign(address_of(object), RC::Unreal::FWeakObjectPtr(object));
    }
    // An object held with its handle: no second handle made in the game's object array.
    void insert(const HeldObject& object) {
        entries_.insert_or_assign(address_of(object.seen), object.handle);
    }
    // The object is in the set, and is the very object that was put there.
    bool contains(const RC::Unreal::UObject* object) const {
        const RC::Unreal::FWeakObjectPtr* found = entries_.find(address_of(object));
        return found != nullptr && resolves_to(*found, object);
    }
    // The same, for an object held with its handle: no lookup of the handle in the game's object array.
    bool contains(const HeldObject& object) const {
        const RC::Unreal::FWeakObjectPtr* found = entries_.find(address_of(object.seen));
        return found != nullptr && same_handle(*found, object.handle);
    }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Empties the set and keeps its room for the next fill.
    void clear() { entries_.clear(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // The same addresses, each naming the same object.
    bool operator==(const ObjectSet& other) const {
        if (entries_.size() != other.entries_.size()) {
            return false;
        }
        for (const auto& [address, handle] : entries_) {
            const RC::Unreal::FWeakObjectPtr* found = other.entries_.find(address);
            if (found == nullptr || !same_handle(handle, *found)) {
                return false;
            }
        }
        return true;
    }

private:
    Entries entries_;
};

} // namespace Lanternwick
