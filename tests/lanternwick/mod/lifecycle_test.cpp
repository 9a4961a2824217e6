// Start, engine init and uninstall of the mod object.
#include "mod/version.h"
#include "tests/support/mod_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// C linkage leaves parameter types out of the symbol name, so the linker won't notice if these
// declarations drift from the definitions. Keep both signatures in step by hand.
extern "C" RC::CppUserModBase* start_mod();
extern "C" void uninstall_mod(RC::CppUserModBase* mod);

namespace Lanternwick {
namespace {

using Testing::ModWorld;

TEST(Lifecycle, EntryPointsBuildAndDestroyTheModObject) {
    ModWorld w;
    RC::CppUserModBase* mod = start_mod();
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->ModName, L"Lanternwick");
    EXPECT_EQ(mod->ModVersion, kModVersion);
    EXPECT_EQ(mod->ModDescription,
              L"Lanternwick — highlights interactable world objects at a configurable range");
    EXPECT_EQ(mod->ModAuthors, L"Orlin");
    EXPECT_EQ(mod->ModIntendedSDKVersion, L"3.0.1"); // the host version of the headers it was built with
    // Compares just the last two log lines, so whatever was logged before the mod was built
    // doesn't matter. The log must hold at least two lines for this iterator arithmetic to be
    // valid.
    const std::vector<std::wstring> started(w.host.log().end() - 2, w.host.log().end());
    EXPECT_EQ(started, (std::vector<std::wstring>{L"[LWK] Loaded.\n",
                                                  L"[LWK] Version: " + std::wstring(kModVersion) + L"\n"}));
    uninstall_mod(mod);
    uninstall_mod(nullptr);
}

TEST(Lifecycle, DestroyedBeforeEngineInitMakesNoCalls) {
    ModWorld w;
    // Builds the object directly instead of through start(), so uninstall has to cope with a mod
    // that never registered a callback or looked up a subsystem.
    w.mod = std::make_unique<LanternwickMod>();
    w.uninstall();
    EXPECT_TRUE(w.game.trace().empty());
    EXPECT_EQ(w.host.tick_callback_count(), 0u);
}

TEST(Lifecycle, EngineInitRegistersOneTickCallback) {
    ModWorld w;
    w.start();
    EXPECT_EQ(w.lines_containing(L"[LWK] Hooks registered: 1\n"), 1u);
    ASSERT_EQ(w.host.registered_options().size(), 1u);
    const auto& options = w.host.registered_options().front();
    EXPECT_FALSE(options.bOnce);
    EXPECT_TRUE(options.bReadonly);
    EXPECT_EQ(options.OwnerModName, L"Lanternwick");
    EXPECT_EQ(options.HookName, L"LWN_Tick");
    w.run_ticks(3);
    // The driver counts its own callbacks, so 3 here shows that the registration stays active
    // after its first tick.
    EXPECT_EQ(w.mod->driver.tick_count, 3u);
    w.uninstall();
    EXPECT_EQ(w.host.tick_callback_count(), 0u);
}

TEST(Lifecycle, FailedRegistrationLeavesTheModIdle) {
    ModWorld w;
    w.host.set_tick_registration_fails(true);
    w.start();
    EXPECT_EQ(w.lines_containing(L"[LWK] Hooks registered: 0\n"), 1u);
    w.run_ticks(60);
    EXPECT_EQ(w.mod->driver.tick_count, 0u);
}

TEST(Lifecycle, UninstallTakesDownEveryUsableOutlineBeforeUnregistering) {
    Sim::Game::Options options;
    options.sensor_period = 0;
    ModWorld w(options);
    LanternwickMod& mod = w.start();
    w.run_ticks(30); // finds the subsystems
    UObject* kept = w.game.outline_target(w.game.spawn_interactive({}));
    UObject* gone_actor = w.game.spawn_interactive({});
    UObject* gone = w.game.outline_target(gone_actor);
    // Records go straight into the map, keyed by target address, so uninstall finds two outlines
    // although no highlight pass has run.
    for (UObject* target : {kept, gone}) {
        mod.outlines.outlined_actors[address_of(target)] = OutlineRecord{target, kStencilDefault};
    }
    // Destroying the actor leaves its record stale in the map. Of the two records only the kept
    // one may lead to a call, hence a trace of exactly one removal.
    w.game.destroy(gone_actor);
    w.game.clear_trace();

    w.uninstall();
    ASSERT_EQ(w.game.trace().size(), 1u);
    EXPECT_FALSE(w.game.trace()[0].add);
    EXPECT_EQ(w.game.trace()[0].target, kept);
    EXPECT_EQ(w.host.tick_callback_count(), 0u);
    EXPECT_EQ(w.world.outstanding_engine_blocks(), 0u);
    EXPECT_TRUE(w.world.violations().empty());
}

TEST(Lifecycle, SensorHookAfterUninstallReachesNothing) {
    Sim::Game::Options options;
    options.sensor_period = 1;
    ModWorld w(options);
    w.start();
    w.run_ticks(30);
    // Without an installed hook the rest of the test would pass while proving nothing, so this
    // stops it early.
    ASSERT_TRUE(w.mod->driver.sensor_hook_installed);
    w.uninstall();
    const std::size_t lines = w.host.log().size();
    w.game.run_sensor();
    w.run_ticks(5);
    EXPECT_EQ(w.host.log().size(), lines);
    EXPECT_TRUE(w.world.violations().empty());
}

// Two mod objects in one process (a reload while the old one is still alive) count and number their own
// faults: one's faults never show in the other's report.
TEST(Lifecycle, TwoModObjectsKeepTheirOwnFaults) {
    ModWorld w;
    LanternwickMod& first = w.start();
    // Declared after the world, so it is destroyed first, while the simulated game it refers to
    // still exists.
    LanternwickMod second;
    second.on_unreal_init();
    w.run_ticks(30); // both find the player
    w.game.set_fault(L"/Script/Engine.Actor:K2_GetActorLocation", Sim::FaultKind::AccessViolation);

    second.write_report();
    EXPECT_EQ(second.fault_log.count(), 1u);
    EXPECT_EQ(first.fault_log.count(), 0u);
    first.write_report();
    EXPECT_EQ(first.fault_log.count(), 1u);
    // Each object logs its fault as number 1. A counter shared by both would have logged #1 and
    // then #2.
    EXPECT_EQ(w.lines_containing(L"swallow #1\n"), 2u);
    EXPECT_EQ(w.lines_containing(L"swallow #2\n"), 0u);
}

} // namespace
} // namespace Lanternwick
