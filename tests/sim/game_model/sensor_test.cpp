// The game's sensor: on its cadence it outlines the targets near the player, then calls
// OnActorsInSensorUpdate, whose post-hooks see the report, the action object and the focus at 0x340; and the
// report can be made malformed on purpose.
#include "Unreal/FFrame.hpp"
#include "tests/sim/game_model/game_fixture.h"

#include <set>

namespace Lanternwick::Testing {
namespace {

using RC::Unreal::UnrealScriptFunctionCallableContext;

struct Report {
    int calls = 0;
    UObject** data = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    UObject* action = nullptr;
    std::set<UObject*> targets;
    bool outlined_first = true;
};

// Records what the hook sees, the way the mod's hook reads the block.
void watch(GameWorld& w, Report& report) {
    w.world.add_post_hook(
        w.fn(L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate"),
        [&w, &report](UnrealScriptFunctionCallableContext& context, void*) {
            const std::uint8_t* block = context.TheStack.Locals();
            ++report.calls;
            std::memcpy(&report.data, block, 8);
            std::memcpy(&report.count, block + 8, 4);
            std::memcpy(&report.capacity, block + 12, 4);
            std::memcpy(&report.action, block + 16, 8);
            if (report.count < 0 || report.count > report.capacity || report.count > 0x100) {
                return;
            }
            report.targets = {};
            for (std::int32_t i = 0; i<report.count&& reinterpret_cast<std::uintptr_t>(report.data)> 0x10000;
                 ++i) {
                report.targets.insert(report.data[i]);
                report.outlined_first = report.outlined_first && w.game.outline(report.data[i]) != nullptr;
            }
        },
        nullptr);
}

TEST(GameSensor, ReportsTheTargetsNearThePlayerOnItsCadence) {
    GameWorld w(Game::Options{.sensor_period = 5,
                              .sensor_radius = 300.0,
                              .action_radius = 150.0,
                              .sensor_reports_dead_characters = true});
    UObject* chest = w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {100, 0, 0}});
    UObject* bench = w.game.spawn_interactive({.class_name = L"BP_Bench_C", .location = {0, 250, 0}});
    w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {301, 0, 0}});
    UObject* corpse = w.game.spawn_character({.location = {200, 0, 0}, .state = Sim::LifeState::Dead});
    w.game.spawn_character({.location = {50, 0, 0}});
    Report report;
    watch(w, report);

    for (int tick = 1; tick < 5; ++tick) {
        w.game.tick();
    }
    EXPECT_EQ(report.calls, 0);
    w.game.tick();
    ASSERT_EQ(report.calls, 1);
    EXPECT_EQ(report.targets, (std::set<UObject*>{w.game.outline_target(chest), w.game.outline_target(bench),
                                                  w.game.outline_target(corpse)}));
    EXPECT_EQ(report.action, w.game.outline_target(chest));
    EXPECT_EQ(w.at<UObject*>(w.game.player_sensor(), 0x340), chest);
    EXPECT_TRUE(report.outlined_first);

    // The action object set apart from the focus (e.g. held by telekinesis).
    w.game.set_action_object(w.game.outline_target(bench));
    w.game.run_sensor();
    EXPECT_EQ(report.action, w.game.outline_target(bench));
    EXPECT_EQ(w.at<UObject*>(w.game.player_sensor(), 0x340), chest);

    // The chosen action object is a part of the bench: it goes with the bench, and the game's own choice
    // comes back instead of the freed block.
    w.game.destroy(bench);
    w.game.run_sensor();
    EXPECT_EQ(report.action, w.game.outline_target(chest));
    EXPECT_TRUE(w.world.violations().empty());
}

TEST(GameSensor, MalformedReports) {
    const struct {
        Sim::SensorArrayFault fault;
        bool (*malformed)(const Report&);
    } cases[] = {
        {Sim::SensorArrayFault::CountAboveCapacity, [](const Report& r) { return r.count > r.capacity; }},
        {Sim::SensorArrayFault::NegativeCount, [](const Report& r) { return r.count < 0; }},
        {Sim::SensorArrayFault::ImplausibleData,
         [](const Report& r) { return r.count > 0 && reinterpret_cast<std::uintptr_t>(r.data) < 0x10000; }},
    };
    for (const auto& c : cases) {
        GameWorld w;
        w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {100, 0, 0}});
        Report report;
        watch(w, report);
        w.game.set_sensor_array_fault(c.fault);
        w.game.run_sensor();
        ASSERT_EQ(report.calls, 1);
        EXPECT_TRUE(c.malformed(report)) << static_cast<int>(c.fault);
    }
}

// A second player-class character may carry a sensor of its own: the game runs only the player's, and the
// other goes with its character.
TEST(GameSensor, OnlyThePlayersSensorReportsAndAnotherGoesWithItsCharacter) {
    GameWorld w(Game::Options{.sensor_period = 5, .sensor_radius = 300.0, .action_radius = 150.0});
    ASSERT_NE(w.game.define_character_class(L"PlayerCharacterBP_Double_C", L"PlayerCharacterBP_C"), nullptr);
    UObject* chest = w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = {100, 0, 0}});
    UObject* double_ = w.game.spawn_character(
        {.class_name = L"PlayerCharacterBP_Double_C", .location = {120, 0, 0}, .sensor = true});
    std::vector<UObject*> sensors;
    w.world.find_all_of(L"InteractSensor", sensors);
    ASSERT_EQ(sensors.size(), 2u);
    UObject* other = sensors[0] == w.game.player_sensor() ? sensors[1] : sensors[0];
    EXPECT_EQ(other->GetOuterPrivate(), double_);

    w.game.run_sensor();
    EXPECT_EQ(w.at<UObject*>(w.game.player_sensor(), 0x340), chest);
    EXPECT_EQ(w.at<UObject*>(other, 0x340), nullptr);

    w.game.destroy(double_);
    EXPECT_FALSE(w.world.is_alive(other));
    EXPECT_TRUE(w.world.is_alive(w.game.player_sensor()));
    w.game.run_sensor();
    EXPECT_EQ(w.at<UObject*>(w.game.player_sensor(), 0x340), chest);
    EXPECT_TRUE(w.world.violations().empty());
}

} // namespace
} // namespace Lanternwick::Testing
