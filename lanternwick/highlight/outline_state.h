// The mod's outlines: a record of each outline the mod placed, the side sets the pass leaves for the
// sensor hook, the outline subsystem instance they all belong to (the mod's one handle to it), and the pass
// under way. The pass writes
// them, the sensor hook and the report read them, and they go together when that instance goes.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObject.hpp"
#include "highlight/outline_calls.h"
#include "highlight/outline_record.h"
#include "highlight/pass_work.h"
#include "highlight/side_sets.h"
#include "host/object_handles.h"
#include "host/object_set.h"

namespace Lanternwick {

struct OutlineState {
    // The record of the mod's outline on this very target (not on an earlier object at its address), or
    // null; none while the instance that holds the outlines is gone.
    const OutlineRecord* record(const RC::Unreal::UObject* target) const;
    // Forgets every record and side set, without a game call (their outlines went with the subsystem), and
    // gives up a pass under way.
    void drop_records();

    OutlineRecords outlined_actors{kRecordTableSeed};
    // The outline subsystem instance the mod works through, found by the tick driver: it holds the outlines
    // of `outlined_actors` and the side sets, which go when it goes.
    RC::Unreal::FWeakObjectPtr outline_subsystem;
    // What the last pass decided beside the outlines.
    SideSets sides;
    // The shown ore veins the sensor reported at its last update, and the outlines the hook asks the next
    // pass to add again.
    ObjectSet sensor_ore_seen;
    ObjectSet readd_requests{kReaddTableSeed};
    PassWork work;
};

} // namespace Lanternwick
