// Finding the player character through its interaction sensor, and following the camera's view target with
// suspension of highlighting while the player has no control.
#include "game/functions.h"
#include "mod/version.h"
#include "tests/support/ready_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Lanternwick {
namespace {

using Testing::ReadyWorld;

inline constexpr std::wstring_view kGetController = L"/Script/Engine.Pawn:GetController";
inline constexpr std::wstring_view kGetViewTarget = L"/Script/Engine.Controller:GetViewTarget";
inline constexpr std::wstring_view kRemoveOutline = L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline";

Sim::Game::Options with_player(bool spawn) {
    Sim::Game::Options options;
    options.spawn_player = spawn;
    return options;
}

// The game with the mod as it is once its tick found the player, who controls the character and whose
// controller looks through it; or, for the player search, a game whose characters a test spawns itself.
struct Scene {
    explicit Scene(bool player = true) : game(with_player(player)) {}

    // A character of the class with that short name (defined as a kind of GothicCharacter when the game has
    // no such class), with an interaction sensor of its own when `sensor` is set.
    UObject* character(const wchar_t* class_name, const wchar_t* name, bool sensor = false) {
        if (game.game.klass(std::wstring(L"/Script/G1R.") + class_name) == nullptr) {
            game.game.define_character_class(class_name, L"GothicCharacter");
        }
        Sim::CharacterDesc desc;
        desc.class_name = class_name;
        desc.name = name;
        desc.sensor = sensor;
        return game.game.spawn_character(desc);
    }

    UObject* sensor_of(const UObject* owner) const {
        std::vector<UObject*> sensors;
        world.find_all_of(L"InteractSensor", sensors);
        for (UObject* sensor : sensors) {
            if (world.read<const UObject*>(sensor, Sim::Layout::kOuter) == owner) {
                return sensor;
            }
        }
        return nullptr;
    }

    // Someone the camera may look through instead of the player, as in a dialogue.
    UObject* villager(const wchar_t* name = L"Diego") { return character(L"BP_Npc_C", name); }

    void look_through(UObject* target) { game.game.set_view_target(target); }

    // One update at a tick where the view target is evaluated.
    void update() {
        mod.driver.tick_count += 3;
        mod.follow_player_control();
    }

    // The mod's lines, less the report of its symbol lookup.
    std::vector<std::wstring> lines() const {
        std::vector<std::wstring> found = game.lines_with(L"[LWK] ");
        std::erase_if(found, [](const std::wstring& line) { return line.starts_with(L"[LWK] Symbols"); });
        return found;
    }

    ReadyWorld game;
    Sim::World& world = game.world;
    LanternwickMod& mod = game.m();
};

TEST(PlayerFind, FirstSensorOfAPlayerCharacterWins) {
    Scene scene(false);
    scene.character(L"BP_Npc_C", L"Diego", true);
    UObject* gone = scene.character(L"PlayerCharacterBP_C", L"Ghost", true);
    // A sensor that belongs to nothing: the mod does not take an outer for granted.
    scene.world.spawn(scene.game.game.klass(L"/Script/G1R.InteractSensor"), L"InteractSensor");
    UObject* first = scene.character(L"PlayerCharacterBP_C", L"Hero", true);
    scene.character(L"PlayerCharacterBP_C", L"Twin", true);
    scene.world.set_unreachable(gone, true); // being collected, its sensor not yet

    find_player(scene.mod.tracker);
    EXPECT_EQ(scene.mod.tracker.player.Get(), first);
    EXPECT_EQ(scene.mod.tracker.player_sensor.Get(), scene.sensor_of(first));
    EXPECT_EQ(scene.game.lines_with(L"Player found"),
              std::vector<std::wstring>{L"[LWK] Player found: Hero\n"});
    scene.world.set_unreachable(gone, false);
}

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
        Scene scene(false);
        scene.character(c.class_name, L"Someone", true);
        find_player(scene.mod.tracker);
        EXPECT_EQ(scene.mod.tracker.player.Get() != nullptr, c.found) << c.class_name;
        EXPECT_EQ(scene.game.lines_with(L"Player found").size(), c.found ? 1u : 0u) << c.class_name;
    }
}

TEST(PlayerFind, NoSensorNoPlayer) {
    Scene scene(false);
    scene.character(L"PlayerCharacterBP_C", L"Hero");
    find_player(scene.mod.tracker);
    EXPECT_EQ(scene.mod.tracker.player.Get(), nullptr);
    EXPECT_TRUE(scene.game.lines_with(L"Player found").empty());
}

TEST(PlayerView, FirstEvaluationLogsEvenForThePlayerAndActsOnEveryThirdTick) {
    Scene scene;
    UObject* villager = scene.villager();

    scene.mod.driver.tick_count = 1;
    scene.mod.follow_player_control();
    EXPECT_EQ(scene.lines().size(), 2u); // only the mod's own start lines
    scene.mod.driver.tick_count = 3;
    scene.mod.follow_player_control();
    scene.mod.follow_player_control();
    scene.look_through(villager);
    for (std::uint32_t tick : {4u, 5u, 7u, 8u}) {
        scene.mod.driver.tick_count = tick;
        scene.mod.follow_player_control();
    }
    EXPECT_FALSE(scene.mod.tracker.suspended);
    EXPECT_EQ(scene.game.lines_with(L"view target"),
              std::vector<std::wstring>{L"[LWK] view target -> PlayerCharacterBP_C (isPlayer=true)\n"});
}

TEST(PlayerView, DialogueTakesOutlinesDownUntilControlReturns) {
    Scene scene;
    UObject* hero = scene.game.game.player();
    UObject* villager = scene.villager();
    UObject* targets[] = {scene.game.game.outline_target(scene.game.game.spawn_interactive({})),
                          scene.game.game.outline_target(scene.game.game.spawn_interactive({}))};
    for (UObject* target : targets) {
        scene.mod.outlines.outlined_actors[address_of(target)] =
            OutlineRecord{FWeakObjectPtr(target), kStencilDefault};
    }
    scene.mod.outlines.sides.ore_shown.insert(targets[0]);
    scene.update();

    scene.look_through(villager);
    scene.update();
    scene.update();
    EXPECT_TRUE(scene.mod.tracker.suspended);
    EXPECT_TRUE(scene.mod.outlines.outlined_actors.empty());
    EXPECT_TRUE(scene.mod.outlines.sides.ore_shown.empty());
    EXPECT_EQ(scene.game.calls_of(kRemoveOutline), 2u);

    scene.look_through(hero);
    scene.update();
    scene.update();
    EXPECT_FALSE(scene.mod.tracker.suspended);
    EXPECT_EQ(scene.game.calls_of(kRemoveOutline), 2u);

    const std::vector<std::wstring> expected = {
        L"[LWK] Loaded.\n",
        L"[LWK] Version: " + std::wstring(kModVersion) + L"\n",
        L"[LWK] view target -> PlayerCharacterBP_C (isPlayer=true)\n",
        L"[LWK] view target -> BP_Npc_C (isPlayer=false)\n",
        L"[LWK] player lost control (dialogue/loot?) — suspending. viewTarget=BP_Npc_C\n",
        L"[LWK] view target -> PlayerCharacterBP_C (isPlayer=true)\n",
        L"[LWK] player regained control — resuming.\n",
    };
    EXPECT_EQ(scene.lines(), expected);
}

// Changes are logged by class; suspension follows the object itself.
TEST(PlayerView, SameClassSwitchesLogNothingButStillSuspend) {
    Scene scene;
    UObject* hero = scene.game.game.player();
    UObject* twin = scene.character(L"PlayerCharacterBP_C", L"Twin");
    UObject* diego = scene.villager(L"Diego");
    UObject* milten = scene.villager(L"Milten");
    const struct {
        UObject* target;
        bool suspended;
    } steps[] = {{hero, false}, {twin, true},   {hero, false}, {twin, true},
                 {diego, true}, {milten, true}, {diego, true}};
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
    const struct {
        const char* what;
        std::function<void(Scene&)> arrange;
    } cases[] = {
        {"view-target function missing",
         [](Scene& s) { s.mod.symbols.set(GameFunctions::kGetViewTarget, nullptr); }},
        {"controller function missing",
         [](Scene& s) { s.mod.symbols.set(GameFunctions::kGetController, nullptr); }},
        {"no controller",
         [](Scene& s) {
             s.world.write(s.game.game.player(), Sim::GameLayout::kController,
                           static_cast<UObject*>(nullptr));
         }},
        {"view target gone",
         [](Scene& s) {
             UObject* villager = s.villager();
             s.game.game.destroy(villager);
             s.look_through(villager); // the controller still names it
         }},
        {"view-target call faults after writing its result",
         [](Scene& s) {
             s.look_through(s.villager());
             s.game.game.set_fault(kGetViewTarget, Sim::FaultKind::AccessViolationAfterPartialWrite);
         }},
        {"controller call faults",
         [](Scene& s) { s.game.game.set_fault(kGetController, Sim::FaultKind::Throw); }},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.mod.tracker.suspended = true;
        c.arrange(scene);
        scene.update();
        scene.update();
        EXPECT_FALSE(scene.mod.tracker.suspended) << c.what;
        const std::vector<std::wstring> expected = {
            L"[LWK] view target -> (none) (isPlayer=true)\n",
            L"[LWK] player regained control — resuming.\n",
        };
        EXPECT_EQ(scene.game.lines_with(L"control"), std::vector<std::wstring>{expected[1]}) << c.what;
        EXPECT_EQ(scene.game.lines_with(L"view target"), std::vector<std::wstring>{expected[0]}) << c.what;
    }
}

TEST(PlayerView, NothingHappensWithoutThePlayer) {
    Scene scene;
    scene.mod.tracker.suspended = true;
    scene.game.game.destroy(scene.game.game.player());
    scene.update();
    EXPECT_TRUE(scene.mod.tracker.suspended);
    EXPECT_FALSE(scene.mod.tracker.view_target_logged);
    EXPECT_EQ(scene.lines().size(), 2u); // the start lines
}

} // namespace
} // namespace Lanternwick
