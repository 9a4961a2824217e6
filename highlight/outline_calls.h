// How the pass and the take-down of every outline send their AddOutline and QueueRemoveOutline calls when
// the game faults: a few faults of one function and that round calls it no more (a call held back is owed,
// and the record keeps what the game held before it), and records whose last call faulted go last.
#pragma once

#include "highlight/outline_record.h"
#include "host/object_handles.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Lanternwick {

// Faults of one outline function that one pass (or one take-down of every outline) accepts. A game
// update that breaks the function would otherwise cost a caught fault per record on every pass, a stutter
// each time; the next pass tries again, and once the function works every owed call goes out at once.
inline constexpr int kOutlineFaultsPerRound = 3;

class OutlineFaultBudget {
public:
    bool spent() const { return faults_ >= kOutlineFaultsPerRound; }
    OutlineCallResult counted(OutlineCallResult result) {
        if (result == OutlineCallResult::Faulted) {
            ++faults_;
        }
        return result;
    }

private:
    int faults_ = 0;
};

using OutlineRecords = std::unordered_map<ObjectAddress, OutlineRecord>;

// The record after a call that faulted: the game may or may not have done it.
inline OutlineRecord unconfirmed(const OutlineRecord& record) {
    return OutlineRecord{record.target, record.stencil, false};
}

// The keys in the order their calls go out: keys whose record in `last` saw its last call fault come after
// the others, so that a few objects that fault on their own cannot hold the rest back from pass to pass.
template <typename Map>
std::vector<ObjectAddress> send_order(const Map& keys, const OutlineRecords& last) {
    std::vector<ObjectAddress> order;
    order.reserve(keys.size());
    for (const auto& entry : keys) {
        order.push_back(entry.first);
    }
    std::stable_partition(order.begin(), order.end(), [&](ObjectAddress key) {
        const auto found = last.find(key);
        return found == last.end() || found->second.confirmed;
    });
    return order;
}

} // namespace Lanternwick
