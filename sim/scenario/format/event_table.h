// The events of a scenario, one row each: the word of its "do", the kind it makes, the fields it takes
// beside "tick" and "do", how they are read, and whether random worlds draw it. The parser, --help and the
// documentation's list come from these rows; the stage (stage/scene_events.cpp), the rules oracle
// (checks/oracle_disturbances.cpp) and the checkers' mod model (checks/mod_model.cpp) each switch over
// EventKind without a default, so the compiler names the case a new kind still lacks there.
#pragma once

#include "sim/scenario/format/field_reader.h"
#include "sim/scenario/format/scenario.h"

#include <array>
#include <span>
#include <string_view>

namespace Lanternwick::Sim {

class ScenarioReader;

struct EventRow {
    std::string_view action; // the value of "do"
    EventKind kind;
    std::array<std::string_view, 3> fields; // beside "tick" and "do"; empty ones unused
    // Reads the fields into an event whose tick, line and kind are set already.
    void (*read)(const ScenarioReader& reader, const FieldReader& r, SceneEvent& e);
    bool drawn_by_random_worlds;
};

// Every row, in the order the documentation lists the events.
std::span<const EventRow> event_rows();

// The row of a "do" word; null for a word that is no event.
const EventRow* event_row(std::string_view action);

} // namespace Lanternwick::Sim
