// A table of values keyed by object address, laid out flat: one array of slots probed linearly from the
// key's hash. The pass looks up and inserts a few times per object on every pass; node-based hash maps
// spent most of that time allocating, freeing and chasing nodes. A table that is cleared keeps its slots,
// so a table refilled every pass allocates nothing once it has grown to the crowd's size.
#pragma once

#include "host/object_handles.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Lanternwick {

template <typename Value>
class AddressTable {
public:
    struct Slot {
        ObjectAddress key = kFree;
        Value value{};
    };

    // Walks the occupied slots, in slot order.
    template <typename SlotType>
    class Cursor {
    public:
        Cursor(SlotType* at, SlotType* end) : at_(at), end_(end) { skip_free(); }
        SlotType& operator*() const { return *at_; }
        SlotType* operator->() const { return at_; }
        Cursor& operator++() {
            ++at_;
            skip_free();
            return *this;
        }
        bool operator==(const Cursor& other) const { return at_ == other.at_; }

    private:
        void skip_free() {
            while (at_ != end_ && at_->key == kFree) {
                ++at_;
            }
        }
        SlotType* at_;
        SlotType* end_;
    };

    AddressTable() = default;
    // A table with a seed of its own (see home): its owner gives one to a table it fills in another table's
    // slot order.
    explicit AddressTable(std::uint64_t seed) : seed_(mixed_seed(seed)) {}
    AddressTable(std::initializer_list<std::pair<ObjectAddress, Value>> entries) {
        for (const auto& [key, value] : entries) {
            insert_or_assign(key, value);
        }
    }

    Value* find(ObjectAddress key) {
        const std::size_t i = slot_of(key);
        return i == kNone ? nullptr : &slots_[i].value;
    }
    const Value* find(ObjectAddress key) const { return const_cast<AddressTable*>(this)->find(key); }
    bool contains(ObjectAddress key) const { return find(key) != nullptr; }

    // The value under key, inserted as `value` when the key is new; whether it was inserted.
    std::pair<Value*, bool> try_emplace(ObjectAddress key, const Value& value) {
        if (Value* found = find(key)) {
            return {found, false};
        }
        grow_for(size_ + 1);
        std::size_t i = home(key);
        while (slots_[i].key != kFree) {
            i = next(i);
        }
        slots_[i] = Slot{key, value};
        ++size_;
        return {&slots_[i].value, true};
    }
    Value& insert_or_assign(ObjectAddress key, const Value& value) {
        auto [slot, inserted] = try_emplace(key, value);
        if (!inserted) {
            *slot = value;
        }
        return *slot;
    }
    Value& operator[](ObjectAddress key) { return *try_emplace(key, Value{}).first; }

    void erase(ObjectAddress key) {
        if (const std::size_t i = slot_of(key); i != kNone) {
            erase_slot(i);
        }
    }
    // Erases every entry the predicate (key, value) picks.
    template <typename Predicate>
    void erase_if(Predicate&& erase) {
        for (std::size_t i = 0; i < slots_.size();) {
            if (slots_[i].key != kFree && erase(slots_[i].key, slots_[i].value)) {
                erase_slot(i); // a later entry may move into slot i: look at it again
            } else {
                ++i;
            }
        }
    }
    // Empties the table and keeps its slots for the next fill. Only the keys are freed: a value may cost a
    // call into the host to make afresh (an empty weak handle does), and a freed slot's value is written
    // over when the slot is taken again.
    void clear() {
        if (size_ != 0) {
            for (Slot& slot : slots_) {
                slot.key = kFree;
            }
            size_ = 0;
        }
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    Cursor<Slot> begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
    Cursor<Slot> end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
    Cursor<const Slot> begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    Cursor<const Slot> end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

private:
    // No object lives at the last address, nor at the one below it that an ownership key could name.
    static constexpr ObjectAddress kFree = ~ObjectAddress{0};
    static constexpr std::size_t kMinSlots = 16;
    static constexpr std::size_t kNone = ~std::size_t{0};

    // The key mixed with the table's seed by the finaliser of MurmurHash3, whose every output bit depends on
    // every input bit: aligned addresses in a regular stride spread over all slots, and tables with different
    // seeds have unrelated slot orders, so that filling one table in another's order (the record, say, as
    // the calls go out in the order of the decided outlines) cannot crowd its probe runs. The seed is the
    // table's own, given when it is made, never drawn from the process: tables made alike iterate alike, so
    // that a seeded run replays exactly however many tables the process made before.
    static constexpr std::uint64_t mixed_seed(std::uint64_t seed) {
        return (seed + 1) * 0x9E3779B97F4A7C15ull;
    }
    std::size_t home(ObjectAddress key) const {
        std::uint64_t h = static_cast<std::uint64_t>(key) + seed_;
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
        h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
        return static_cast<std::size_t>((h ^ (h >> 33)) >> shift_);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

    // The slot that holds key, or kNone.
    std::size_t slot_of(ObjectAddress key) const {
        if (size_ == 0) {
            return kNone;
        }
        for (std::size_t i = home(key);; i = next(i)) {
            if (slots_[i].key == key) {
                return i;
            }
            if (slots_[i].key == kFree) {
                return kNone;
            }
        }
    }

    // At most half the slots in use, so that probes stay short.
    void grow_for(std::size_t wanted) {
        if (wanted * 2 <= slots_.size()) {
            return;
        }
        std::size_t count = slots_.empty() ? kMinSlots : slots_.size() * 2;
        while (wanted * 2 > count) {
            count *= 2;
        }
        std::vector<Slot> old(count);
        old.swap(slots_);
        shift_ = 64;
        for (std::size_t n = count; n > 1; n /= 2) {
            --shift_;
        }
        for (const Slot& slot : old) {
            if (slot.key != kFree) {
                std::size_t i = home(slot.key);
                while (slots_[i].key != kFree) {
                    i = next(i);
                }
                slots_[i] = slot;
            }
        }
    }

    // Frees slot i and moves back the entries after it whose probe passed through it, so that no probe
    // stops early at the hole.
    void erase_slot(std::size_t hole) {
        for (std::size_t i = next(hole);; i = next(i)) {
            if (slots_[i].key == kFree) {
                break;
            }
            const std::size_t wanted = home(slots_[i].key);
            // The entry may fill the hole when its home is not within (hole, i] going round the table.
            const bool home_after_hole =
                hole < i ? (wanted > hole && wanted <= i) : (wanted > hole || wanted <= i);
            if (!home_after_hole) {
                slots_[hole] = std::move(slots_[i]);
                hole = i;
            }
        }
        slots_[hole].key = kFree;
        --size_;
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
    std::uint64_t seed_ = mixed_seed(0);
};

} // namespace Lanternwick
