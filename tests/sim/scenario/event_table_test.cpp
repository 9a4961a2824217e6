// The event table: each kind has a row, and a row says truly whether random worlds draw its event, so that
// the table stays the one place to read what an event is.
#include "sim/scenario/format/event_table.h"
#include "sim/scenario/format/random_world.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace Lanternwick::Sim {
namespace {

TEST(EventTable, EveryKindHasARowAndEveryWordOneRow) {
    std::set<EventKind> kinds;
    std::set<std::string_view> words;
    for (const EventRow& row : event_rows()) {
        kinds.insert(row.kind);
        EXPECT_TRUE(words.insert(row.action).second) << row.action << " has two rows";
        EXPECT_EQ(event_row(row.action), &row);
    }
    for (int kind = 0; kind <= static_cast<int>(EventKind::ChangeLevel); ++kind) {
        EXPECT_TRUE(kinds.contains(static_cast<EventKind>(kind))) << "no row makes kind " << kind;
    }
    EXPECT_EQ(event_row("no_such_event"), nullptr);
}

TEST(EventTable, RandomWorldsDrawExactlyTheEventsTheTableSaysTheyDraw) {
    std::set<std::string> drawn;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const auto world = nlohmann::json::parse(random_world_scenario(seed, 20000));
        for (const auto& event : world["events"]) {
            drawn.insert(event["do"].get<std::string>());
        }
    }
    for (const EventRow& row : event_rows()) {
        EXPECT_EQ(drawn.contains(std::string(row.action)), row.drawn_by_random_worlds) << row.action;
    }
}

} // namespace
} // namespace Lanternwick::Sim
