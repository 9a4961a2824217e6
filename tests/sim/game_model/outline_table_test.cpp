// The game's outline table as the mod and the game's sensor change it: a stencil change replaces the row,
// a queued removal takes effect at the next game tick unless an AddOutline comes first, and the sensor drops
// the outline of whatever left its report, also one the mod placed. Every call is in the trace, in order.
#include "tests/sim/game_model/game_fixture.h"

namespace Lanternwick::Testing {
namespace {

using Sim::OutlineCaller;

constexpr const wchar_t* kAdd = L"/Script/G1R.OutlineSubsystem:AddOutline";
constexpr const wchar_t* kRemove = L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline";

class GameOutlineTable : public ::testing::Test {
protected:
    void add(UObject* target, std::uint8_t stencil) {
        Block parms = w.block(kAdd);
        parms.put(0, target).put<std::uint8_t>(8, stencil);
        w.call(w.game.subsystem(Sim::Subsystem::Outline), kAdd, parms);
    }
    void remove(UObject* target) {
        Block parms = w.block(kRemove);
        parms.put(0, target);
        w.call(w.game.subsystem(Sim::Subsystem::Outline), kRemove, parms);
    }
    int stencil(UObject* target) const {
        const Sim::OutlineEntry* entry = w.game.outline(target);
        return entry != nullptr ? entry->stencil : -1;
    }

    GameWorld w{Game::Options{.sensor_radius = 300.0, .sensor_stencil = 1, .action_stencil = 2}};
    UObject* chest = w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {1000, 0, 0}});
    UObject* target = w.game.outline_target(chest);
};

TEST_F(GameOutlineTable, StencilChangeAndQueuedRemoval) {
    add(target, 1);
    add(target, 4);
    ASSERT_EQ(w.game.outlines().size(), 1u);
    EXPECT_EQ(stencil(target), 4);
    EXPECT_EQ(w.game.outline(target)->actor, chest);

    remove(target);
    EXPECT_TRUE(w.game.outline(target)->removal_queued);
    w.game.tick();
    EXPECT_EQ(stencil(target), -1);

    // An AddOutline between the request and the game tick keeps the outline.
    add(target, 1);
    remove(target);
    add(target, 4);
    w.game.tick();
    EXPECT_EQ(stencil(target), 4);

    const std::vector<Sim::OutlineCall>& trace = w.game.trace();
    ASSERT_EQ(trace.size(), 6u);
    const bool adds[] = {true, true, false, true, false, true};
    const std::uint8_t stencils[] = {1, 4, 0, 1, 0, 4};
    for (std::size_t i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(trace[i].caller, OutlineCaller::Mod) << i;
        EXPECT_EQ(trace[i].add, adds[i]) << i;
        EXPECT_EQ(trace[i].stencil, stencils[i]) << i;
        EXPECT_EQ(trace[i].target, target) << i;
        EXPECT_EQ(trace[i].actor_name, w.world.object_name(chest)) << i;
    }
    EXPECT_TRUE(w.world.violations().empty());
}

TEST_F(GameOutlineTable, SensorOutlinesWhatItReportsAndDropsWhatLeft) {
    UObject* near =
        w.game.spawn_interactive({.class_name = L"BP_MiningSpot_Iron_C", .location = {100, 0, 0}});
    UObject* other = w.game.spawn_interactive({.class_name = L"BP_Bench_C", .location = {250, 0, 0}});
    UObject* near_target = w.game.outline_target(near);
    UObject* other_target = w.game.outline_target(other);
    add(target, 4); // out of the sensor's reach: the sensor leaves it alone

    w.game.run_sensor();
    EXPECT_EQ(stencil(near_target), 2) << "the action object";
    EXPECT_EQ(stencil(other_target), 1);
    EXPECT_EQ(w.game.outline(other_target)->placed_by, OutlineCaller::Sensor);

    add(other_target, 4); // the mod re-stencils it; the next report puts the game's own stencil back
    w.game.run_sensor();
    EXPECT_EQ(stencil(other_target), 1);

    add(near_target, 1); // the mod outlines the ore vein itself; it leaves the sensor and loses it anyway
    w.game.move(near, {2000, 0, 0});
    w.game.run_sensor();
    EXPECT_EQ(stencil(near_target), -1);
    EXPECT_EQ(stencil(target), 4);
    const auto& trace = w.game.trace();
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const Sim::OutlineCall& call) {
        return call.caller == OutlineCaller::Sensor && !call.add && call.target == near_target;
    }));
}

TEST_F(GameOutlineTable, EachSubsystemInstanceHasItsOwnTable) {
    add(target, 1);
    w.game.remove_subsystem(Sim::Subsystem::Outline);
    EXPECT_TRUE(w.game.outlines().empty());
    w.game.create_subsystem(Sim::Subsystem::Outline);
    EXPECT_EQ(stencil(target), -1);
    add(target, 4);
    EXPECT_EQ(stencil(target), 4);

    // A destroyed target leaves the table with its actor.
    w.game.destroy(chest);
    EXPECT_TRUE(w.game.outlines().empty());
}

} // namespace
} // namespace Lanternwick::Testing
