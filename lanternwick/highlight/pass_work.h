// A pass under way: what it has decided so far and what it still has to visit or send. A pass that fits in
// one tick's work runs through in that tick; a larger one goes on over the ticks that follow. The tables and
// lists are kept from pass to pass, so that a steady pass allocates nothing.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "game/timings.h"
#include "game/values.h"
#include "highlight/outline_calls.h"
#include "highlight/side_sets.h"
#include "host/object_handles.h"
#include "host/object_set.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lanternwick {

// Objects decided plus outline calls sent in one tick of a pass. A visit costs the mod from a few hundred
// nanoseconds (its answers cached, as in a steady pass) to a few microseconds (a first visit, whose
// questions go to the game); the highlight benchmark and the runner's worst tick measure it. 250 keeps a
// steady tick's share to a small part of a frame at 144 Hz and a first visit's near a millisecond. It is a
// count rather than a clock so that a pass does the same on every machine and a seeded run replays
// exactly. A crowd too large to get through at this rate within one pass period gets a larger share per
// tick instead, so that each object is still visited once per period.
inline constexpr std::size_t kSliceWork = 250;

// The table seeds of the outline tables filled in another table's slot order, each its own (see
// host/address_table.h): the record takes the decided outlines in their order as the calls go out, and the
// re-add requests take the veins the sensor saw in theirs.
inline constexpr std::uint64_t kDecidedTableSeed = 1;
inline constexpr std::uint64_t kRecordTableSeed = 2;
inline constexpr std::uint64_t kReaddTableSeed = 3;

// What one pass decides; it replaces the mod's side sets once every object is decided, and its outlines are
// then sent as the differences from the record.
struct PassOutcome {
    void clear() {
        outlined.clear();
        sides.clear();
    }

    OutlineRecords outlined{kDecidedTableSeed};
    SideSets sides;
};

// One AddOutline or QueueRemoveOutline the pass owes the game, by the record's key.
struct OwedCall {
    ObjectAddress key;
    bool removal;
};

// What a pass under way does next: decide objects, decide characters, list the additions owed (the removals
// are listed as the decisions are published), send the calls owed.
enum class PassStage : std::uint8_t { Idle, Objects, Characters, Additions, Calls };

struct PassWork {
    bool under_way() const { return stage != PassStage::Idle; }
    // Gives the pass up: what it decided is dropped, and the next pass starts afresh. The record holds only
    // what the game accepted, so nothing it sent is lost.
    void abandon() { stage = PassStage::Idle; }

    PassStage stage = PassStage::Idle;
    std::uint32_t started = 0; // the tick it started at
    Location location{};
    // The pass's budget of fresh character queries, and of faulting outline calls.
    std::int32_t queries_spent = 0;
    OutlineFaultBudget additions;
    OutlineFaultBudget removals;
    // Objects found and not yet decided (by handle, since they may go between ticks), and the calls owed;
    // `next` is the first of either not yet done.
    std::vector<HeldObject> pending;
    std::vector<OwedCall> calls;
    std::size_t next = 0;
    // What the last search for characters found: the objects' decisions leave room for as many.
    std::size_t characters_found = 0;
    PassOutcome outcome;
};

} // namespace Lanternwick
