// The tick driver: key edges, the thirty-tick work, subsystem lookups, tracking requests, the start of the
// highlight pass after the player is found, the core-symbols warning and cache ageing.
#include "tests/support/mod_world.h"

#include <gtest/gtest.h>

namespace Lanternwick {
namespace {

using Sim::Host;
using Testing::ModWorld;

// Windows virtual-key codes, which run on from F1: F9 is 0x70 + 8 = 0x78. Tests that press F1 or
// F10 without setting a key rely on these being the mod's default toggle and report keys.
constexpr std::uint32_t kF1 = 0x70;
constexpr std::uint32_t kF9 = 0x78;
constexpr std::uint32_t kF10 = 0x79;

// Key and focus state is static in Host and outlives each ModWorld, so a key left down would leak
// into the next test. TearDown also runs after a failed assertion. A test that presses another key
// must add it to the list.
class TickDriver : public ::testing::Test {
protected:
    void TearDown() override {
        for (std::uint32_t key : {kF1, kF9, kF10}) {
            Host::set_key_down(key, false);
        }
        Host::set_focus(true);
    }
};

TEST_F(TickDriver, HoldingTheToggleKeyTogglesOnce) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    Host::set_key_down(kF1, true);
    // The toggle has to act on the change from up to down. Acting on every tick the key is held
    // would flip the switch 100 times, an even number, and leave it on.
    w.run_ticks(100);
    EXPECT_FALSE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(w.lines_containing(L"[LWK] highlighting OFF (hotkey)\n"), 1u);
    Host::set_key_down(kF1, false);
    // The key must be seen up for at least one tick, or the next press would look like the same
    // hold and toggle nothing.
    w.run_ticks(2);
    Host::set_key_down(kF1, true);
    w.run_ticks(2);
    EXPECT_TRUE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(w.lines_containing(L"[LWK] highlighting ON (hotkey)\n"), 1u);
}

// A key pressed while another program has the focus (a browser in front of the game) is not meant for the
// game: no toggle, no write-back, no report.
TEST_F(TickDriver, KeysActOnlyWhileTheGameHasTheFocus) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    Host::set_focus(false);
    Host::set_key_down(kF1, true);
    Host::set_key_down(kF10, true);
    w.run_ticks(40);
    EXPECT_TRUE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(w.lines_containing(L"(hotkey)"), 0u);
    EXPECT_EQ(w.lines_containing(L"[LWK][DIAG]"), 0u);

    // The keys are released before the focus comes back, and one tick passes with them up. The
    // press that follows is therefore a fresh edge and must toggle at once.
    Host::set_key_down(kF1, false);
    Host::set_key_down(kF10, false);
    Host::set_focus(true);
    w.run_ticks(1);
    Host::set_key_down(kF1, true);
    w.run_ticks(1);
    EXPECT_FALSE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(w.lines_containing(L"[LWK] highlighting OFF (hotkey)\n"), 1u);
}

TEST_F(TickDriver, NoHotkeyWhenTheKeyIsZero) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    // get() returns a reference, so this changes the live setting of the running mod and the next
    // tick already sees it.
    mod.settings.get<SettingId::ToggleKey>() = 0;
    Host::set_key_down(kF1, true);
    w.run_ticks(10);
    EXPECT_TRUE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(w.lines_containing(L"(hotkey)"), 0u);
}

TEST_F(TickDriver, TogglingOffTakesOutlinesDownInTheSameTick) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    // The outline subsystem is looked up on the thirtieth tick. Before that there would be no
    // object to send the removal to, and the trace would stay empty.
    w.run_ticks(30);
    UObject* target = w.game.outline_target(w.game.spawn_interactive({}));
    // Entered by hand because no pass has run yet: the first one comes at tick 210.
    mod.outlines.outlined_actors[address_of(target)] = OutlineRecord{target, kStencilDefault};
    w.game.clear_trace();
    Host::set_key_down(kF1, true);
    w.run_ticks(1);
    EXPECT_TRUE(mod.outlines.outlined_actors.empty());
    ASSERT_EQ(w.game.trace().size(), 1u);
    EXPECT_FALSE(w.game.trace()[0].add);
}

// Hold mode: on while the key is down, off at the release with the outlines taken down in that same tick;
// no log line per press, and the stored switch (and so the file) stays as it was.
TEST_F(TickDriver, HoldModeShowsWhileHeldAndTakesOutlinesDownAtTheRelease) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    mod.settings.get<SettingId::HotkeyMode>() = HotkeyMode::Hold;
    w.run_ticks(30);
    // The stored switch is still on here. In hold mode the key's state decides, so highlighting is
    // off until the key goes down.
    EXPECT_FALSE(mod.highlighting_on());
    Host::set_key_down(kF1, true);
    w.run_ticks(40);
    EXPECT_TRUE(mod.highlighting_on());

    UObject* target = w.game.outline_target(w.game.spawn_interactive({}));
    mod.outlines.outlined_actors[address_of(target)] = OutlineRecord{target, kStencilDefault};
    w.game.clear_trace();
    Host::set_key_down(kF1, false);
    w.run_ticks(1);
    EXPECT_FALSE(mod.highlighting_on());
    EXPECT_TRUE(mod.outlines.outlined_actors.empty());
    ASSERT_EQ(w.game.trace().size(), 1u);
    EXPECT_FALSE(w.game.trace()[0].add);

    EXPECT_TRUE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(w.lines_containing(L"(hotkey)"), 0u);
}

// Without a hotkey there is nothing to hold: the switch decides, as in toggle mode.
TEST_F(TickDriver, HoldModeWithoutAHotkeyFollowsTheSwitch) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    mod.settings.get<SettingId::HotkeyMode>() = HotkeyMode::Hold;
    mod.settings.get<SettingId::ToggleKey>() = 0;
    // No tick runs in this test, so the answer has to come from the settings at the moment of the
    // call. Both switch values are tried, since a fixed answer would satisfy one of them.
    EXPECT_TRUE(mod.highlighting_on());
    mod.settings.get<SettingId::HighlightEnabled>() = false;
    EXPECT_FALSE(mod.highlighting_on());
}

// One row binds the two keys, presses one key once and gives the number of report and toggle lines
// expected from that press.
struct DumpKeyCase {
    const char* label;
    std::uint32_t toggle_key;
    std::uint32_t report_key;
    std::uint32_t pressed;
    std::size_t reports;
    std::size_t toggles;
};

TEST_F(TickDriver, ReportKeyIsTheChosenOne) {
    const DumpKeyCase cases[] = {
        {"F9 writes the report", kF1, kF9, kF9, 1, 0},
        {"F10 no longer does", kF1, kF9, kF10, 0, 0},
        {"no report key", kF1, 0, kF10, 0, 0},
        {"one key toggles and reports", kF9, kF9, kF9, 1, 1},
    };
    for (const auto& c : cases) {
        // A new world for each row starts with an empty log, so the counts belong to that row
        // alone.
        ModWorld w;
        LanternwickMod& mod = w.start();
        mod.settings.get<SettingId::ToggleKey>() = c.toggle_key;
        mod.settings.get<SettingId::DumpKey>() = c.report_key;
        w.run_ticks(2);
        Host::set_key_down(c.pressed, true);
        // Five ticks of holding must still give one report. With the two before and the one after,
        // the row takes 8 ticks, short of the thirtieth on which the player would be found and the
        // report would grow.
        w.run_ticks(5);
        // Released inside the loop because the key state is shared between worlds and would
        // otherwise carry over into the next row.
        Host::set_key_down(c.pressed, false);
        w.run_ticks(1);
        // Before the player is found a report is its first line and the state.
        EXPECT_EQ(w.lines_containing(L"[LWK][DIAG] no player / location fn\n"), c.reports) << c.label;
        EXPECT_EQ(w.lines_containing(L"[LWK][DIAG] state: highlighting "), c.reports) << c.label;
        EXPECT_EQ(w.lines_containing(L"(hotkey)"), c.toggles) << c.label;
    }
}

TEST_F(TickDriver, SubsystemsFoundAndBothClassesTracked) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    // One tick short of the lookup: nothing may be found at 29, and everything must be there at
    // 30.
    w.run_ticks(29);
    EXPECT_EQ(mod.outlines.outline_subsystem.Get(), nullptr);
    w.run_ticks(1);
    EXPECT_EQ(mod.outlines.outline_subsystem.Get(), w.game.subsystem(Sim::Subsystem::Outline));
    EXPECT_EQ(mod.driver.nearby_actors_subsystem.Get(), w.game.subsystem(Sim::Subsystem::NearbyActors));
    EXPECT_EQ(w.lines_containing(L"[LWK] tracking InteractiveObjectActor (alreadyTracking=false)\n"), 1u);
    EXPECT_EQ(w.lines_containing(L"[LWK] tracking GothicCharacter (alreadyTracking=false)\n"), 1u);
    EXPECT_EQ(w.game.tracked_classes().size(), 2u);
    EXPECT_EQ(w.lines_containing(L"[LWK] sensor hook registered\n"), 1u);
    // Ten more rounds of the thirty-tick work. The tracking and hook lines must not increase,
    // since neither step is repeated while the same subsystem lives.
    w.run_ticks(300);
    EXPECT_EQ(w.lines_containing(L"[LWK] tracking "), 2u);
    EXPECT_EQ(w.lines_containing(L"[LWK] sensor hook registered\n"), 1u);
}

// The game has written "already tracking" when the query faults: a faulted call says nothing, so the class
// is asked for again.
TEST_F(TickDriver, TrackingQueryThatFaultsCountsAsNotTracking) {
    ModWorld w;
    // Passed to process_event as raw parameter memory, so the class pointer has to come first,
    // followed by 24 zeroed bytes.
    struct {
        UClass* actor_class;
        std::uint8_t reserved[24];
    } track{w.game.klass(L"/Script/G1R.InteractiveObjectActor"), {}};
    // The test makes the game track the first class before the mod starts, so a query that worked
    // would answer true. The log line below must still say false, because the fault voids the
    // answer already written.
    w.world.process_event(w.game.subsystem(Sim::Subsystem::NearbyActors),
                          w.game.function(L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass"), &track);
    w.game.set_fault(L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass",
                     Sim::FaultKind::AccessViolationAfterPartialWrite);
    w.start();
    w.run_ticks(30);
    EXPECT_EQ(w.lines_containing(L"[LWK] tracking InteractiveObjectActor (alreadyTracking=false)\n"), 1u);
    EXPECT_EQ(w.lines_containing(L"[LWK] tracking GothicCharacter (alreadyTracking=false)\n"), 1u);
}

TEST_F(TickDriver, ReplacedNearbySubsystemIsAskedAgain) {
    ModWorld w;
    w.start();
    w.run_ticks(30);
    // The new instance knows nothing of the classes tracked by the old one. The next thirty-tick
    // lookup has to notice the change and ask again, which gives two tracking lines, one per
    // instance.
    w.game.remove_subsystem(Sim::Subsystem::NearbyActors);
    w.game.create_subsystem(Sim::Subsystem::NearbyActors);
    w.run_ticks(30);
    EXPECT_EQ(w.lines_containing(L"[LWK] tracking InteractiveObjectActor (alreadyTracking=false)\n"), 2u);
    EXPECT_EQ(w.mod->driver.nearby_actors_subsystem.Get(), w.game.subsystem(Sim::Subsystem::NearbyActors));
}

TEST_F(TickDriver, LastInstanceOfASubsystemIsUsed) {
    ModWorld w;
    // Adds a second instance beside the one the world already has, before the mod starts, so its
    // first lookup has two to choose from.
    w.game.create_subsystem(Sim::Subsystem::Outline);
    UObject* newest = w.game.subsystem(Sim::Subsystem::Outline);
    w.start();
    w.run_ticks(30);
    EXPECT_EQ(w.mod->outlines.outline_subsystem.Get(), newest);
}

TEST_F(TickDriver, PassWaitsOneHundredEightyTicksAfterThePlayerIsFound) {
    ModWorld w;
    LanternwickMod& mod = w.start();
    w.run_ticks(30);
    ASSERT_NE(mod.tracker.player.Get(), nullptr);
    // Found at tick 30, plus 180 ticks of waiting, gives 210.
    EXPECT_EQ(mod.driver.highlight_start_tick, 210);
    UFunction* location = w.game.function(L"/Script/Engine.Actor:K2_GetActorLocation");
    const std::uint64_t calls_at_found = w.world.call_count(location);
    // Ends at tick 209, the last one without a pass. The next tick is 210 and must read the
    // player's location, so the call count serves as the sign of a pass.
    w.run_ticks(179);
    EXPECT_EQ(w.world.call_count(location), calls_at_found);
    w.run_ticks(1);
    EXPECT_GT(w.world.call_count(location), calls_at_found);
}

TEST_F(TickDriver, MissingCoreSymbolWarnsOnceAndNeverPasses) {
    Sim::Game::Options options;
    options.omit = {L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius"};
    ModWorld w(options);
    w.start();
    // Far beyond tick 210, where passes would otherwise start, and long enough for a repeated
    // warning to show up in the count.
    w.run_ticks(1200);
    EXPECT_EQ(
        w.lines_containing(L"[LWK] WARNING: core symbols missing — highlighting disabled (interactive=true "
                           L"addOutline=true removeOutline=true getLocation=true findInRadius=false). A game "
                           L"update may have changed symbol names/offsets.\n"),
        1u);
    EXPECT_EQ(w.world.call_count(w.game.function(L"/Script/Engine.Actor:K2_GetActorLocation")), 0u);
}

TEST_F(TickDriver, LateUnlootableClassesAreReportedWhenTheyAppear) {
    Sim::Game::Options options;
    for (const wchar_t* name : {L"MeleeWeaponBase_Creature", L"HumanFists", L"HumanFoot", L"WatchFightWeapon",
                                L"FakeNoWeaponOrc", L"SkeletonMageWeapon", L"Sfb_Armor_L"}) {
        options.late_classes.insert(std::wstring(L"/Script/Angelscript.") + name);
    }
    // After engine init, so the init line reports 0 of 7, and early enough that the 200 ticks
    // below leave time to find the classes.
    options.late_class_tick = 45;
    ModWorld w(options);
    w.start();
    EXPECT_EQ(w.lines_containing(L"unlootable=0/7"), 1u);
    w.run_ticks(200);
    EXPECT_EQ(w.lines_containing(L"[LWK] unlootable classes resolved: 7/7\n"), 1u);
    // Searches without the numbers, so a line for a partial result, such as 3/7, would also be
    // counted and fail the test.
    EXPECT_EQ(w.lines_containing(L"[LWK] unlootable classes resolved:"), 1u);
}

TEST_F(TickDriver, SymbolLinesAtEngineInit) {
    ModWorld w;
    w.start();
    // Four expected lines, two of them split into adjacent literals that the language joins. A
    // comma lost between entries would merge two lines into one that never matches.
    for (const wchar_t* line :
         {L"[LWK] Symbols(2): itemVisual=true pouch=true container=true unlootable=7/7 itemType=true\n",
          L"[LWK] Symbols(3): ownItem=true ownObj=true findInRadius=true trackClass=true\n",
          L"[LWK] Symbols(MPC): setScalar=true setVector=true kmlCDO=true getContainerModule=true "
          L"dmlCDO=true\n",
          L"[LWK] Symbols: actor=true interactive=true character=true isDead=true isDefeated=true "
          L"addOutline=true "
          L"removeOutline=true getLocation=true\n"}) {
        EXPECT_EQ(w.lines_containing(line), 1u) << line;
    }
}

// Containers and loot bodies are counted before their switch is tested, so their count is kept while the
// switch is off; a pouch is never counted.
TEST_F(TickDriver, ContainersAndLootBodiesAreCountedWhileSwitchedOff) {
    const struct {
        const char* name;
        const wchar_t* class_name;
        void (*arrange)(LanternwickMod&);
        bool counted;
    } cases[] = {
        {"container", L"BP_Chest_C", [](LanternwickMod&) {}, true},
        {"container, containers off", L"BP_Chest_C",
         [](LanternwickMod& mod) { mod.settings.get<SettingId::HighlightContainers>() = false; }, true},
        {"loot body", L"BP_LootBody_Wolf_C", [](LanternwickMod&) {}, true},
        {"loot body, corpses off", L"BP_LootBody_Wolf_C",
         [](LanternwickMod& mod) { mod.settings.get<SettingId::HighlightCorpses>() = false; }, true},
        {"pouch", L"BP_Pouch_C", [](LanternwickMod&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModWorld w;
        LanternwickMod& mod = w.start();
        c.arrange(mod);
        // Every case gets the same filled container, one slot with 5 gold, so the class name and
        // the switch alone decide whether it is counted.
        Sim::InteractiveDesc chest;
        chest.class_name = c.class_name;
        chest.has_container = true;
        chest.slots = {Sim::ContainerSlot{0, {Sim::ContainerEntry{w.game.spawn_item(L"ItMi_Gold_C"), 5}}}};
        w.game.spawn_interactive(chest);
        // 30 ticks to find the player and 180 of waiting put the first pass at 210, which leaves
        // 30 ticks to spare.
        w.run_ticks(240); // the player search, its grace and a pass
        EXPECT_EQ(!mod.caches.container_loot_cache.empty(), c.counted);
    }
}

// Age is a difference that may wrap or be negative. Stamp -1 is the tick before 0, so at 600 it is
// 601 old and goes, while stamp 700 gives -100 and stays. Treating -100 as a huge unsigned age
// would drop entries that are newer than now.
TEST(CacheAgeing, EntryExactlyMaxAgeOldSurvives) {
    AnswerCache<LootCount> cache;
    cache.store(1, nullptr, 0, LootCount::of(1));                          // 600 old at tick 600: stays
    cache.store(2, nullptr, static_cast<TickStamp>(-1), LootCount::of(1)); // 601 old: goes
    cache.store(3, nullptr, 700, LootCount::of(1));                        // after now: stays
    cache.prune(600, kMaxCacheAge);
    EXPECT_EQ(cache.count(1), 1u);
    EXPECT_EQ(cache.count(2), 0u);
    EXPECT_EQ(cache.count(3), 1u);
    // The entry stored at tick 0 is now 1200 old, twice the age it survived at before, so
    // surviving one prune doesn't protect it from the next.
    cache.prune(1200, kMaxCacheAge);
    EXPECT_EQ(cache.count(1), 0u);
}

} // namespace
} // namespace Lanternwick
