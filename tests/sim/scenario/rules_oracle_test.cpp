// The runner's rules oracle: the settings it follows as the mod loads them, and, end to end, copies of the
// mod with one wrong outline rule planted each (tests/CMakeLists.txt) fail it within a few random worlds
// while the mod as built passes the same worlds.
#include "sim/scenario/checks/rule_settings.h"
#include "sim/scenario/run/runner.h"
#include "tests/sim/scenario/sim_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace Lanternwick::Sim {
namespace {

using ::testing::HasSubstr;

// Settings texts are loaded into a RuleSettings and its fields compared with expected values,
// first across an initial and a later load, then for single spellings, key names and modes. The
// last argument of load_rule_settings tells the first load from a later one, which works on the
// same object and builds on what it holds. When LWK_PLANTED_DIR is defined, a further test runs
// the whole simulator against mods with planted faults until each is caught, then plays the same
// seeds with the default mod.
TEST(RuleSettings, FollowTheLoadsOfTheFile) {
    const struct {
        const char* name;
        const char* first;
        const char* later; // nothing: one load only
        float range;
        bool enabled;
        bool filter_empty_loot;
    } cases[] = {
        {"defaults without keys", "", nullptr, 500.0f, true, true},
        {"Range as written, beyond what the material takes", "Range=20000", nullptr, 20000.0f, true, true},
        {"a negative Range as written", "Range = -5 # too close", nullptr, -5.0f, true, true},
        {"an unreadable Range is skipped", "Range=300\nRange=1e999", nullptr, 300.0f, true, true},
        {"StartEnabled decides the first load", "StartEnabled=false\nHighlightEnabled=true", nullptr, 500.0f,
         false, true},
        {"HighlightEnabled=0 starts off", "HighlightEnabled=0", nullptr, 500.0f, false, true},
        {"a later load ignores StartEnabled", "", "StartEnabled=false", 500.0f, true, true},
        {"a later load reads HighlightEnabled", "", "HighlightEnabled=no", 500.0f, false, true},
        {"a key left out keeps its value", "Range=700\nFilterEmptyLoot=false", "HighlightItems=true", 700.0f,
         true, false},
    };
    for (const auto& c : cases) {
        // A new object for each row, so no row inherits values from the one before and keys left
        // out show their defaults.
        RuleSettings settings;
        load_rule_settings(settings, c.first, true);
        if (c.later != nullptr) {
            // Loads onto the same object, so only keys present in the later text can change it:
            // Range=700 and FilterEmptyLoot=false survive a text that sets just HighlightItems.
            load_rule_settings(settings, c.later, false);
        }
        // Exact comparison of floats works here because values such as 500, 20000 and -5 have
        // exact representations.
        EXPECT_EQ(settings.range, c.range) << c.name;
        EXPECT_EQ(settings.enabled, c.enabled) << c.name;
        EXPECT_EQ(settings.filter_empty_loot, c.filter_empty_loot) << c.name;
    }
}

// The checkers' own reading of each spelling a settings line may take, apart from the mod's reader.
TEST(RuleSettings, ReadEverySpellingTheRulesAcceptOrRefuse) {
    // Lines apply in order and an unreadable one changes nothing, so false followed by "on" stays
    // false. For a switch, numbers other than zero mean true, -1 included. For Range, a number may
    // have text behind it (300m gives 300), hexadecimal is read (0x10 gives 16) and "yes" counts
    // as 1. 1e-40 lies below the smallest normal float, about 1.2e-38, and leaves the 500 in place
    // just as 1e999 does.
    const struct {
        const char* text;
        bool items;  // HighlightItems after the text, starting from true
        float range; // Range after the text, starting from 500
    } cases[] = {
        {"HighlightItems=TRUE", true, 500.0f},
        {"HighlightItems=No", false, 500.0f},
        {"HighlightItems=yes\nHighlightItems=0.0", false, 500.0f},
        {"HighlightItems=2", true, 500.0f},
        {"HighlightItems=-1", true, 500.0f},
        {"HighlightItems=false\nHighlightItems=on", false, 500.0f},
        {"highlightitems=false", true, 500.0f},
        {"HighlightItems = false # a comment", false, 500.0f},
        {"HighlightItems=# only a comment", true, 500.0f},
        {"Range=300m", true, 300.0f},
        {"Range=0x10", true, 16.0f},
        {"Range=1e-40", true, 500.0f},
        {"Range=1e999", true, 500.0f},
        {"Range=nan", true, 500.0f},
        {"Range=yes", true, 1.0f},
        {"Range==5", true, 500.0f},
        {"\xEF\xBB\xBFRange=250", true, 250.0f},
        {"\xFF\xFER\0a\0n\0g\0e\0=\0001\0", true, 500.0f},
    };
    for (const auto& c : cases) {
        RuleSettings settings;
        load_rule_settings(settings, c.text, true);
        EXPECT_EQ(settings.items, c.items) << c.text;
        EXPECT_EQ(settings.range, c.range) << c.text;
    }
}

TEST(RuleSettings, KeyNamesAndModes) {
    const struct {
        const char* name;
        // 0 means that the name stands for no key.
        std::uint32_t code;
    } keys[] = {{"F1", 0x70}, {"f5", 0x74},      {"F24", 0x87},  {"F25", 0},      {"F0", 0},
                {"F", 0x46},  {"F1abc", 0x70},   {"F +3", 0x72}, {"Fire", 0},     {"del", 0x2E},
                {"7", 0x37},  {"numpad7", 0x67}, {"0x70", 0},    {" tab ", 0x09}, {"", 0}};
    // Function keys count up from 0x70, so F24 is 0x70 + 23 = 0x87 and F25 is refused. Text after
    // the digits is ignored, as in F1abc, and a space and a plus sign before them are accepted. A
    // lone F is the letter key 0x46.
    for (const auto& k : keys) {
        EXPECT_EQ(rule_key_code(k.name), k.code) << k.name;
    }
    RuleSettings settings;
    load_rule_settings(settings, "ToggleKey=F3\nDumpKey=0\nHotkeyMode=HOLD", true);
    EXPECT_EQ(settings.toggle_key, 0x72u);
    EXPECT_EQ(settings.dump_key, 0u);
    EXPECT_TRUE(settings.hold_mode);
    // An unknown key name clears the key to 0 instead of keeping F3, unlike an unreadable Range,
    // which keeps the old value. The mode "press" leaves hold mode on.
    load_rule_settings(settings, "ToggleKey=nokey\nHotkeyMode=press\nDumpKey=F9", false);
    EXPECT_EQ(settings.toggle_key, 0u);
    EXPECT_EQ(settings.dump_key, 0x78u);
    EXPECT_TRUE(settings.hold_mode);
}

#if defined(LWK_PLANTED_DIR)
// Random worlds are played from seed 1 on until each planted fault has failed one; the mod as built must
// pass every world played.
constexpr int kMaxSeed = 100;

// The faults are searched one after another, each from seed 1, and the unmodified mod is played
// last because only then is it known how many seeds it has to pass.
TEST(RulesOracleRun, CatchesEveryPlantedFaultWhileTheModPasses) {
    using Testing::run_sim;
    using Testing::ScratchFolder;
    const char* const faults[] = {"empty_containers_outlined", "forbidden_stencil_unused",
                                  "defeated_outlined_when_off", "junk_counted_as_loot"};
    ScratchFolder scratch;
    int seeds_played = 0;
    for (const char* fault : faults) {
        // Each name in the list is also the name of a folder, so the two must be changed together.
        const std::string mods = std::string(LWK_PLANTED_DIR) + "/" + fault + "/mods";
        int caught_at = 0;
        // caught_at ends the loop and keeps the result; 0 is free to mean "not caught" because
        // seeds start at 1.
        for (int seed = 1; seed <= kMaxSeed && caught_at == 0; ++seed) {
            const auto run = run_sim(scratch, {"--random-world", std::to_string(seed), "--mods-dir", mods});
            if (run.exit_code == kRunRulesFailed) {
                caught_at = seed;
                EXPECT_THAT(run.err, HasSubstr("lanternwick-sim: rules: tick ")) << fault;
            } else {
                // A planted mod may only pass or break the rules. Another exit code, such as one
                // from a failed start, is an error and does not count as a catch.
                EXPECT_EQ(run.exit_code, kRunPassed) << fault << ", seed " << seed << "\n" << run.err;
            }
        }
        EXPECT_NE(caught_at, 0) << fault << " passed random worlds 1 to " << kMaxSeed;
        // If the faults were caught at seeds 2, 5, 1 and 3, the mod would have to pass seeds 1 to
        // 5.
        seeds_played = std::max(seeds_played, caught_at);
    }
    for (int seed = 1; seed <= seeds_played; ++seed) {
        const auto run = run_sim(scratch, {"--random-world", std::to_string(seed)});
        EXPECT_EQ(run.exit_code, kRunPassed) << "seed " << seed << "\n" << run.err;
        // A passing exit code alone would not show that the rules were checked, so the oracle's
        // own line must appear in the output too.
        EXPECT_THAT(run.out, HasSubstr("[SIM] rules oracle: ")) << "seed " << seed;
    }
}
#endif

} // namespace
} // namespace Lanternwick::Sim
