// The sensor hook, run by the game's own call of OnActorsInSensorUpdate: it corrects the game's sensor
// outlines against the last pass and never lets anything escape into that call.
#include "host/guard.h"
#include "tests/highlight/outline_game.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Testing::OutlineGame;

// Relation value stored for the pouch's actor only, so the pouch is the one object whose forbidden
// state comes from a relation.
constexpr std::uint8_t kForbiddenRelation = 0x20;

// The constructor registers on_sensor_update as a post-hook on the sensor function, so one
// report() runs the hook the way a game update does. Tests set the pass's results directly on the
// mod, report targets and an action object, then read the outline changes back through removed()
// and added().
class SensorHook : public testing::Test {
protected:
    SensorHook() {
        // The lambda outlives this constructor, so it captures the pointer by value; capturing the
        // local by reference would leave it dangling.
        LanternwickMod* mod = &game.mod();
        game.world().add_post_hook(
            game.sensor_update_fn,
            [mod](RC::Unreal::UnrealScriptFunctionCallableContext& context, void* data) {
                mod->on_sensor_update(context, data);
            },
            nullptr);
        chest = game.spawn_interactive(L"BP_Chest_C", 1);
        vein = game.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
        pouch = game.spawn_interactive(L"PouchActor");
    }

    // The sensor reports these targets (a well-formed array) and this action object.
    void report(const std::vector<UObject*>& targets, UObject* action) {
        // Eight bytes per pointer plus one spare slot, so that an empty report still allocates 8
        // bytes instead of asking for zero.
        std::byte* data = game.world().alloc_game_memory(8 * (targets.size() + 1));
        for (std::size_t i = 0; i < targets.size(); ++i) {
            game.world().write(data, i * 8, targets[i]);
        }
        // Count and capacity are equal, which keeps the array well formed; the malformed cases
        // have to call sensor_report themselves.
        const auto count = static_cast<std::int32_t>(targets.size());
        game.sensor_report(reinterpret_cast<std::uintptr_t>(data), count, count, action);
    }

    // Keeps the order of the changes and any repeats, so a comparison also checks how often and in
    // which order a target was stripped.
    std::vector<UObject*> removed() const {
        std::vector<UObject*> out;
        for (const auto& change : game.changes) {
            if (!change.add) {
                out.push_back(change.target);
            }
        }
        return out;
    }

    std::vector<std::pair<UObject*, int>> added() const {
        std::vector<std::pair<UObject*, int>> out;
        for (const auto& change : game.changes) {
            if (change.add) {
                out.emplace_back(change.target, change.stencil);
            }
        }
        return out;
    }

    // The log accumulates over a whole test, so an expected 0 covers all reports made so far.
    std::size_t hook_errors() const {
        std::size_t n = 0;
        for (const std::wstring& line : game.log()) {
            n += line.find(L"post-hook") != std::wstring::npos ? 1 : 0;
        }
        return n;
    }

    UObject* target(UObject* actor) { return game.target_of(actor); }

    OutlineGame game;
    UObject* chest = nullptr;
    UObject* vein = nullptr;
    UObject* pouch = nullptr;
};

TEST_F(SensorHook, DoesNothingWhileHighlightingIsOff) {
    // The collection, the suspension and the hidden target each give the hook something to do.
    // With all of them present, the empty lists show that the off switch wins over every one.
    game.spawn_collection(L"MPC_StencilColor");
    LanternwickMod& mod = game.mod();
    mod.highlight_enabled = false;
    mod.apply_stencil_colors = true;
    mod.suspended = true;
    mod.furniture_hidden = ObjectSet{target(chest)};
    report({target(chest), target(vein)}, target(pouch));
    EXPECT_TRUE(game.changes.empty());
    EXPECT_TRUE(game.parameter_writes.empty());
}

TEST_F(SensorHook, WhileSuspendedEverythingReportedLosesItsOutline) {
    game.mod().suspended = true;
    game.mod().corpses_shown = ObjectSet{target(chest)}; // no restoring while suspended
    // Four pointers go in and three removals come out: the null element is skipped, and the action
    // object is handled after the targets.
    report({target(chest), nullptr, target(vein)}, target(pouch));
    EXPECT_EQ(removed(), (std::vector<UObject*>{target(chest), target(vein), target(pouch)}));
    EXPECT_TRUE(added().empty());
}

TEST_F(SensorHook, FurnitureIsStrippedAndCorpsesRestored) {
    UObject* bench = game.spawn_interactive(L"BP_Bench_C");
    game.mod().furniture_hidden = ObjectSet{target(bench)};
    game.mod().corpses_shown = ObjectSet{target(chest)};
    // The bench is both a target and the action object, and the two roles are handled separately,
    // hence two removals. The chest, listed as a shown corpse, gets its outline back with stencil
    // 1.
    report({target(bench), target(chest)}, target(bench));
    EXPECT_EQ(removed(), (std::vector<UObject*>{target(bench), target(bench)}));
    EXPECT_EQ(added(), (std::vector<std::pair<UObject*, int>>{{target(chest), 1}}));
}

// The vein outlined by the pass, reported twice and then no longer: the next pass must add it again.
TEST_F(SensorHook, OreVeinLeavingTheSensorIsRequestedAgain) {
    // This vein is outlined by the pass but stays out of every report, so it must not be
    // requested: only a vein the sensor has seen and then dropped qualifies.
    UObject* unseen_vein = game.spawn_interactive(L"BP_MiningSpot_Iron_C", 1);
    game.mod().ore_shown = ObjectSet{target(vein), target(unseen_vein)};
    report({target(vein)}, nullptr);
    report({target(vein)}, nullptr);
    EXPECT_TRUE(game.mod().readd_requests.empty());
    // The empty report makes the vein count as gone: it moves from sensor_ore_seen to
    // readd_requests.
    report({}, nullptr);
    EXPECT_EQ(game.mod().readd_requests, ObjectSet{target(vein)});
    EXPECT_TRUE(game.mod().sensor_ore_seen.empty());
}

TEST_F(SensorHook, HiddenOreVeinLosesItsOutlineEvenWithVeinsOff) {
    game.mod().highlight_ore_veins = false;
    game.mod().ore_hidden = ObjectSet{target(vein)};
    // The vein arrives as the action object, so the hidden set must be checked for that too. The
    // chest is in no set and stays untouched.
    report({target(chest)}, target(vein));
    EXPECT_EQ(removed(), (std::vector<UObject*>{target(vein)}));
}

// Forbidden objects in the sensor get the forbidden stencil; a forbidden action object apart from the
// sensor's focus keeps the game's outline and only switches the action colour, after the default one.
TEST_F(SensorHook, ForbiddenObjectsAndTheActionColour) {
    // In the focus case the pouch appears twice in adds because it is both the last target and the
    // action object; the chest is only a target and appears once. The vein, index 1, is not
    // forbidden and is expected in no case.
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
    game.spawn_collection(L"MPC_StencilColor");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.changes.clear();
        game.parameter_writes.clear();
        LanternwickMod& mod = game.mod();
        mod.highlight_forbidden = c.forbidden_colouring;
        mod.apply_stencil_colors = true;
        mod.colour_forbidden = {1.0f, 0.0f, 0.0f, 1.0f};
        // The mod lives through all cases, so ownership answers cached by one must not decide the
        // next.
        mod.ownership_cache.clear();
        // The chest has no relation set; its stencil 4 comes from this record of the last pass.
        // The record is also present with colouring off, where nothing may be added.
        mod.outlined_actors = {{address_of(target(chest)), OutlineRecord{target(chest), kStencilForbidden}}};
        game.relations[pouch] = kForbiddenRelation; // the action object's actor
        // The focus is stored as an actor, not as its target. Pointing it at the vein makes the
        // pouch an action object apart from the focus.
        game.world().write<UObject*>(game.sensor, 0x340, c.action_is_focus ? pouch : vein);

        report({target(chest), target(vein), target(pouch)}, target(pouch));

        std::vector<std::pair<UObject*, int>> expected;
        UObject* const actors[] = {chest, vein, pouch};
        for (const auto& [index, stencil] : c.adds) {
            expected.emplace_back(target(actors[index]), stencil);
        }
        EXPECT_EQ(added(), expected);
        // Order matters here: the default colour is written first and the forbidden one, if due,
        // after it, giving {false, true}. The exact float comparison works because
        // colour_forbidden was set to these same values.
        std::vector<bool> action_writes; // true: the forbidden colour
        for (const auto& write : game.parameter_writes) {
            if (write.parameter == L"Outline Action") {
                action_writes.push_back(write.colour.r == 1.0f && write.colour.g == 0.0f);
            }
        }
        EXPECT_EQ(action_writes,
                  c.action_turns_forbidden ? (std::vector<bool>{false, true}) : (std::vector<bool>{false}));
    }
}

// A malformed report counts as one without elements: the action object is still handled and nothing
// escapes into the game's call.
TEST_F(SensorHook, MalformedArrayCountsAsEmpty) {
    // Both elements are readable, so in the first two cases only the check of count against
    // capacity can keep the chest and the vein out.
    std::byte* elements = game.world().alloc_game_memory(16);
    game.world().write(elements, 0, target(chest));
    game.world().write(elements, 8, target(vein));
    const auto valid = reinterpret_cast<std::uintptr_t>(elements);
    UObject* gone = game.spawn_interactive(L"BP_Chest_C");
    game.world().destroy(gone); // its memory is unreadable now

    const struct {
        const char* name;
        std::uintptr_t data;
        std::int32_t count;
        std::int32_t capacity;
        // Expected rise of the fault count. Zero means the report was refused without a faulting
        // read; only the destroyed object's address gets as far as one.
        std::uint32_t faults;
    } cases[] = {
        {"count above capacity", valid, 2, 1, 0},
        {"negative count", valid, -1, 2, 0},
        {"implausible data", 0x1234, 2, 2, 0},
        {"null data", 0, 2, 2, 0},
        {"unreadable data", reinterpret_cast<std::uintptr_t>(gone), 2, 2, 2},
    };
    // While suspended, each element read would show up as a removal, so a list holding the pouch
    // alone proves that the array was taken as empty.
    game.mod().suspended = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.changes.clear();
        // The fault count carries over from case to case, so only the difference belongs to this
        // report.
        const std::uint32_t faults_before = game.mod().fault_log.count();
        game.sensor_report(c.data, c.count, c.capacity, target(pouch));
        EXPECT_EQ(removed(), (std::vector<UObject*>{target(pouch)}));
        EXPECT_EQ(game.mod().fault_log.count() - faults_before, c.faults);
        EXPECT_EQ(hook_errors(), 0u);
    }
}

} // namespace
} // namespace Lanternwick
