// Finding the player character through its interaction sensor, and following the camera's view target with
// suspension of highlighting while the player has no control.
#include "mod/version.h"
#include "tests/support/small_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Lanternwick {
namespace {

using Testing::SmallWorld;
using Testing::write_param;

// Where this fixture's pawns keep their controller, and controllers their view target.
inline constexpr std::size_t kControllerField = 0x100;
// This offset equals kControllerField without a clash: one is written into a pawn and the other
// into the controller, which are separate objects.
inline constexpr std::size_t kViewTargetField = 0x100;

// Joins a small simulated world to the mod. The two getter functions answer from fields that a
// test writes directly, so a test moves the camera by changing a field and then calling update().
// The tracker's results, the calls counted by the world and the mod's log lines show how the mod
// reacted.
struct Scene {
    Scene() {
        // The constructor body runs after the member initialisers, so the functions and the
        // subsystem declared further down exist by now.
        mod.symbols.get_controller_fn = get_controller;
        mod.symbols.get_view_target_fn = get_view_target;
        mod.outline_subsystem = outline_subsystem;
        mod.symbols.remove_outline_fn = remove_outline;
    }

    // The class is made on first use and found again afterwards, so Hero and Twin share one
    // UClass. Its parent is pawn, on which GetController is defined.
    UObject* character(const std::wstring& class_name, const wchar_t* name) {
        UClass* cls = world.find_class(class_name);
        if (cls == nullptr) {
            cls = game.define_class(L"/Game/Characters." + class_name, pawn);
        }
        return world.spawn(cls, name);
    }

    UObject* sensor_of(UObject* owner) { return world.spawn(sensor_class, L"InteractSensor", owner); }

    // The player, found and in control of a controller that looks through it.
    UObject* controlled_player() {
        // The tracker is filled in by hand, without a sensor or find_player, so no "Player found"
        // line gets into the log that lines() returns.
        UObject* p = character(L"PlayerCharacterBP_C", L"Hero");
        world.write(p, kControllerField, controller);
        look_through(p);
        mod.tracker.player = p;
        return p;
    }

    // Only the field changes here; the mod notices at its next evaluated tick.
    void look_through(UObject* target) { world.write(controller, kViewTargetField, target); }

    // One update at a tick where the view target is evaluated.
    void update() {
        // The view target is evaluated on every third tick. A step of 3 leaves the remainder
        // unchanged, so repeated updates stay on evaluated ticks.
        mod.tick_count += 3;
        follow_player_control(mod);
    }

    // The result includes the two lines logged at start, so a silent mod gives a size of 2, not 0.
    std::vector<std::wstring> lines() const { return game.lines_with(L"[LWK] "); }

    // This has to stay the first member: world and mod are references into it, and the
    // initialisers below call it in declaration order.
    SmallWorld game;
    Sim::World& world = game.world;
    LanternwickMod& mod = *game.mod;
    UClass* pawn = game.define_class(L"/Script/Engine.Pawn");
    UClass* controller_class = game.define_class(L"/Script/Engine.Controller");
    UClass* sensor_class = game.define_class(L"/Script/G1R.InteractSensor");
    UClass* camera_class = game.define_class(L"/Game/Cameras.BP_DialogueCamera_C");
    UClass* outline_class = game.define_class(L"/Script/G1R.OutlineSubsystem");
    // The field is read at the time of the call, so a test may clear or replace the controller
    // between two updates.
    UFunction* get_controller = game.define_function(pawn, L"GetController", 8, 0, [](Sim::Call& call) {
        write_param(call, 0, call.world.read<UObject*>(call.self, kControllerField));
    });
    UFunction* get_view_target =
        game.define_function(controller_class, L"GetViewTarget", 8, 0, [](Sim::Call& call) {
            write_param(call, 0, call.world.read<UObject*>(call.self, kViewTargetField));
        });
    // The body is empty because the tests look only at how often it was called.
    UFunction* remove_outline =
        game.define_function(outline_class, L"QueueRemoveOutline", 9, 8, [](Sim::Call&) {});
    UObject* outline_subsystem = world.spawn(outline_class, L"OutlineSubsystem");
    UObject* controller = world.spawn(controller_class, L"PlayerController");
};

// Five sensors are made, and the first three must be passed over: one on another class, one whose
// owner is destroyed, one without an owner. The fourth belongs to Hero and ends the search, so
// Twin is neither stored nor logged.
TEST(PlayerFind, FirstSensorOfAPlayerCharacterWins) {
    Scene scene;
    UObject* npc = scene.character(L"BP_Npc_C", L"Diego");
    UObject* gone = scene.character(L"PlayerCharacterBP_C", L"Ghost");
    UObject* first = scene.character(L"PlayerCharacterBP_C", L"Hero");
    UObject* second = scene.character(L"PlayerCharacterBP_C", L"Twin");
    scene.sensor_of(npc);
    scene.sensor_of(gone);
    scene.sensor_of(nullptr);
    UObject* first_sensor = scene.sensor_of(first);
    scene.sensor_of(second);
    // Destroying the owner after its sensor was made leaves a sensor that points at a dead object.
    scene.world.destroy(gone);

    find_player(scene.mod.tracker);
    EXPECT_EQ(scene.mod.tracker.player.Get(), first);
    EXPECT_EQ(scene.mod.tracker.player_sensor.Get(), first_sensor);
    EXPECT_EQ(scene.game.lines_with(L"Player found"),
              std::vector<std::wstring>{L"[LWK] Player found: Hero\n"});
    EXPECT_EQ(scene.game.violations(), "");
}

// The marker may have text on either side, as in BP_PlayerCharacterBP_C, but "Bp" in place of "BP"
// is enough to miss it.
TEST(PlayerFind, ClassNameMustHoldTheMarkerInItsCase) {
    const struct {
        const wchar_t* class_name;
        bool found;
    } cases[] = {
        {L"PlayerCharacterBP", true},          {L"BP_PlayerCharacterBP_C", true},
        {L"PlayerCharacterBP_Female_C", true}, {L"playercharacterbp_C", false},
        {L"PlayerCharacterBp_C", false},       {L"PlayerCharacter_C", false},
    };
    for (const auto& c : cases) {
        // A new scene for each case keeps a player found earlier from satisfying a later one.
        Scene scene;
        scene.sensor_of(scene.character(c.class_name, L"Someone"));
        find_player(scene.mod.tracker);
        EXPECT_EQ(scene.mod.tracker.player.Get() != nullptr, c.found) << c.class_name;
        EXPECT_EQ(scene.game.lines_with(L"Player found").size(), c.found ? 1u : 0u) << c.class_name;
    }
}

// The character exists, but the search goes through sensors, so it stays unfound.
TEST(PlayerFind, NoSensorNoPlayer) {
    Scene scene;
    scene.character(L"PlayerCharacterBP_C", L"Hero");
    find_player(scene.mod.tracker);
    EXPECT_EQ(scene.mod.tracker.player.Get(), nullptr);
    EXPECT_TRUE(scene.game.lines_with(L"Player found").empty());
}

TEST(PlayerView, FirstEvaluationLogsEvenForThePlayerAndActsOnEveryThirdTick) {
    Scene scene;
    scene.controlled_player();
    UObject* camera = scene.world.spawn(scene.camera_class, L"Cam");

    // Tick 1 is not evaluated, so even the first view target is not logged yet.
    scene.mod.tick_count = 1;
    follow_player_control(scene.mod);
    EXPECT_EQ(scene.lines().size(), 2u); // only the mod's own start lines
    scene.mod.tick_count = 3;
    follow_player_control(scene.mod);
    // A second call with the same target must not repeat the log line.
    follow_player_control(scene.mod);
    scene.look_through(camera);
    // Tick 6 is left out on purpose: it would be evaluated, log the camera and suspend
    // highlighting.
    for (std::uint32_t tick : {4u, 5u, 7u, 8u}) {
        scene.mod.tick_count = tick;
        follow_player_control(scene.mod);
    }
    EXPECT_FALSE(scene.mod.tracker.suspended);
    EXPECT_EQ(scene.game.lines_with(L"view target"),
              std::vector<std::wstring>{L"[LWK] view target -> PlayerCharacterBP_C (isPlayer=true)\n"});
}

TEST(PlayerView, DialogueTakesOutlinesDownUntilControlReturns) {
    Scene scene;
    UObject* hero = scene.controlled_player();
    UObject* camera = scene.world.spawn(scene.camera_class, L"Cam");
    UObject* targets[] = {scene.world.spawn(scene.pawn, L"T1"), scene.world.spawn(scene.pawn, L"T2")};
    for (UObject* target : targets) {
        scene.mod.outlines.outlined_actors[address_of(target)] =
            OutlineRecord{FWeakObjectPtr(target), kStencilDefault};
    }
    // T1 is now in both collections. Both must be emptied, yet the expected removals stay at two,
    // one for each outlined actor.
    scene.mod.outlines.ore_shown.insert(targets[0]);
    scene.update();

    scene.look_through(camera);
    scene.update();
    // The second update with the same camera must neither queue removals again nor repeat the log
    // lines.
    scene.update();
    EXPECT_TRUE(scene.mod.tracker.suspended);
    EXPECT_TRUE(scene.mod.outlines.outlined_actors.empty());
    EXPECT_TRUE(scene.mod.outlines.ore_shown.empty());
    EXPECT_EQ(scene.world.call_count(scene.remove_outline), 2u);

    scene.look_through(hero);
    scene.update();
    scene.update();
    EXPECT_FALSE(scene.mod.tracker.suspended);
    // The count is still 2, so regaining control queues no removal.
    EXPECT_EQ(scene.world.call_count(scene.remove_outline), 2u);

    const std::vector<std::wstring> expected = {
        L"[LWK] Loaded.\n",
        L"[LWK] Version: " + std::wstring(kModVersion) + L"\n",
        L"[LWK] view target -> PlayerCharacterBP_C (isPlayer=true)\n",
        L"[LWK] view target -> BP_DialogueCamera_C (isPlayer=false)\n",
        L"[LWK] player lost control (dialogue/loot?) — suspending. viewTarget=BP_DialogueCamera_C\n",
        L"[LWK] view target -> PlayerCharacterBP_C (isPlayer=true)\n",
        L"[LWK] player regained control — resuming.\n",
    };
    // The whole log is compared in order, so a repeated or additional line fails the test.
    EXPECT_EQ(scene.lines(), expected);
    EXPECT_EQ(scene.game.violations(), "");
}

// Changes are logged by class; suspension follows the object itself.
TEST(PlayerView, SameClassSwitchesLogNothingButStillSuspend) {
    Scene scene;
    UObject* hero = scene.controlled_player();
    UObject* twin = scene.character(L"PlayerCharacterBP_C", L"Twin");
    UObject* cam_a = scene.world.spawn(scene.camera_class, L"CamA");
    UObject* cam_b = scene.world.spawn(scene.camera_class, L"CamB");
    const struct {
        UObject* target;
        bool suspended;
    } steps[] = {{hero, false}, {twin, true},  {hero, false}, {twin, true},
                 {cam_a, true}, {cam_b, true}, {cam_a, true}};
    // The first hero step logs the player's class. Twin has the same class, so nothing is logged,
    // but it is not the tracked object and suspends; hero resumes, twin suspends again. cam_a logs
    // the second class while already suspended, and the remaining camera steps change nothing.
    // That gives 2 view target lines, 2 losses and 1 return.
    for (const auto& step : steps) {
        scene.look_through(step.target);
        scene.update();
        EXPECT_EQ(scene.mod.tracker.suspended, step.suspended) << scene.world.object_name(step.target);
    }
    EXPECT_EQ(scene.game.lines_with(L"view target ->").size(), 2u);
    EXPECT_EQ(scene.game.lines_with(L"lost control").size(), 2u);
    EXPECT_EQ(scene.game.lines_with(L"regained control").size(), 1u);
}

// A camera that cannot be determined never suspends, and ends a suspension.
TEST(PlayerView, UndeterminedViewTargetCountsAsThePlayer) {
    // Each case breaks one link in the path from player to controller to view target.
    const struct {
        const char* what;
        std::function<void(Scene&)> arrange;
    } cases[] = {
        {"view-target function missing", [](Scene& s) { s.mod.symbols.get_view_target_fn = nullptr; }},
        {"controller function missing", [](Scene& s) { s.mod.symbols.get_controller_fn = nullptr; }},
        {"no controller",
         [](Scene& s) {
             // The cast makes the written value a UObject pointer; a bare nullptr has a type of
             // its own.
             s.world.write(s.mod.tracker.player.Get(), kControllerField, static_cast<UObject*>(nullptr));
         }},
        {"view target gone",
         [](Scene& s) {
             UObject* cam = s.world.spawn(s.camera_class, L"Cam");
             s.look_through(cam);
             // The controller's field still holds the destroyed camera's address, which must count
             // as no target.
             s.world.destroy(cam);
         }},
        {"view-target call faults after writing its result",
         [](Scene& s) {
             s.look_through(s.world.spawn(s.camera_class, L"Cam"));
             // The camera may already be in the result when the call faults. Using it would keep
             // the mod suspended, so the result of a faulted call has to be dropped.
             s.world.set_fault(s.get_view_target, Sim::FaultKind::AccessViolationAfterPartialWrite);
         }},
        {"controller call faults",
         [](Scene& s) { s.world.set_fault(s.get_controller, Sim::FaultKind::Throw); }},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.controlled_player();
        // Starting out suspended makes the resumption visible; otherwise a mod that did nothing
        // would pass the check on the flag.
        scene.mod.tracker.suspended = true;
        c.arrange(scene);
        scene.update();
        scene.update();
        EXPECT_FALSE(scene.mod.tracker.suspended) << c.what;
        const std::vector<std::wstring> expected = {
            L"[LWK] view target -> (none) (isPlayer=true)\n",
            L"[LWK] player regained control — resuming.\n",
        };
        // "control" matches both the loss and the return message, so a single expected line also
        // rules out a new suspension.
        EXPECT_EQ(scene.game.lines_with(L"control"), std::vector<std::wstring>{expected[1]}) << c.what;
        EXPECT_EQ(scene.game.lines_with(L"view target"), std::vector<std::wstring>{expected[0]}) << c.what;
    }
}

TEST(PlayerView, NothingHappensWithoutThePlayer) {
    Scene scene;
    UObject* hero = scene.controlled_player();
    // A missing player differs from an undetermined camera: the latter ends a suspension, while
    // here the flag must stay as it was and nothing is evaluated.
    scene.mod.tracker.suspended = true;
    scene.world.destroy(hero);
    scene.update();
    EXPECT_TRUE(scene.mod.tracker.suspended);
    EXPECT_FALSE(scene.mod.tracker.view_target_logged);
    EXPECT_EQ(scene.lines().size(), 2u); // the start lines
}

} // namespace
} // namespace Lanternwick
