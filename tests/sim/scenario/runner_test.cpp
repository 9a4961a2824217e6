// The runner end to end: the real executable with the real mod library in scenarios, its exit codes and
// what the mod logs; and, with a stand-in mod linked in, that contract violations and unfreed engine arrays
// fail a run and name the tick.
#include "mod/version.h"
#include "sim/scenario/format/text.h"
#include "sim/scenario/run/runner.h"
#include "tests/sim/scenario/sim_process.h"

#include "Mod/CppUserModBase.hpp"
#include "Unreal/FMemory.hpp"
#include "Unreal/Hooks/Hooks.hpp"
#include "Unreal/UFunction.hpp"
#include "Unreal/UObjectGlobals.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace Lanternwick::Sim {
namespace {

using testing::HasSubstr;
using Testing::run_sim;
using Testing::ScratchFolder;
using Testing::SimRun;

// --- the executable in scenarios

struct EndToEnd {
    // Becomes the last part of the gtest name through the generator at the instantiation, so it
    // has to be unique within the table and made of letters, digits or underscores; gtest aborts
    // on a duplicate or on other characters.
    const char* name;
    // The text is written to scenario.json exactly as it stands, so its line breaks count:
    // messages name the line, and MalformedScenario expects scenario.json:3 because its faulty
    // object follows two line ends. Rewrapping such a text changes the number that err must hold.
    const char* scenario; // null: the default scene
    // Options only, or a scenario path given by hand where the row tests the path itself. The path
    // of the written scenario.json is appended behind these, so an option that needs a value must
    // have it here or it would swallow the path.
    std::vector<std::string> arguments;
    // Compared exactly. A row for a refused input expects kRunSetupError, while one whose outlines
    // differ from its expectations gets kRunOutcomeFailed, so the two kinds of failure cannot be
    // mistaken for each other.
    int exit_code;
    // Each entry is searched for on its own, so the order of the entries proves nothing. To assert
    // that lines follow one another, put them into one string with the line ends inside, as
    // SeedAndOptionsComeFirst does.
    std::vector<std::string> out;                                  // each appears on standard output
    // An empty list leaves standard error unchecked; it does not demand silence.
    std::vector<std::string> err;                                  // each appears on standard error
    // A count of 0 is how a row asserts that something is absent, such as no "[LWK]" line after
    // --check. The default lets rows without counts leave the field out.
    std::vector<std::pair<std::string, std::size_t>> counted = {}; // lines of standard output, and how often
};

// Rows are filled by position, so a new field belongs at the end with a default. Ticks in a row
// depend on each other: in HoldModeShowsWhileHeldWithoutWritingTheFile the key goes down at tick
// 230 for 60 ticks, so the box is outlined at 280 and no longer at 290. In
// KeysActOnlyWhileTheGameHasTheFocus the presses at 20 and 40 fall between losing the focus at 10
// and regaining it at 60, which leaves one highlighting line, from tick 80. Rows using strerror
// take the wording of the C library they run on.
const EndToEnd kEndToEnd[] = {
    {"DefaultScene",
     nullptr,
     {},
     kRunPassed,
     {"[LWK] Loaded.\n", "[LWK] player lost control (dialogue/loot?) — suspending. viewTarget=BP_Npc_C\n",
      "[LWK] player regained control — resuming.\n", "[LWK] highlighting OFF (hotkey)\n",
      "[LWK] highlighting ON (hotkey)\n", "[LWK][DIAG] ===== end =====\n",
      "[SIM] outline table at tick 1200: ",
      "[SIM]   stolen_gold (WorldItem_OwnedGold) stencil=4 (placed by the mod)\n",
      " us of its own processor time at tick ",
      " us in the reference engine's record keeping around its calls, by the wall clock)\n"},
     {},
     {{"[LWK][DIAG] ===== end =====\n", 1},
      {"[LWK] highlighting OFF (hotkey)\n", 1},
      {"[SIM] mod's worst tick: ", 1}}},
    {"WorstTickOfAModWithoutATickCallback",
     R"({ "ticks": 5, "host": { "tick_registration_fails": true } })",
     {},
     kRunPassed,
     {"[SIM] mod's worst tick: none, no tick callback of the mod ran\n"},
     {}},
    {"KeysActOnlyWhileTheGameHasTheFocus",
     R"({ "ticks": 200, "settings": [ "Range=300" ], "events": [
          { "tick": 10, "do": "focus", "focus": false },
          { "tick": 20, "do": "press", "key": "F1" },
          { "tick": 40, "do": "press", "key": "F10" },
          { "tick": 60, "do": "focus", "focus": true },
          { "tick": 80, "do": "press", "key": "F1" } ] })",
     {"--print-settings"},
     kRunPassed,
     {"[LWK] highlighting OFF (hotkey)\n", "HighlightEnabled=false"},
     {},
     {{"[LWK] highlighting", 1}, {"[LWK][DIAG]", 0}}},
    {"SeedAndOptionsComeFirst",
     R"({ "ticks": 5 })",
     {"--seed", "42"},
     kRunPassed,
     {"[SIM] seed 42\n[SIM] scenario: "},
     {}},
    {"MemoryOptionOverridesTheScenario",
     R"({ "ticks": 5, "memory": "strict" })",
     {"--memory", "packed"},
     kRunPassed,
     {", memory packed, "},
     {}},
    {"MemoryOptionOutsideItsList",
     R"({ "ticks": 5 })",
     {"--memory", "loose"},
     kRunSetupError,
     {},
     {"--memory"}},
    {"MalformedScenario",
     "{\n  \"ticks\": 60,\n  \"world\": { \"objects\": [ { \"id\": \"a\", } ] }\n}\n",
     {},
     kRunSetupError,
     {},
     {"scenario.json:3: malformed JSON"}},
    {"UnknownSymbolPath",
     "{\n  \"missing_symbols\": [\n    \"/Script/G1R.OutlineSubsystem:AddOutlines\"\n  ]\n}\n",
     {},
     kRunSetupError,
     {},
     {"scenario.json:3: missing_symbols: the game has no class, function or default object"}},
    {"EventThatDoesNotFitTheGame",
     R"({ "ticks": 10, "world": { "objects": [ { "id": "box", "kind": "chest" } ] },
          "events": [ { "tick": 3, "do": "kill", "id": "box" } ] })",
     {},
     kRunSetupError,
     {},
     {"scenario.json:2: the game refused this event: not a character"}},
    {"SecondSubsystemInstanceIsRefused",
     "{ \"ticks\": 10, \"events\": [\n"
     "  { \"tick\": 2, \"do\": \"remove_subsystem\", \"subsystem\": \"ownership\" },\n"
     "  { \"tick\": 3, \"do\": \"create_subsystem\", \"subsystem\": \"ownership\" },\n"
     "  { \"tick\": 4, \"do\": \"create_subsystem\", \"subsystem\": \"ownership\" } ] }\n",
     {},
     kRunSetupError,
     {},
     {"scenario.json:4: create_subsystem: an instance of the ownership subsystem is alive"}},
    {"SettingsEditedAndTouchedAreReloaded",
     R"({ "ticks": 100, "settings": "Range = 500\n",
          "events": [ { "tick": 40, "do": "write_settings", "text": ["Range = 800"] },
                      { "tick": 70, "do": "touch_settings" } ] })",
     {},
     kRunPassed,
     {},
     {},
     {{"[LWK] settings.ini changed — applied live.\n", 2}}},
    {"HotkeyStateIsWrittenBack",
     R"({ "ticks": 20, "settings": ["HighlightEnabled=true"],
          "events": [ { "tick": 10, "do": "press", "key": "F1" } ] })",
     {"--print-settings"},
     kRunPassed,
     {"[LWK] highlighting OFF (hotkey)\n", "[SIM] settings.ini at the end:\nHighlightEnabled=false"},
     {}},
#if defined(__linux__)
    // The immutable attribute is a Linux file system's.
    {"ImmutableSettingsStopEvenTheSuperuser",
     R"({ "ticks": 20, "settings": ["HighlightEnabled=true"],
          "events": [ { "tick": 5, "do": "settings_read_only", "read_only": true, "by": "immutable" },
                      { "tick": 10, "do": "press", "key": "F1" } ] })",
     {"--print-settings"},
     kRunPassed,
     {"[LWK] highlighting OFF (hotkey)\n", "[SIM] settings.ini at the end:\nHighlightEnabled=true"},
     {}},
    {"ImmutableWithoutASettingsFile",
     "{\n  \"ticks\": 20,\n  \"events\": [\n"
     "    { \"tick\": 5, \"do\": \"settings_read_only\", \"read_only\": true, \"by\": \"immutable\" } ]\n}\n",
     {},
     kRunSetupError,
     {},
     {"scenario.json:4: there is no settings.ini to make immutable"}},
#endif
    {"MissingCoreSymbolDisablesHighlighting",
     R"({ "ticks": 300, "missing_symbols": [ "/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius" ] })",
     {},
     kRunPassed,
     {"[LWK] WARNING: core symbols missing — highlighting disabled (interactive=true addOutline=true "
      "removeOutline=true getLocation=true findInRadius=false). A game update may have changed symbol "
      "names/offsets.\n"},
     {}},
    {"LateUnlootableClasses",
     R"({ "ticks": 120, "game": { "late_class_tick": 50, "late_classes": [
            "/Script/Angelscript.MeleeWeaponBase_Creature", "/Script/Angelscript.HumanFists",
            "/Script/Angelscript.HumanFoot", "/Script/Angelscript.WatchFightWeapon",
            "/Script/Angelscript.FakeNoWeaponOrc", "/Script/Angelscript.SkeletonMageWeapon",
            "/Script/Angelscript.Sfb_Armor_L" ] } })",
     {},
     kRunPassed,
     {"unlootable=0/7", "[LWK] unlootable classes resolved: 7/7\n"},
     {}},
    {"LateClassesInGroupsLoadEachAtItsTick",
     R"({ "ticks": 300, "game": { "late_class_groups": [
            { "tick": 50, "classes": [ "/Script/Angelscript.MeleeWeaponBase_Creature",
                                       "/Script/Angelscript.HumanFists", "/Script/Angelscript.HumanFoot" ] },
            { "tick": 250, "classes": [ "/Script/Angelscript.WatchFightWeapon",
                                        "/Script/Angelscript.FakeNoWeaponOrc",
                                        "/Script/Angelscript.SkeletonMageWeapon",
                                        "/Script/Angelscript.Sfb_Armor_L" ] } ] } })",
     {},
     kRunPassed,
     {"unlootable=0/7", "[LWK] unlootable classes resolved: 3/7\n",
      "[LWK] unlootable classes resolved: 7/7\n"},
     {}},
    {"SensorOnlyOnAPlayerClass",
     "{\n  \"world\": { \"characters\": [\n    { \"id\": \"npc\", \"sensor\": true } ] }\n}\n",
     {"--check"},
     kRunSetupError,
     {},
     {"scenario.json:3: character \"npc\": \"BP_Npc_C\" is not a player class"}},
    {"FaultingGameFunctionIsSurvived",
     R"({ "ticks": 300, "world": { "characters": [
            { "id": "corpse", "state": "dead", "location": [100, 0, 0], "inventory": [ "ItMi_Gold_C" ] } ] },
          "events": [ { "tick": 1, "do": "fault", "function": "/Script/G1R.GothicCharacter:IsDead",
                        "kind": "access_violation" } ] })",
     {},
     kRunPassed,
     {"[LWK] guarded game call faulted (SEH 0xC0000005) at [IsDead] obj=0x"},
     {}},
    {"FaultingAddOutlineIsLoggedThrottledAndSurvived",
     R"({ "ticks": 400, "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] } ] },
          "events": [ { "tick": 1, "do": "fault", "function": "/Script/G1R.OutlineSubsystem:AddOutline",
                        "kind": "access_violation" } ] })",
     {},
     kRunPassed,
     {"[LWK] guarded game call faulted (SEH 0xC0000005) at [AddOutline] obj=0x",
      "— skipped it; swallow #1\n"},
     {}},
    {"ToggleKeyOnF10TogglesAndDumpsOnOnePress",
     R"({ "ticks": 260, "settings": [ "ToggleKey=F10" ],
          "events": [ { "tick": 250, "do": "press", "key": "F10" } ] })",
     {},
     kRunPassed,
     {"[LWK] highlighting OFF (hotkey)\n[LWK][DIAG] ===== dump @500u"},
     {}},
    {"HoldModeShowsWhileHeldWithoutWritingTheFile",
     R"({ "ticks": 320, "settings": [ "HotkeyMode=hold", "HighlightEnabled=true" ],
          "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] } ] },
          "events": [ { "tick": 230, "do": "press", "key": "F1", "hold": 60 } ],
          "expect": [ { "tick": 225, "not_outlined": [ "box" ] }, { "tick": 280, "outlined": { "box": 1 } },
                      { "tick": 290, "not_outlined": [ "box" ] } ] })",
     {"--print-settings"},
     kRunPassed,
     {"[SIM] settings.ini at the end:\nHotkeyMode=hold\nHighlightEnabled=true\n[SIM] passed"},
     {},
     {{"(hotkey)", 0}}},
    {"ReloadSwitchesToHoldModeAndTheOutlinesWaitForTheKey",
     R"({ "ticks": 320, "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] } ] },
          "settings": [ "HighlightEnabled=true" ],
          "events": [ { "tick": 245, "do": "write_settings", "text": [ "HotkeyMode=hold" ] },
                      { "tick": 280, "do": "press", "key": "F1", "hold": 40 } ],
          "expect": [ { "tick": 240, "outlined": { "box": 1 } }, { "tick": 270, "not_outlined": [ "box" ] },
                      { "tick": 300, "outlined": { "box": 1 } } ] })",
     {},
     kRunPassed,
     {},
     {},
     {{"(hotkey)", 0}}},
    {"ReportOnTheChosenKeyOnly",
     R"({ "ticks": 260, "settings": [ "DumpKey=F9" ],
          "events": [ { "tick": 240, "do": "press", "key": "F10" }, { "tick": 250, "do": "press", "key": "F9" } ] })",
     {},
     kRunPassed,
     {},
     {},
     {{"[LWK][DIAG] ===== end =====\n", 1}}},
    {"MistakesAreNamedAfterTheLoadLinesAndAgainAfterAReload",
     R"({ "ticks": 100, "settings": [ "Range2=300", "# fine", "OutlineFarthestAlpha=0,75" ],
          "events": [ { "tick": 40, "do": "write_settings", "text": [ "Range=0" ] },
                      { "tick": 70, "do": "write_settings", "text": [ "Range=300" ] } ] })",
     {},
     kRunPassed,
     {"(2 keys loaded)\n[LWK] settings.ini line 1: \"Range2=300\" — unknown key; did you mean Range? "
      "ignored\n"
      "[LWK] settings.ini line 3: \"OutlineFarthestAlpha=0,75\" — decimal comma: read as 0; for 0.75 write a "
      "point\n",
      "[LWK] settings.ini changed — applied live.\n[LWK] settings.ini line 1: \"Range=0\" — 0 is outside "
      "the usual 1 to 10000; used as written\n"},
     {},
     {{"[LWK] settings.ini line", 3}, {"[LWK] settings.ini changed — applied live.\n", 2}}},
    {"WrongExpectationNamesTheObjectAndWhatTheTableHolds",
     R"({ "ticks": 260, "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] },
            { "id": "bench", "kind": "furniture", "location": [0, 100, 0] } ] },
          "expect": [ { "tick": 250, "outlined": { "box": 4, "bench": 1 } } ] })",
     {},
     kRunOutcomeFailed,
     {},
     {"expectation at tick 250 (line 4): box should be outlined with stencil 4; the outline table holds "
      "stencil 1 placed by the mod; the rules say stencil 1, as a container (BP_Chest_C) holding 1 item(s) "
      "(100 from the player, Range 500)\n",
      "expectation at tick 250 (line 4): bench should be outlined with stencil 1; the outline table holds no "
      "outline; the rules say no outline of the mod, as furniture (BP_Bench_C: no readable container "
      "module), "
      "never outlined by the mod (100 from the player, Range 500)\n"}},
    {"ParametersArePushedToAReplacedOutlineSubsystemAtTheOldAddress",
     R"({ "ticks": 300, "settings": [ "OutlineClosestAlpha=0.25" ],
          "events": [ { "tick": 100, "do": "replace_subsystem", "subsystem": "outline", "reuse": true } ] })",
     {"--print-parameters"},
     kRunPassed,
     {"[SIM] collection MPC_StencilColor: 2 writes\n"},
     {}},
    {"StencilColoursReachTheCollectionNotItsDecoy",
     R"({ "ticks": 300, "game": { "sensor_period": 10 },
          "settings": [ "ApplyStencilColors=1", "ColourDefaultR=0.25", "ColourDefaultG=0.5", "ColourDefaultB=0.75",
                        "ColourForbiddenR=0.5", "ColourForbiddenG=0", "ColourForbiddenB=0", "OutlineClosestAlpha=0.25" ] })",
     {"--print-parameters"},
     kRunPassed,
     {"[SIM]   Outline In Sight = (0.25, 0.5, 0.75, 1)\n",
      "[SIM]   Outline Telekinesis Out Range = (0.5, 0, 0, 1)\n",
      "[SIM]   Outline Action = (0.25, 0.5, 0.75, 1)\n", "[SIM]   Outline Closest Alpha = 0.25\n",
      "[SIM] collection MPC_StencilColoR: 0 writes\n"},
     {}},
    {"NothingWrittenWithoutOutlineKeysOrColours",
     R"({ "ticks": 300, "game": { "sensor_period": 10 }, "settings": [ "Range=400" ] })",
     {"--print-parameters"},
     kRunPassed,
     {"[SIM] collection MPC_StencilColor: 0 writes\n"},
     {}},
    // --- the command line
    {"Version", nullptr, {"--version"}, kRunPassed, {"lanternwick-sim " + narrow(kModVersion) + "\n"}, {}},
    {"HelpListsTheEventsKindsAndKeys",
     nullptr,
     {"--help"},
     kRunPassed,
     {"\"settings_read_only\"", "\"loot_body\"", "\"defeated\"", "NUMPAD0 to NUMPAD9", "ESCAPE"},
     {}},
    {"CheckReadsWithoutRunning",
     R"({ "ticks": 50, "world": { "objects": [ { "id": "box", "kind": "chest" } ] },
          "events": [ { "tick": 3, "do": "destroy", "id": "box" } ] })",
     {"--check"},
     kRunPassed,
     {"[SIM] checked: ", "(1 event, 0 expectations); not run\n"},
     {},
     {{"[LWK]", 0}}},
    {"CheckFindsNamesTheGameLacks",
     "{\n  \"world\": { \"objects\": [\n    { \"id\": \"box\", \"class\": \"BP_Box_C\" } ] }\n}\n",
     {"--check"},
     kRunSetupError,
     {},
     {"scenario.json:3: object \"box\": \"BP_Box_C\" is not an interactive class of the game"}},
    {"NegativeSeed", nullptr, {"--seed", "-1"}, kRunSetupError, {}, {"--seed: -1 is not a seed"}},
    {"NegativeRandomWorld",
     nullptr,
     {"--random-world", "-3"},
     kRunSetupError,
     {},
     {"--random-world: -3 is not"}},
    {"MissingScenarioFile",
     nullptr,
     {"no-such-scenario.json"},
     kRunSetupError,
     {},
     {"cannot read the scenario file no-such-scenario.json: " + std::string(std::strerror(ENOENT)) + "\n"}},
    {"ScenarioThatIsAFolder",
     nullptr,
     {"."},
     kRunSetupError,
     {},
     {"cannot read the scenario file .: " + std::string(std::strerror(EISDIR)) + "\n"}},
    {"LogThatIsAFolder",
     R"({ "ticks": 5 })",
     {"--log", "."},
     kRunSetupError,
     {},
     {"cannot write the log file ", ": " + std::string(std::strerror(EISDIR)) + "\n"},
     {{"[LWK]", 0}}},
    {"LogInAMissingFolder",
     R"({ "ticks": 5 })",
     {"--log", "no-such-folder/run.log"},
     kRunSetupError,
     {},
     {"cannot write the log file ", ": " + std::string(std::strerror(ENOENT)) + "\n"}},
    {"ExpectationsAfterTheLastTickAreNamedNotPassed",
     "{ \"ticks\": 300,\n"
     "  \"world\": { \"objects\": [ { \"id\": \"box\", \"kind\": \"chest\", \"location\": [100, 0, 0],\n"
     "                              \"contents\": [ \"ItMi_Gold_C\" ] } ] },\n"
     "  \"expect\": [ { \"tick\": 250, \"outlined\": { \"box\": 1 } },\n"
     "              { \"tick\": 280, \"outlined\": { \"box\": 1 } } ] }\n",
     {"--ticks", "260"},
     kRunPassed,
     {"[SIM] 1 expectation(s) after tick 260 not checked: tick 280 (line 5)\n",
      "[SIM] passed: 260 ticks, no contract violation, every engine array freed; 1 of 2 expectations "
      "checked (1 after tick 260), every one as expected; the rules judged "
      "nothing (see the rules oracle's line)\n"},
     {},
     {{"the outlines as the rules say", 0}}},
    {"CheckReadsTheSettingsAsTheModDoes",
     "{ \"settings\": [ \"Range=500\",\n"
     "                \"Range2=300\" ],\n"
     "  \"events\": [\n"
     "    { \"tick\": 40, \"do\": \"write_settings\", \"text\": [ \"Range=0\" ] } ] }\n",
     {"--check"},
     kRunPassed,
     {"scenario.json:2: settings: the mod will log: settings.ini line 2: \"Range2=300\" — unknown key; did "
      "you mean Range? ignored\n",
      "scenario.json:4: settings written at tick 40: the mod will log: settings.ini line 1: \"Range=0\" — "
      "0 is outside the usual 1 to 10000; used as written\n",
      "(1 event, 0 expectations, 2 settings notes above); not run\n"},
     {}},
    {"HelpEndsWithTheExitCodes",
     nullptr,
     {"--help"},
     kRunPassed,
     {"Exit codes:\n  0  passed", "\n  2  the command line,", "\n  3  the mod broke a contract",
      "\n  4  the outlines are not what the player should see",
      "\n  5  the outlines are not what the rules say", "\n  killed by a signal: ", "--trace[=outline|all]",
      "--ticks N ", "--print-settings-shipped"},
     {},
     {{"--trace{outline}", 0}, {"UINT", 0}}},
    // What the command line would take wrongly or leave unused without a word is refused with the reason.
    {"TicksNotANumber", nullptr, {"--ticks", "abc"}, kRunSetupError, {}, {"abc is not a number of ticks"}},
    {"SeedPast64Bits",
     nullptr,
     {"--seed", "18446744073709551616"},
     kRunSetupError,
     {},
     {"18446744073709551616 is not a seed"}},
    {"TraceWordTakenForAScenario",
     nullptr,
     {"--trace", "all"},
     kRunSetupError,
     {},
     {"no scenario file all; for the trace write --trace=all"}},
    {"MapThatIsNoSvg",
     nullptr,
     {"--map", "x.png"},
     kRunSetupError,
     {},
     {"give a file name that ends in .svg"}},
    {"PrintWithARunOption",
     nullptr,
     {"--print-default-scene", "--ticks", "5"},
     kRunSetupError,
     {},
     {"--print-default-scene prints and exits; it takes no --ticks"}},
    {"PrintScenarioWithCheck",
     nullptr,
     {"--random-world", "3", "--print-scenario", "--check"},
     kRunSetupError,
     {},
     {"--print-scenario prints and exits; it takes no --check"}},
    {"RandomWorldWithASeed",
     nullptr,
     {"--random-world", "3", "--seed", "4"},
     kRunSetupError,
     {},
     {"it takes no --seed"}},
    {"MistypedOptionGetsTheNearest", nullptr, {"--tarce"}, kRunSetupError, {}, {"did you mean --trace?"}},
    {"TraceTicksAfterTheRun",
     R"({ "ticks": 50 })",
     {"--trace", "--trace-ticks", "100-200"},
     kRunSetupError,
     {},
     {"--trace-ticks 100-200: the run has ticks 0 to 50"}},
    {"RunThatJudgedNothingSaysSo",
     R"({ "ticks": 20, "world": { "objects": [ { "id": "box", "kind": "chest", "location": [100, 0, 0],
          "contents": [ "ItMi_Gold_C" ] } ] } })",
     {},
     kRunPassed,
     {"[SIM] passed: 20 ticks, no contract violation, every engine array freed; no expectations; the rules "
      "judged nothing (see the rules oracle's line)\n"},
     {},
     {{"as the rules say", 0}}},
    {"ExpectationsNoneCheckedSaysSo",
     R"({ "ticks": 300, "world": { "objects": [ { "id": "box", "kind": "chest", "location": [100, 0, 0],
          "contents": [ "ItMi_Gold_C" ] } ] },
        "expect": [ { "tick": 250, "outlined": { "box": 1 } }, { "tick": 260, "outlined": { "box": 1 } },
                    { "tick": 270, "outlined": { "box": 1 } } ] })",
     {"--ticks", "100"},
     kRunPassed,
     {"; none of the 3 expectations checked (3 after tick 100); the rules judged nothing"},
     {},
     {{"every one as expected", 0}}},
    {"ProgressWhenAskedFor",
     R"({ "ticks": 5 })",
     {"--progress"},
     kRunPassed,
     {},
     {"[SIM] progress: tick 5 of 5 (100%), "}},
    {"TraceFollowsOneIdWithinAWindow",
     R"({ "ticks": 300, "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] },
            { "id": "bystander", "kind": "chest", "location": [0, 100, 0], "contents": [ "ItMi_Gold_C" ] } ] } })",
     {"--trace=all", "--trace-id", "box", "--trace-ticks", "205-215"},
     kRunPassed,
     {"[TRACE] tick 210: mod -> AddOutline box (", "[CALL] tick 210: ", "[TRACE]   box (",
      ": 1 of 2 outlines about the ids followed\n"},
     {},
     {{"liveness of bystander", 0},
      {"AddOutline bystander", 0},
      {"[TRACE]   bystander", 0},
      {"[CALL] tick 240", 0},
      {"[TRACE] tick 240", 0},
      {"[CALL] tick 0", 0}}},
    {"TraceOfAGroupFollowsItsCopies",
     R"({ "ticks": 250, "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "count": 2, "spread": 50,
              "contents": [ "ItMi_Gold_C" ] } ] } })",
     {"--trace", "--trace-id", "box"},
     kRunPassed,
     {"mod -> AddOutline box.1 (", "mod -> AddOutline box.2 ("},
     {}},
    // Bad values of the trace's narrowing: the run does not start.
    {"TraceTicksBackwards",
     R"({ "ticks": 5 })",
     {"--trace", "--trace-ticks", "50-10"},
     kRunSetupError,
     {},
     {"lanternwick-sim: --trace-ticks 50-10: a window of ticks is FROM-TO"}},
    {"TraceTicksNotAWindow",
     R"({ "ticks": 5 })",
     {"--trace", "--trace-ticks", "50"},
     kRunSetupError,
     {},
     {"--trace-ticks 50: a window of ticks is FROM-TO"}},
    {"TraceTicksOpenEnded",
     R"({ "ticks": 5 })",
     {"--trace", "--trace-ticks", "5-"},
     kRunSetupError,
     {},
     {"--trace-ticks 5-: a window"}},
    {"TraceTicksNegative",
     R"({ "ticks": 5 })",
     {"--trace", "--trace-ticks", "-5-10"},
     kRunSetupError,
     {},
     {"--trace-ticks -5-10: a window"}},
    {"TraceIdUnknown",
     R"({ "ticks": 5 })",
     {"--trace", "--trace-id", "ghost"},
     kRunSetupError,
     {},
     {"lanternwick-sim: --trace-id ghost: the scenario has no object or character with this id\n"}},
    {"TraceIdWithoutATrace",
     R"({ "ticks": 5 })",
     {"--trace-id", "player"},
     kRunSetupError,
     {},
     {"--trace-id and --trace-ticks narrow a trace; they go with --trace or --trace=all\n"}},
    {"TraceTicksWithoutATrace",
     R"({ "ticks": 5 })",
     {"--trace-ticks", "1-2"},
     kRunSetupError,
     {},
     {"they go with --trace or --trace=all\n"}},
    {"TraceShowsTheModsCallsAndTheTable",
     R"({ "ticks": 250, "world": { "objects": [
            { "id": "box", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] } ] } })",
     {"--trace"},
     kRunPassed,
     {"[TRACE] tick 210: mod -> AddOutline box (", "[TRACE] outline table at tick 250: 1 outline\n"},
     {}},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct.
// Without it gtest would print the raw bytes of the row, pointers included, instead of its name.
void PrintTo(const EndToEnd& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state of its own; what a case needs is created inside the test body, so the cases do
// not depend on their order.
class ScenarioRun : public testing::TestWithParam<EndToEnd> {};

// Writes the row's scenario, if it has one, runs the executable as a separate process and compares
// the exit code, the texts and the counts. The checks are EXPECTs, so a wrong exit code still lets
// the missing texts be reported in the same run.
TEST_P(ScenarioRun, ExitCodeAndOutput) {
    const EndToEnd& c = GetParam();
    // One folder for each case, declared before the run so that the scenario's path stays valid
    // while the runner reads it.
    ScratchFolder scratch;
    // A copy, because the parameter is a const reference into gtest's own list and the path is
    // about to be appended.
    std::vector<std::string> arguments = c.arguments;
    if (c.scenario != nullptr) {
        // The path goes last, giving for instance "--memory packed" followed by the path of
        // scenario.json. After a bare --trace this works too, since a separate word behind --trace
        // is read as a scenario file, as the row TraceWordTakenForAScenario shows.
        arguments.push_back(scratch.write("scenario.json", c.scenario).string());
    }
    const SimRun run = run_sim(scratch, arguments);
    // Standard error is attached to the failure because a refused scenario or option gives its
    // reason there.
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    for (const std::string& text : c.out) {
        EXPECT_THAT(run.out, HasSubstr(text));
    }
    for (const std::string& text : c.err) {
        EXPECT_THAT(run.err, HasSubstr(text));
    }
    // The number must match exactly: the default scene has to end one report, so both a second one
    // and none at all fail the row.
    for (const auto& [text, times] : c.counted) {
        EXPECT_EQ(run.count(text), times) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioRun, testing::ValuesIn(kEndToEnd),
                         [](const testing::TestParamInfo<EndToEnd>& info) {
                             // Without a generator gtest numbers the cases, and a row inserted in
                             // the middle would rename those behind it and break saved test
                             // filters.
                             return std::string(info.param.name);
                         });

// A mistyped option is named in one line with a hint, not buried under the whole help.
TEST(ScenarioRunCommandLine, UnknownOptionIsOneLineAndAHint) {
    // No scenario is written, since the command line has to be refused before one could matter.
    ScratchFolder scratch;
    const SimRun run = run_sim(scratch, {"--frobnicate"});
    EXPECT_EQ(run.exit_code, kRunSetupError);
    EXPECT_THAT(run.err, HasSubstr("--frobnicate"));
    EXPECT_THAT(run.err, HasSubstr("(lanternwick-sim --help lists the options)\n"));
    // Counting line ends is what keeps the help text out: the named option and the hint have to
    // share a single line, and a help text printed along with them would add more.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// The map says where it went, and states in the picture why nothing is outlined.
TEST(ScenarioRunMap, SaysWhereItWentAndWhyNothingIsOutlined) {
    // Each case sets a state that must still hold at tick 60, the last tick, because the map shows
    // that moment. The held key goes down at tick 10 for 100 ticks, so it would come up at 110 and
    // is still down; the hotkey pressed once at tick 10 leaves highlighting off until the end.
    // StartEnabled=true is expected to win over HighlightEnabled=false.
    const struct {
        const char* name;
        const char* scenario;
        const char* because; // nothing: the mod may outline
    } cases[] = {
        {"on", R"({ "ticks": 60 })", nullptr},
        {"switched off in the file", R"({ "ticks": 60, "settings": [ "HighlightEnabled=false" ] })",
         "highlighting is switched off"},
        {"switched off by the hotkey",
         R"({ "ticks": 60, "events": [ { "tick": 10, "do": "press", "key": "F1" } ] })",
         "highlighting is switched off"},
        {"started by StartEnabled",
         R"({ "ticks": 60, "settings": [ "StartEnabled=true", "HighlightEnabled=false" ] })", nullptr},
        {"hold key up", R"({ "ticks": 60, "settings": [ "HotkeyMode=hold" ] })",
         "highlighting is held back: hold mode, and the hotkey is up"},
        {"hold key held",
         R"({ "ticks": 60, "settings": [ "HotkeyMode=hold" ],
              "events": [ { "tick": 10, "do": "press", "key": "F1", "hold": 100 } ] })",
         nullptr},
        {"suspended",
         R"({ "ticks": 60, "world": { "characters": [ { "id": "guard", "location": [0, 100, 0] } ] },
              "events": [ { "tick": 10, "do": "view_target", "id": "guard" } ] })",
         "highlighting is suspended: the player has no control (dialogue or loot screen)"},
        {"no player", R"({ "ticks": 60, "events": [ { "tick": 10, "do": "destroy", "id": "player" } ] })",
         "there is no player character"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to failures raised inside this turn of the loop; the cases share
        // one test, so the name would otherwise be lost.
        SCOPED_TRACE(c.name);
        // A new folder on each turn, so that scene.svg left by an earlier case cannot be read as
        // the result of this one.
        ScratchFolder scratch;
        const auto map = scratch.path() / "scene.svg";
        const SimRun run =
            run_sim(scratch, {"--map", map.string(), scratch.write("scenario.json", c.scenario).string()});
        // An ASSERT, since a run that failed may have written no map to read. It leaves the whole
        // test, so the cases behind a failing one are not tried.
        ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
        // Tick 60 is the scenario's own length, so this also pins that the map is taken at the end
        // of the run. The path has to appear just as it was passed.
        EXPECT_THAT(run.out, HasSubstr("[SIM] map of tick 60 written to " + map.string() + "\n"));
        const std::string svg = Testing::slurp(map);
        // Only the fixed beginning of the sentence is looked for here, so a map that gives some
        // other reason fails as well.
        if (c.because == nullptr) {
            EXPECT_THAT(svg, testing::Not(HasSubstr("The mod outlines nothing now")));
        } else {
            // The closing full stop is part of the match: it keeps a longer reason that merely
            // begins with the expected words from passing.
            EXPECT_THAT(svg, HasSubstr(std::string("The mod outlines nothing now: ") + c.because + "."));
        }
    }
}

// Walks through three ways in which loading stops, each with its own message: no library at the
// place, a library without the mod's exports, and a file that is no library. They share one exit
// code, so the text alone tells them apart.
TEST(ScenarioRunSetup, ModLibraryMissingOrWithoutExports) {
    ScratchFolder scratch;
    // A valid scenario, kept short, so that the mod library is the only thing left that can stop
    // the run.
    const auto scenario = scratch.write("scenario.json", R"({ "ticks": 5 })").string();

    const auto empty = scratch.path() / "empty";
    // The folder itself exists, so the message is about the library inside it and not about a
    // wrong --mods-dir.
    std::filesystem::create_directories(empty);
    SimRun missing = run_sim(scratch, {"--mods-dir", empty.string(), scenario});
    EXPECT_EQ(missing.exit_code, kRunSetupError);
    EXPECT_THAT(missing.err, HasSubstr("mod library not found: "));

#if defined(LWK_NOT_A_MOD)
    // A real library that is not a mod.
    const auto not_a_mod = scratch.path() / "not_a_mod";
    // The runner looks for the library at Lanternwick/dlls/main.so below the mods folder. The
    // folders have to be created first, as copy_file does not create missing parents.
    std::filesystem::create_directories(not_a_mod / "Lanternwick" / "dlls");
    // Works on a copy, because the same file is overwritten further down and the library that
    // LWK_NOT_A_MOD names must stay as it is.
    std::filesystem::copy_file(LWK_NOT_A_MOD, not_a_mod / "Lanternwick" / "dlls" / "main.so");
    SimRun no_exports = run_sim(scratch, {"--mods-dir", not_a_mod.string(), scenario});
    EXPECT_EQ(no_exports.exit_code, kRunSetupError);
    EXPECT_THAT(no_exports.err, HasSubstr("does not export start_mod"));

    // Replaces the copy in place, so this has to come after the run that needed a real library.
    // The stream is a temporary that closes at the end of the statement, which puts the text on
    // disk before the next run opens the file.
    std::ofstream(not_a_mod / "Lanternwick" / "dlls" / "main.so", std::ios::trunc) << "not a library";
    SimRun garbage = run_sim(scratch, {"--mods-dir", not_a_mod.string(), scenario});
    EXPECT_EQ(garbage.exit_code, kRunSetupError);
    EXPECT_THAT(garbage.err, HasSubstr("could not be loaded"));
#endif
}

#if defined(LWK_UNPINNED_MODS_DIR)
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer takes the fault over once the runner has reported it, and ends with its own exit code.
constexpr int kCrashExitCode = 1;
#else
// The shell's way of giving a death by signal as an exit code: 139 where SIGSEGV is 11.
constexpr int kCrashExitCode = 128 + SIGSEGV;
#endif

// The host unloads the mod's library after uninstall_mod while the mod's sensor hook stays with the game,
// which goes on reporting. A mod that did not pin its library takes the game down at the next report; the
// mod as built keeps its code in place, and its hook finds nothing to do.
TEST(ScenarioRunUnload, HookLeftWithTheGameNeedsThePinnedLibrary) {
    ScratchFolder scratch;
    // The sensor period fits the tick in the expected crash text: after a run of 100 ticks the
    // next multiple of 10 is 110, which lies inside the 60 ticks the game goes on to play. A
    // changed length or period moves that tick and the text has to follow.
    const auto scenario = scratch
                              .write("scenario.json", R"({ "ticks": 100, "game": { "sensor_period": 10 },
        "world": { "objects": [ { "id": "box", "kind": "chest", "location": [100, 0, 0],
                                  "contents": [ "ItMi_Gold_C" ] } ] } })")
                              .string();
    // Both cases run the same scenario and differ only in the mods folder, so the different ending
    // comes from the library alone.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exit_code;
        std::string out;
        std::string err;
    } cases[] = {
        {"as built",
         {scenario},
         kRunPassed,
         "[SIM] mod library still loaded; the game plays 60 more ticks\n",
         ""},
        {"without pinning",
         {"--mods-dir", LWK_UNPINNED_MODS_DIR, scenario},
         kCrashExitCode,
         "[SIM] mod library unloaded; the game plays 60 more ticks\n",
         " outside any fault guard, tick 110 (code of an unloaded library)\n"},
    };
    for (const auto& c : cases) {
        SimRun run = run_sim(scratch, c.arguments);
        // The loop has no SCOPED_TRACE, so each check carries the case's name itself.
        EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << run.err;
        // The condition that gives the test its meaning: if no hook had been registered, the
        // pinned mod would pass without having proved anything.
        EXPECT_THAT(run.out, HasSubstr("[LWK] sensor hook registered\n")) << c.name;
        EXPECT_THAT(run.out, HasSubstr(c.out)) << c.name;
        EXPECT_THAT(run.err, HasSubstr(c.err)) << c.name;
    }
}
#endif

#if !defined(_WIN32)
// Runs the runner with its standard output on a pipe, reads it up to a line holding `until`, then ends the
// run by the signal: sent, or for SIGPIPE by closing the pipe before the runner's next line. Returns the game
// folder the run named, and how the run ended.
struct SignalledRun {
    // Read from the runner's own output; stays empty if no line named a folder before reading
    // stopped.
    std::filesystem::path game_folder;
    // The raw status from waitpid, to be taken apart with WIFSIGNALED and WTERMSIG; it speaks for
    // the tested signal only if ended is true.
    int status = 0;
    // True only if the run ended within the waiting time. It stays false when the pipe could not
    // be made and when the run had to be killed, so callers check it before the status.
    bool ended = false;
};

// The steps depend on each other: the pipe is made before the fork so that both processes have it,
// the output is read until the run is known to be under way, then the signal is given and the end
// awaited for up to 600 times 100 ms, about 60 seconds.
SignalledRun end_run_by_signal(const std::string& scenario, const std::string& until, int signal) {
    SignalledRun run;
    int pipe_ends[2];
    // Leaves ended false, which the caller reports as a run that did not end.
    if (::pipe(pipe_ends) != 0) {
        return run;
    }
    // The child puts the write end in place of its standard output and closes both original
    // descriptors. Closing its copy of the read end matters for SIGPIPE: while the runner itself
    // held a reader, a closed pipe would never be noticed. If the exec fails, _exit leaves without
    // running the test program's exit handlers or flushing its buffers a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        // An ignored signal stays ignored across exec. Should the test process ignore SIGPIPE, the
        // runner would inherit that and see a failed write instead of the signal.
        std::signal(SIGPIPE, SIG_DFL);
        ::execl(LWK_SIM_EXE, LWK_SIM_EXE, scenario.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    // The parent has just closed its write end; while that was open, getline would never see the
    // end of the output if the runner stopped early. From here the stream owns the read end, so
    // fclose closes it and no separate close follows.
    std::FILE* out = ::fdopen(pipe_ends[0], "r");
    // getline allocates this buffer, enlarges it as needed and reuses it from line to line, hence
    // the single free behind the loop.
    char* line = nullptr;
    std::size_t size = 0;
    // Also ends when the output does, so a run that never prints the awaited line does not hang
    // the test here.
    while (::getline(&line, &size, out) > 0) {
        const std::string text(line);
        const auto at = text.find("game folder ");
        if (at != std::string::npos) {
            const auto start = at + std::strlen("game folder ");
            // Cuts out what stands between the label and ", log ". For "game folder /tmp/a, log b"
            // the label starts at 0 and has 12 characters, ", log " is found at 18, and 18 - 12 =
            // 6 characters give "/tmp/a". If ", log " is missing, the huge length is clamped by
            // substr to the rest of the line.
            run.game_folder = text.substr(start, text.find(", log ", start) - start);
        }
        // Checked after the folder, so a line that holds both still yields the path. The folder
        // has to be named no later than this line, because reading stops here.
        if (text.find(until) != std::string::npos) {
            break;
        }
    }
    // Harmless if nothing was read, since free accepts a null pointer.
    std::free(line);
    // SIGPIPE is not sent by hand: closing the last reader makes the system raise it at the
    // runner's next write, as happens when a reader goes away.
    if (signal == SIGPIPE) {
        std::fclose(out);
    } else {
        ::kill(child, signal);
    }
    // The run ends by itself now; one that does not is stopped, and the test fails.
    for (int waited = 0; waited < 600 && !run.ended; ++waited) {
        // With WNOHANG waitpid returns 0 while the child still runs and its id once it has ended,
        // which also collects it. The loop condition then stops further calls for an id that no
        // longer belongs to this child.
        run.ended = ::waitpid(child, &run.status, WNOHANG) == child;
        if (!run.ended) {
            ::usleep(100'000);
        }
    }
    // SIGKILL cannot be caught, so the blocking wait behind it comes back and leaves no zombie.
    // Since ended remains false, the status of this forced end is not taken for the result.
    if (!run.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
    }
    // For the other signals the pipe stays open until the run is over. Closed earlier, it could
    // end the run by SIGPIPE, and the status would name the wrong signal.
    if (signal != SIGPIPE) {
        std::fclose(out);
    }
    return run;
}

// A run ended by Ctrl-C, kill or a reader that went away still removes its temporary game folder, with the
// immutable settings file in it, and then ends by that signal as it would have.
TEST(ScenarioRunSignals, TemporaryGameFolderGoesWithTheRun) {
    // One scenario file serves the three signals, so the folder has to last for the whole loop.
    ScratchFolder scratch;
    // F10 every 20 ticks: the run keeps writing report lines, so that a closed pipe is soon noticed.
    std::string presses;
    // Gives presses at ticks 40, 60 and so on up to 100000, 4999 in all.
    for (int tick = 40; tick <= 100'000; tick += 20) {
        // Each piece begins with a comma because it follows the settings_read_only event in the
        // list; the closing brackets are added after the last one.
        presses += R"(, { "tick": )" + std::to_string(tick) + R"(, "do": "press", "key": "F10" })";
    }
    // The 100000000 ticks keep the run from finishing by itself before the signal arrives. The
    // settings entry is needed as well: without a settings.ini the immutable event is refused, as
    // the row ImmutableWithoutASettingsFile expects.
    const auto scenario =
        scratch
            .write("scenario.json", R"({ "ticks": 100000000, "settings": [ "Range=500" ], "events": [
        { "tick": 2, "do": "settings_read_only", "read_only": true, "by": "immutable" })" +
                                        presses + "] }")
            .string();
    for (int signal : {SIGINT, SIGTERM, SIGPIPE}) {
        // Waits for a line the mod logs, so the signal meets a run that is already playing and not
        // one that is still setting up.
        const SignalledRun run = end_run_by_signal(scenario, "[LWK] Player found", signal);
        // The checks below read the status, which says nothing about this signal unless the run
        // ended by itself.
        ASSERT_TRUE(run.ended) << "signal " << signal << " did not end the run";
        // Demands a death by the signal itself. A runner that caught it, cleaned up and then left
        // through exit with some code would fail here, because its parent could no longer tell
        // that it had been interrupted.
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal)
            << "signal " << signal << ", status " << run.status;
        // Guards the next check: exists is false for an empty path, so a run whose folder was
        // never read would otherwise pass as cleaned up.
        ASSERT_FALSE(run.game_folder.empty());
        EXPECT_FALSE(std::filesystem::exists(run.game_folder))
            << "signal " << signal << ": " << run.game_folder;
    }
}
#endif

// --- the checks, with a stand-in mod that misbehaves on purpose

using RC::Unreal::UFunction;
using RC::Unreal::UObject;
namespace UObjectGlobals = RC::Unreal::UObjectGlobals;

// Serves two readers: StandInMod takes the flags from the global copy to decide what to do wrong,
// and the test takes the exit code and texts it must lead to. Rows are filled by position, which
// is why touch_destroyed stands last with a default.
struct Misbehaviour {
    const char* name;
    bool keep_item_array; // asks for an inventory's items at tick 5 and never frees the array
    bool dirty_result;    // calls IsDead at tick 7 with its result byte not zeroed
    int exit_code;
    // Searched for on standard error one by one, as in the table of the executable.
    std::vector<std::string> err;
    bool touch_destroyed = false; // keeps a chest's address at tick 3 and reads it at tick 6, unguarded
};

// The run happens inside the test process and creates the mod itself, so the choice travels
// through this global. It has to be set before run_scenario is called.
Misbehaviour g_misbehaviour;

// A mod that does its work from one tick callback at fixed ticks. Apart from what the flags change
// it makes the same calls in each run, so the well-behaved row shows that these calls alone do not
// fail it.
class StandInMod : public RC::CppUserModBase {
public:
    void on_unreal_init() override {
        RC::Unreal::Hook::FCallbackOptions options;
        options.OwnerModName = L"StandIn";
        options.HookName = L"StandIn_Tick";
        // The callback captures this, so it must not outlive the object; the kept id is what lets
        // the destructor withdraw it.
        id_ = RC::Unreal::Hook::RegisterEngineTickPostCallback(
            [this](RC::Unreal::Hook::TCallbackIterationData<void>&, RC::Unreal::UEngine*, float, bool) {
                tick();
            },
            options);
    }
    ~StandInMod() override {
        // ERROR_ID means that no callback is registered, either because on_unreal_init never ran
        // or because registering failed; then there is nothing to withdraw.
        if (id_ != RC::Unreal::Hook::ERROR_ID) {
            RC::Unreal::Hook::UnregisterCallback(id_);
        }
    }

private:
    // Returns null if the game has no such object. tick() uses the inventory and the character
    // without a test for null, so a scenario that reaches those ticks has to supply them.
    static UObject* first_of(const wchar_t* class_name) {
        std::vector<UObject*> all;
        UObjectGlobals::FindAllOf(class_name, all);
        return all.empty() ? nullptr : all.front();
    }

    // The schedule: at tick 3 a chest's address may be kept, at 5 the items are asked for, at 6
    // the kept address may be read, at 7 IsDead is called. A scenario must run at least 7 ticks
    // for the whole of it.
    void tick() {
        // Counted before the comparisons, so the first callback is tick 1. The expected messages
        // name ticks 5, 6 and 7, so this count has to agree with the runner's.
        ++ticks_;
        // Has to come before the scenario destroys the chest at tick 4; later there would be no
        // chest to find.
        if (g_misbehaviour.touch_destroyed && ticks_ == 3) {
            kept_ = first_of(L"BP_Chest_C");
        }
        // The value is thrown away, but the volatile access obliges the compiler to perform the
        // read. It goes straight to memory, with no fault guard around it, two ticks after the
        // chest was destroyed.
        if (g_misbehaviour.touch_destroyed && ticks_ == 6) {
            (void)*reinterpret_cast<volatile std::uint64_t*>(reinterpret_cast<std::uintptr_t>(kept_) + 0x300);
        }
        if (ticks_ == 5) {
            UObject* inventory = first_of(L"InventoryComponent");
            auto* get_items = reinterpret_cast<UFunction*>(
                UObjectGlobals::FindObject(nullptr, nullptr, L"/Script/G1R.InventoryComponent:GetItems"));
            // Parameters and result share this block. It starts zeroed because a result area
            // handed over dirty is the very violation that dirty_result provokes at tick 7.
            unsigned char block[80] = {};
            inventory->ProcessEvent(get_items, block);
            void* data = nullptr;
            // The returned array begins with the pointer to its elements, so the first bytes of
            // the block are enough. Copying them out avoids reading a byte buffer through a
            // pointer of another type.
            std::memcpy(&data, block, sizeof(data));
            // The caller owns the returned array and has to give it back to the engine's
            // allocator, not to delete or free. With keep_item_array set this is skipped, which
            // the runner reports as one array left over from tick 5. An array without storage has
            // a null pointer and needs no freeing.
            if (!g_misbehaviour.keep_item_array && data != nullptr) {
                (*RC::Unreal::GMalloc)->Free(data);
            }
        }
        if (ticks_ == 7) {
            UObject* character = first_of(L"BP_Npc_C");
            auto* is_dead = reinterpret_cast<UFunction*>(
                UObjectGlobals::FindObject(nullptr, nullptr, L"/Script/G1R.GothicCharacter:IsDead"));
            // The result byte is the whole parameter block of this call. Starting it at 1 instead
            // of 0 is the violation; IsDead itself is called in the same way in both cases.
            unsigned char result = g_misbehaviour.dirty_result ? 1 : 0;
            character->ProcessEvent(is_dead, &result);
        }
    }

    // Starts as ERROR_ID so that the destructor can tell a mod that never registered from one that
    // did.
    RC::Unreal::Hook::GlobalCallbackId id_ = RC::Unreal::Hook::ERROR_ID;
    int ticks_ = 0;
    // Deliberately a bare address that nothing updates: after tick 4 of the death test it points
    // at a destroyed object.
    UObject* kept_ = nullptr;
};

// The first row is the control: it makes the same calls at ticks 5 and 7 without the mistakes, so
// the failures of the others come from their one flag. The third row's text ends after the tick,
// leaving the runner's wording of the violation free.
const Misbehaviour kMisbehaviours[] = {
    {"WellBehaved", false, false, kRunPassed, {}},
    {"KeepsAnEngineArray",
     true,
     false,
     kRunFailed,
     {"1 engine array(s) handed to the mod were never freed (first left over at tick 5)"}},
    {"HandsAResultNotZeroed", false, true, kRunFailed, {"contract violation during tick 7: "}},
};

// Keeps the raw bytes of the row out of gtest's messages, as for EndToEnd.
void PrintTo(const Misbehaviour& m, std::ostream* out) {
    *out << m.name;
}

class ScenarioChecks : public testing::TestWithParam<Misbehaviour> {};

TEST_P(ScenarioChecks, FailTheRunAndNameTheTick) {
    g_misbehaviour = GetParam();
    ScratchFolder scratch;
    RunOptions options;
    // Twelve ticks leave room for the calls at 5 and 7, and the npc is the BP_Npc_C that the call
    // at tick 7 looks for.
    options.scenario = scratch.write("scenario.json", R"({ "ticks": 12, "world": { "characters": [
        { "id": "npc", "state": "dead", "inventory": [ "ItMi_Gold_C", "ItFo_Apple_C" ] } ] } })");
    // Keeps the game's files inside this test's folder.
    options.game_dir = scratch.path() / "game";
    // The first function creates the mod and the second destroys it, in place of a loaded library.
    // The explicit return type gives the runner the base class pointer, and the delete through it
    // reaches the StandInMod destructor because that one is virtual.
    options.entry_points = std::make_pair([]() -> RC::CppUserModBase* { return new StandInMod(); },
                                          [](RC::CppUserModBase* mod) { delete mod; });
    // The runner writes to the test's own streams here, so they are captured around the call. Each
    // capture has to be ended before the next test starts one, as gtest allows a single capture
    // for each stream.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exit_code = run_scenario(options);
    // The text is not needed; the call ends the capture and gives the test its standard output
    // back.
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_code, g_misbehaviour.exit_code) << err;
    for (const std::string& text : g_misbehaviour.err) {
        EXPECT_THAT(err, HasSubstr(text));
    }
    if (g_misbehaviour.exit_code == kRunPassed) {
        EXPECT_EQ(err, "");
    }
}

#if !defined(_WIN32)
// A fault outside every guard takes the game down; the runner says what and when before the process ends.
TEST(ScenarioChecksDeathTest, FaultOutsideEveryGuardIsReported) {
    // In this style gtest starts the test program afresh for the death test and runs this body
    // again in it up to the EXPECT_DEATH, so the global set below is set in the dying process too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The last value switches touch_destroyed on. The exit code and the empty list only fill their
    // places, since the process is meant to die before run_scenario returns a code.
    g_misbehaviour = Misbehaviour{"TouchesDestroyed", false, false, kRunFailed, {}, true};
    ScratchFolder scratch;
    RunOptions options;
    // The order of ticks makes the case: the mod keeps the chest's address at 3, the event
    // destroys it at 4 and the mod reads it at 6, the tick that the expected message names.
    options.scenario =
        scratch.write("scenario.json", R"({ "ticks": 10, "memory": "strict", "world": { "objects": [
        { "id": "box", "kind": "chest", "location": [100, 0, 0] } ] },
        "events": [ { "tick": 4, "do": "destroy", "id": "box" } ] })");
    options.game_dir = scratch.path() / "game";
    options.entry_points = std::make_pair([]() -> RC::CppUserModBase* { return new StandInMod(); },
                                          [](RC::CppUserModBase* mod) { delete mod; });
    // Passes only if the process ends abnormally and its standard error matches the pattern. The
    // address is left open as hexadecimal digits because it may differ between runs, and the
    // escaped parentheses stand for real ones.
    EXPECT_DEATH(run_scenario(options),
                 "crash: access violation at 0x[0-9A-F]+ outside any fault guard, tick 6 "
                 "\\(memory of a destroyed object\\)");
}
#endif

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioChecks, testing::ValuesIn(kMisbehaviours),
                         [](const testing::TestParamInfo<Misbehaviour>& info) {
                             // Gives names such as
                             // Scenario/ScenarioChecks.FailTheRunAndNameTheTick/WellBehaved, so a
                             // failing case can be picked by name.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Lanternwick::Sim
