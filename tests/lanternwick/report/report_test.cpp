// The F10 report: its lines, byte for byte, and that it leaves the mod's state as it found it.
#include "game/functions.h"
#include "host/guard.h"
#include "mod/version.h"
#include "report/report_state.h"
#include "tests/support/highlight_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace Lanternwick {
namespace {

using Sim::LifeState;
using Testing::HighlightWorld;

// The lines the report wrote.
std::vector<std::wstring> report(HighlightWorld& w) {
    // The position is kept as an index, because the log grows during the call and growth can
    // invalidate an iterator. Lines logged while the world was built or arranged lie before it and
    // are not returned.
    const std::size_t before = w.log().size();
    w.m().write_report();
    return {w.log().begin() + static_cast<std::ptrdiff_t>(before), w.log().end()};
}

// The camera looks at the player, whose class the header names.
std::wstring header(std::uint32_t swallows) {
    // The radius and the flags are fixed text, so this header fits a report made with a player who
    // is found, not suspended and looked at by the camera.
    return L"[LWK][DIAG] ===== dump @500u (suspended=0 playerValid=1 viewIsPlayer=1 "
           L"viewTarget=PlayerCharacterBP_C swallows=" +
           std::to_wstring(swallows) + L") =====\n";
}

// The report's state line, for the default settings.
std::wstring state(const std::wstring& highlighting) {
    return L"[LWK][DIAG] state: highlighting " + highlighting + L" | mode toggle | range 500 | version " +
           std::wstring(kModVersion) + L"\n";
}

// Nothing but the player near the player: he is counted among the characters, and has no line of his own.
TEST(Report, EmptyNeighbourhoodStillGivesEveryFrameLine) {
    HighlightWorld w;
    // Taken before the report runs: EXPECT_EQ does not fix which of its operands is evaluated
    // first, so reading the count inside the expected list could give the value from after the
    // report.
    const std::uint32_t swallows = w.m().fault_log.count();
    EXPECT_EQ(report(w),
              (std::vector<std::wstring>{header(swallows), state(L"ON"), L"[LWK][DIAG] interactive: 0\n",
                                         L"[LWK][DIAG] characters: 1\n", L"[LWK][DIAG] ===== end =====\n"}));
}

// Each case takes away one thing the report needs. What remains is the reason and the state line,
// with no header, counts or end line.
TEST(Report, StopsEarlyWithoutPlayerOrLocation) {
    const struct {
        const char* name;
        void (*arrange)(HighlightWorld&);
        const wchar_t* line;
    } cases[] = {
        {"no player", [](HighlightWorld& w) { w.m().tracker.player.Reset(); },
         L"[LWK][DIAG] no player / location fn\n"},
        {"no location function",
         [](HighlightWorld& w) { w.m().symbols.set(GameFunctions::kGetLocation, nullptr); },
         L"[LWK][DIAG] no player / location fn\n"},
        {"location faults",
         [](HighlightWorld& w) {
             // Here the function is still found and it is the call that faults, which is why the
             // expected line differs from that of the missing symbol.
             w.game.set_fault(L"/Script/Engine.Actor:K2_GetActorLocation", Sim::FaultKind::AccessViolation);
         },
         L"[LWK][DIAG] location read failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightWorld w;
        c.arrange(w);
        std::vector<std::wstring> lines = report(w);
        // A faulting location read is also reported by the guard.
        std::erase_if(lines, [](const std::wstring& line) { return line.starts_with(L"[LWK] guarded"); });
        // The expected state line comes from the mod's own formatter, so this checks that the line
        // is present and last. Its wording is checked against literal text in the next test.
        EXPECT_EQ(lines, (std::vector<std::wstring>{c.line, report_state_line(w.m().reported_state())}));
    }
}

// The state line says why nothing is outlined, the first reason that holds, and what the settings put in
// force.
TEST(Report, StateLineSaysWhyNothingIsOutlined) {
    // Each text is the beginning of what follows "highlighting ", so a case can stop before the
    // range or the version when they add nothing to it.
    const struct {
        const char* name;
        void (*arrange)(LanternwickMod&);
        const wchar_t* line;
    } cases[] = {
        {"switched off",
         [](LanternwickMod& m) {
             // Two reasons hold here, switched off and suspended. The expected line names the
             // switch, which pins down their order.
             m.settings.get<SettingId::HighlightEnabled>() = false;
             m.tracker.suspended = true;
         },
         L"OFF (switched off with the hotkey or by HighlightEnabled=false) | mode toggle | range 500"},
        {"hold key up",
         [](LanternwickMod& m) {
             m.settings.get<SettingId::HotkeyMode>() = HotkeyMode::Hold;
             // A fractional range is printed with its fraction, 750.5, while the default prints as
             // plain 500.
             m.settings.get<SettingId::Range>() = 750.5f;
         },
         L"OFF (hold mode: it shows only while the hotkey is held) | mode hold | range 750.5"},
        {"hold key down",
         [](LanternwickMod& m) {
             m.settings.get<SettingId::HotkeyMode>() = HotkeyMode::Hold;
             // The flag the driver keeps for the key is set directly, so no key press or tick has
             // to be simulated.
             m.driver.hotkey_was_down = true;
         },
         L"ON | mode hold | range 500"},
        {"hold mode without a hotkey follows the switch",
         [](LanternwickMod& m) {
             m.settings.get<SettingId::HotkeyMode>() = HotkeyMode::Hold;
             // Code 0 means no hotkey. There is then no key to hold, so hold mode falls back on
             // HighlightEnabled, which is on by default.
             m.settings.get<SettingId::ToggleKey>() = 0;
         },
         L"ON | mode hold | range 500"},
        {"suspended", [](LanternwickMod& m) { m.tracker.suspended = true; },
         L"ON but paused (you do not control your character: dialogue or loot screen) | mode toggle"},
        {"core symbol missing",
         [](LanternwickMod& m) { m.symbols.set(GameFunctions::kFindInRadius, nullptr); },
         L"ON but stopped (game functions missing; see the WARNING line) | mode toggle"},
        {"grace after the player was found",
         [](LanternwickMod& m) {
             // One tick past the current count is the shortest grace: at tick 40 the start would
             // be 41, still ahead when the report is written.
             m.driver.highlight_start_tick = static_cast<std::int32_t>(m.driver.tick_count) + 1;
         },
         L"ON, starting (the first outlines come a few seconds after the player is found) | mode toggle"},
        {"no player", [](LanternwickMod& m) { m.tracker.player.Reset(); },
         L"ON but waiting (the player character is not found yet) | mode toggle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightWorld w;
        c.arrange(w.m());
        const std::vector<std::wstring> lines = report(w);
        ASSERT_GE(lines.size(), 2u);
        // A find result of 0 means the line starts with the expected text; a match further along
        // would give another position and fail.
        EXPECT_EQ(lines[1].find(L"[LWK][DIAG] state: highlighting " + std::wstring(c.line)), 0u) << lines[1];
    }
}

TEST(Report, SearchesWithinFiveHundredUnitsAndRestoresTheRange) {
    HighlightWorld w;
    std::vector<float> radii;
    // The hook sees the arguments of each radius search, so the test checks what the game function
    // was asked for and not just what the report printed. It keeps a reference to radii, which
    // must outlive the searches.
    w.world.add_post_hook(
        w.game.function(L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius"),
        [&radii](RC::Unreal::UnrealScriptFunctionCallableContext& context, void*) {
            float radius = 0.0f;
            // The radius is copied from byte 32 of the call's raw parameter block. The offset has
            // to agree with the parameter layout of the searched function, or the test reads some
            // other argument.
            std::memcpy(&radius, context.TheStack.Locals() + 32, sizeof(radius));
            radii.push_back(radius);
        },
        nullptr);
    // A value unlike the report's own 500, which is also the default. A search using the setting
    // would record 1234, and a report that reset the setting to its default would leave 500.
    w.m().settings.get<SettingId::Range>() = 1234.0f;
    report(w);
    // One report makes two searches, and both must use the fixed radius.
    EXPECT_EQ(radii, (std::vector<float>{500.0f, 500.0f}));
    EXPECT_EQ(w.m().settings.get<SettingId::Range>(), 1234.0f);
}

TEST(Report, ListsObjectsCharactersAndWhatTheyHold) {
    HighlightWorld w;
    UObject* gold = w.gold();
    Sim::InteractiveDesc chest_desc;
    chest_desc.has_container = true;
    // One slot of type 3 holding five gold, which the report prints as "x5 | slotType=3".
    chest_desc.slots = {{3, {{gold, 5}}}};
    UObject* chest = w.game.spawn_interactive(chest_desc);
    w.pass(); // the chest is outlined; the pouch comes after the pass and is not
    UObject* pouch = w.spawn_interactive(L"PouchActor");

    // Sword and ore are two objects of the same gold class, so the object name alone tells the
    // inventory item from the container entry in the expected lines.
    UObject* sword = w.gold();
    UObject* ore = w.gold();
    Sim::CharacterDesc corpse_desc;
    corpse_desc.state = LifeState::Dead;
    // The corpse holds one item in its inventory and another in a container slot, to bring out
    // both forms of item line: the first ends in the unlootable and junkWeapon flags, the second
    // carries a slot type.
    corpse_desc.items = {sword};
    corpse_desc.has_container = true;
    corpse_desc.slots = {{7, {{ore, 2}}}};
    UObject* corpse = w.game.spawn_character(corpse_desc);
    UObject* living = w.spawn_character(LifeState::Alive);

    const auto name = [&](UObject* object) { return w.world.object_name(object); };
    // Read after the pass, so that whatever the pass added to the count is in the expected header,
    // and before the report for the same reason as in the first test.
    const std::uint32_t swallows = w.m().fault_log.count();
    // The three characters are the player, the corpse and the living one. The player has no line,
    // and the living one has a line with count=1 but no item lines under it.
    const std::vector<std::wstring> expected{
        header(swallows),
        state(L"ON"),
        L"[LWK][DIAG] interactive: 2\n",
        L"[LWK][DIAG] INT " + name(chest) + L" | BP_Chest_C | kind=container count=1 forbidden=0 stencil=1\n",
        L"[LWK][DIAG]     item " + name(gold) + L" x5 | slotType=3 | cls ItMi_Gold_C\n",
        L"[LWK][DIAG] INT " + name(pouch) + L" | PouchActor | kind=pouch count=-1 forbidden=0 stencil=-1\n",
        L"[LWK][DIAG] characters: 3\n",
        L"[LWK][DIAG] CHR " + name(corpse) + L" | GothicCharacter | dead=1 defeated=0 count=1 stencil=-1\n",
        L"[LWK][DIAG]     item " + name(sword) + L" | cls ItMi_Gold_C | unlootable=0 junkWeapon=0\n",
        L"[LWK][DIAG]     item " + name(ore) + L" x2 | slotType=7 | cls ItMi_Gold_C\n",
        L"[LWK][DIAG] CHR " + name(living) + L" | GothicCharacter | dead=0 defeated=0 count=1 stencil=-1\n",
        L"[LWK][DIAG] ===== end =====\n",
    };
    EXPECT_EQ(report(w), expected);
    // The pouch was listed but must not have been outlined by the report: the chest from the
    // earlier pass is still the one outlined actor.
    EXPECT_EQ(w.m().outlines.outlined_actors.size(), 1u);
}

// Listings whose counts are out of bounds are skipped whole; a slot out of bounds only leaves that slot out.
TEST(Report, ListingsOutOfBoundsAreSkipped) {
    // The corpse has one inventory item and one container entry, so two item lines are the full
    // listing. Each bad count removes one of them, which shows that the inventory and the
    // container are judged apart.
    const struct {
        const char* name;
        std::optional<std::int32_t> inventory_count;
        std::int32_t slot_count;
        std::int32_t entry_count;
        std::size_t item_lines;
    } cases[] = {
        {"within bounds", std::nullopt, 1, 1, 2},
        {"inventory of 4097", 4097, 1, 1, 1},
        {"65 slots", std::nullopt, 65, 1, 1},
        {"257 entries in the only slot", std::nullopt, 1, 257, 1},
    };
    using namespace Sim::GameLayout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightWorld w;
        Sim::CharacterDesc desc;
        desc.state = LifeState::Dead;
        desc.items = {w.gold()};
        desc.has_container = true;
        desc.slots = {w.slot(0, 1)};
        UObject* corpse = w.game.spawn_character(desc);
        UObject* module = w.game.container_module(corpse);
        auto* slot = w.world.read<std::byte*>(module, kModuleSlots);
        // The counts are overwritten in memory after the spawn, with no data behind them. A report
        // that believed 257 entries would read past the single real one.
        w.world.write(slot, kSlotEntryCount, c.entry_count);
        // The slot count lies 8 bytes into the array, right behind the pointer to its first slot
        // that was read above.
        w.world.write(module, kModuleSlots + 8, c.slot_count);
        w.game.set_inventory_reported_count(corpse, c.inventory_count);
        std::size_t item_lines = 0;
        for (const std::wstring& line : report(w)) {
            item_lines += line.starts_with(L"[LWK][DIAG]     item") ? 1 : 0;
        }
        EXPECT_EQ(item_lines, c.item_lines);
    }
}

TEST(Report, ASlotThatCannotBeReadIsLeftOutOfTheListingAndTheOthersListed) {
    const struct {
        const char* name;
        std::int32_t entry_count;
        bool implausible_entries;
    } cases[] = {
        {"257 entries", 257, false},
        {"a negative count", -1, false},
        {"an implausible entry array", 1, true},
    };
    using namespace Sim::GameLayout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HighlightWorld w;
        Sim::CharacterDesc desc;
        desc.state = LifeState::Dead;
        desc.has_container = true;
        // The slot types differ so that the lines show which slots survived: type 0 is the one
        // damaged below, 5 and 6 stay intact.
        desc.slots = {w.slot(0, 1), w.slot(5, 1), w.slot(6, 1)};
        UObject* corpse = w.game.spawn_character(desc);
        UObject* module = w.game.container_module(corpse);
        auto* first_slot = w.world.read<std::byte*>(module, kModuleSlots);
        w.world.write(first_slot, kSlotEntryCount, c.entry_count);
        if (c.implausible_entries) {
            // The entry count in this case is 1, which is acceptable, so the bad pointer alone
            // must rule the slot out. It is not null, so a plain null check would let it through.
            w.world.write(first_slot, kSlotEntries, std::uintptr_t{0x1234});
        }
        std::vector<std::wstring> listed;
        for (const std::wstring& line : report(w)) {
            if (line.starts_with(L"[LWK][DIAG]     item")) {
                // The object name before the slot type is cut off. A line without "slotType="
                // would make substr throw, so an inventory line turning up here fails the test
                // too.
                listed.push_back(line.substr(line.find(L"slotType=")));
            }
        }
        EXPECT_EQ(listed, (std::vector<std::wstring>{L"slotType=5 | cls ItMi_Gold_C\n",
                                                     L"slotType=6 | cls ItMi_Gold_C\n"}));
    }
}

} // namespace
} // namespace Lanternwick
