// How the pass and the take-down of every outline send their AddOutline and QueueRemoveOutline calls when
// the game faults: a few faults of one function and that round calls it no more (a call held back is owed,
// and the record keeps what the game held before it), and records whose last call faulted go last.
#pragma once

#include "highlight/outline_record.h"
#include "host/address_table.h"
#include "host/object_handles.h"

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

using OutlineRecords = AddressTable<OutlineRecord>;

// The record after a call that faulted: the game may or may not have done it.
inline OutlineRecord unconfirmed(const OutlineRecord& record) {
    return OutlineRecord{record.target, record.stencil, false};
}

// Where an entry's call goes in the send order: it needs none, or goes with the first round, or goes last,
// since its record saw its last call fault.
enum class SendOrder { Skip, First, Last };

// Visits the entries of `table` that need a call, in the order the calls go out: entries whose record saw
// its last call fault come after the others, so that a few objects that fault on their own cannot hold the
// rest back from pass to pass. `order(key, value)` places each entry; the table is walked a second time
// only when some entry goes last.
template <typename Table, typename Order, typename Visit>
void in_send_order(const Table& table, Order&& order, Visit&& visit) {
    bool any_last = false;
    for (const auto& [key, value] : table) {
        const SendOrder placed = order(key, value);
        any_last = any_last || placed == SendOrder::Last;
        if (placed == SendOrder::First) {
            visit(key, value);
        }
    }
    if (!any_last) {
        return;
    }
    for (const auto& [key, value] : table) {
        if (order(key, value) == SendOrder::Last) {
            visit(key, value);
        }
    }
}

} // namespace Lanternwick
