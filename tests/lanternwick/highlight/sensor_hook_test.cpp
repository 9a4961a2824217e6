// The sensor hook, run by the game's own call of OnActorsInSensorUpdate: it corrects the game's sensor
// outlines against the last pass and never lets anything escape into that call.
#include "game/function_check.h"
#include "game/functions.h"
#include "host/guard.h"
#include "tests/support/highlight_world.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Testing::HighlightWorld;

constexpr std::uint8_t kForbiddenRelation = 0x20;

class SensorHook : public testing::Test {
protected:
    SensorHook() {
        LanternwickMod* mod = &w.m();
        w.world.add_post_hook(
            mod->symbols.get(GameFunctions::kSensorUpdate).function,
            [mod](RC::Unreal::UnrealScriptFunctionCallableContext& context, void*) {
                mod->run_sensor_hook(context);
            },
            nullptr);
        chest = w.spawn_interactive(L"BP_Chest_C", 1);
        vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
        pouch = w.spawn_interactive(L"PouchActor");
    }

    // The sensor reports these targets (a well-formed array) and this action object.
    void report(const std::vector<UObject*>& targets, UObject* action) {
        std::byte* data = w.world.alloc_game_memory(8 * (targets.size() + 1));
        for (std::size_t i = 0; i < targets.size(); ++i) {
            w.world.write(data, i * 8, targets[i]);
        }
        const auto count = static_cast<std::int32_t>(targets.size());
        w.sensor_report(reinterpret_cast<std::uintptr_t>(data), count, count, action);
    }

    // The mod's own removals and additions; the game's sensor places and drops its outlines itself.
    std::vector<UObject*> removed() const {
        std::vector<UObject*> out;
        for (const auto& call : w.calls()) {
            if (!call.add) {
                out.push_back(call.target);
            }
        }
        return out;
    }

    std::vector<std::pair<UObject*, int>> added() const {
        std::vector<std::pair<UObject*, int>> out;
        for (const auto& call : w.calls()) {
            if (call.add) {
                out.emplace_back(call.target, call.stencil);
            }
        }
        return out;
    }

    std::size_t hook_errors() const {
        std::size_t n = 0;
        for (const std::wstring& line : w.log()) {
            n += line.find(L"post-hook") != std::wstring::npos ? 1 : 0;
        }
        return n;
    }

    UObject* target(UObject* actor) { return w.target_of(actor); }

    HighlightWorld w;
    UObject* chest = nullptr;
    UObject* vein = nullptr;
    UObject* pouch = nullptr;
};

TEST_F(SensorHook, DoesNothingWhileHighlightingIsOff) {
    LanternwickMod& mod = w.m();
    mod.settings.get<SettingId::HighlightEnabled>() = false;
    mod.settings.get<SettingId::ApplyStencilColors>() = true;
    mod.tracker.suspended = true;
    mod.outlines.sides.furniture_hidden = ObjectSet{target(chest)};
    report({target(chest), target(vein)}, target(pouch));
    EXPECT_TRUE(w.calls().empty());
    EXPECT_TRUE(w.parameter_writes.empty());
}

TEST_F(SensorHook, WhileSuspendedEverythingReportedLosesItsOutline) {
    w.m().tracker.suspended = true;
    w.m().outlines.sides.corpses_shown = ObjectSet{target(chest)}; // no restoring while suspended
    report({target(chest), nullptr, target(vein)}, target(pouch));
    EXPECT_EQ(removed(), (std::vector<UObject*>{target(chest), target(vein), target(pouch)}));
    EXPECT_TRUE(added().empty());
}

TEST_F(SensorHook, FurnitureIsStrippedAndCorpsesRestored) {
    UObject* bench = w.spawn_interactive(L"BP_Bench_C");
    w.m().outlines.sides.furniture_hidden = ObjectSet{target(bench)};
    w.m().outlines.sides.corpses_shown = ObjectSet{target(chest)};
    report({target(bench), target(chest)}, target(bench));
    EXPECT_EQ(removed(), (std::vector<UObject*>{target(bench), target(bench)}));
    EXPECT_EQ(added(), (std::vector<std::pair<UObject*, int>>{{target(chest), 1}}));
}

// The vein outlined by the pass, reported twice and then no longer: the next pass must add it again.
TEST_F(SensorHook, OreVeinLeavingTheSensorIsRequestedAgain) {
    UObject* unseen_vein = w.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
    w.m().outlines.sides.ore_shown = ObjectSet{target(vein), target(unseen_vein)};
    report({target(vein)}, nullptr);
    report({target(vein)}, nullptr);
    EXPECT_TRUE(w.m().outlines.readd_requests.empty());
    report({}, nullptr);
    EXPECT_EQ(w.m().outlines.readd_requests, ObjectSet{target(vein)});
    EXPECT_TRUE(w.m().outlines.sensor_ore_seen.empty());
}

TEST_F(SensorHook, HiddenOreVeinLosesItsOutlineEvenWithVeinsOff) {
    w.m().settings.get<SettingId::HighlightOreVeins>() = false;
    w.m().outlines.sides.ore_hidden = ObjectSet{target(vein)};
    report({target(chest)}, target(vein));
    EXPECT_EQ(removed(), (std::vector<UObject*>{target(vein)}));
}

// Forbidden objects in the sensor get the forbidden stencil; a forbidden action object apart from the
// sensor's focus keeps the game's outline and only switches the action colour, after the default one.
TEST_F(SensorHook, ForbiddenObjectsAndTheActionColour) {
    const struct {
        const char* name;
        bool forbidden_colouring;
        bool action_is_focus;
        std::vector<std::pair<int, int>> adds; // (0 chest, 2 pouch) with stencil
        bool action_turns_forbidden;
    } cases[] = {
        {"separate action", true, false, {{0, 4}}, true},
        {"action is the focus", true, true, {{0, 4}, {2, 4}, {2, 4}}, false},
        {"colouring off", false, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.forget_calls();
        w.parameter_writes.clear();
        LanternwickMod& mod = w.m();
        mod.settings.get<SettingId::HighlightForbidden>() = c.forbidden_colouring;
        mod.settings.get<SettingId::ApplyStencilColors>() = true;
        mod.settings.get<SettingId::ColourForbiddenG>() = 0.0f; // red
        mod.caches.ownership_cache.clear();
        mod.outlines.outlined_actors = {
            {address_of(target(chest)), OutlineRecord{target(chest), kStencilForbidden}}};
        w.game.set_relation(pouch, kForbiddenRelation); // the action object's actor
        w.world.write<UObject*>(w.game.player_sensor(), Sim::GameLayout::kSensorFocus,
                                c.action_is_focus ? pouch : vein);

        report({target(chest), target(vein), target(pouch)}, target(pouch));

        std::vector<std::pair<UObject*, int>> expected;
        UObject* const actors[] = {chest, vein, pouch};
        for (const auto& [index, stencil] : c.adds) {
            expected.emplace_back(target(actors[index]), stencil);
        }
        EXPECT_EQ(added(), expected);
        std::vector<bool> action_writes; // true: the forbidden colour
        for (const auto& write : w.parameter_writes) {
            if (write.parameter == L"Outline Action") {
                action_writes.push_back(write.colour.r == 1.0f && write.colour.g == 0.0f);
            }
        }
        EXPECT_EQ(action_writes,
                  c.action_turns_forbidden ? (std::vector<bool>{false, true}) : (std::vector<bool>{false}));
    }
}

// A class that keeps another object where the mod reads the outline target (a later game build moved it):
// the hook leaves its forbidden objects alone, as the pass does, and names the class once.
TEST_F(SensorHook, LeavesAloneTheObjectsOfAClassWhoseTargetOffsetDoesNotHold) {
    check_functions(w.m().symbols); // as at engine init: the class AddOutline's target parameter names
    w.game.define_interactive_class(L"BP_MovedChest_C", L"BP_Chest_C");
    UObject* moved = w.spawn_interactive(L"BP_MovedChest_C", 1);
    w.world.write(moved, Sim::GameLayout::kInteractiveTarget,
                  w.world.read<UObject*>(moved, Sim::GameLayout::kModuleOwner));
    w.m().settings.get<SettingId::HighlightForbidden>() = true;
    w.game.set_relation(moved, kForbiddenRelation);
    w.game.set_relation(chest, kForbiddenRelation);
    report({target(moved), target(chest)}, nullptr);
    report({target(moved), target(chest)}, nullptr);
    EXPECT_EQ(added(), (std::vector<std::pair<UObject*, int>>{{target(chest), 4}, {target(chest), 4}}));
    std::size_t named = 0;
    for (const std::wstring& line : w.log()) {
        named += line.find(L"Offset check") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_EQ(named, 1u);
}

// A malformed report counts as one without elements: the action object is still handled and nothing
// escapes into the game's call.
TEST_F(SensorHook, MalformedArrayCountsAsEmpty) {
    std::byte* elements = w.world.alloc_game_memory(16);
    w.world.write(elements, 0, target(chest));
    w.world.write(elements, 8, target(vein));
    const auto valid = reinterpret_cast<std::uintptr_t>(elements);
    UObject* gone = w.spawn_interactive(L"BP_Chest_C");
    w.game.destroy(gone); // its memory is unreadable now

    const struct {
        const char* name;
        std::uintptr_t data;
        std::int32_t count;
        std::int32_t capacity;
        std::uint32_t faults;
    } cases[] = {
        {"count above capacity", valid, 2, 1, 0},
        {"negative count", valid, -1, 2, 0},
        {"implausible data", 0x1234, 2, 2, 0},
        {"null data", 0, 2, 2, 0},
        {"unreadable data", reinterpret_cast<std::uintptr_t>(gone), 2, 2, 2},
    };
    w.m().tracker.suspended = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.forget_calls();
        const std::uint32_t faults_before = w.m().fault_log.count();
        w.sensor_report(c.data, c.count, c.capacity, target(pouch));
        EXPECT_EQ(removed(), (std::vector<UObject*>{target(pouch)}));
        EXPECT_EQ(w.m().fault_log.count() - faults_before, c.faults);
        EXPECT_EQ(hook_errors(), 0u);
    }
}

} // namespace
} // namespace Lanternwick
