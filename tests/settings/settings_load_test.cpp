// Loading the settings file into the mod object: the start state and its write-back, which options a file
// sets, what a later load keeps, and the change check behind live reload.
#include "settings/settings_file.h"
#include "settings/write_back.h"
#include "tests/settings/temp_folder.h"
#include "tests/support/mod_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace Lanternwick {
namespace {

using Testing::read_bytes;
using Testing::TempFolder;
using Testing::write_bytes;
namespace fs = std::filesystem;

// Runs loads against a real file in a temporary folder, then checks the mod object's fields, the
// file's bytes and the change check. The order of the members matters, as file is built from
// folder.
class SettingsLoad : public ::testing::Test {
protected:
    // A newly made mod object has not applied a start state, so the first load() of each test is a
    // first load.
    SettingsLoad() { w.mod = std::make_unique<LanternwickMod>(); }

    // The mod object is not replaced here, so a second call in one test acts as a reload while
    // running.
    void load() { load_settings_from(*w.mod, path()); }
    std::wstring path() const { return file.wstring(); }

    Testing::ModWorld w; // the host that takes the mod object's log lines
    LanternwickMod& mod() { return *w.mod; }
    TempFolder folder;
    // This is only a path; the file does not exist until a test writes it.
    fs::path file = folder / "settings.ini";
};

TEST_F(SettingsLoad, MissingFileKeepsTheDefaultsAndIsNotCreated) {
    load();
    // Even a missing file uses up the first load: the start state counts as applied.
    EXPECT_TRUE(mod().start_applied);
    EXPECT_TRUE(mod().highlight_enabled);
    EXPECT_EQ(mod().range, 500.0f);
    EXPECT_EQ(mod().toggle_key, 0x70u);
    EXPECT_TRUE(mod().key_values.empty());
    // The smallest value marks that no file was loaded. While the file is missing the check
    // reports no change, and once one appears its write time differs from this mark.
    EXPECT_EQ(mod().loaded_write_time, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_FALSE(settings_changed_at(mod(), path()));

    write_bytes(file, "Range=100\n");
    EXPECT_TRUE(settings_changed_at(mod(), path()));
}

// The expected text has CR LF even where the input has LF, because the write-back renews every
// line end.
struct StartCase {
    const char* label;
    std::string file;
    bool enabled;
    std::string written;
};

// StartEnabled goes before the stored switch; without either, or with an unreadable switch such as
// "on", highlighting starts on. The file is written even if the state stays the same:
// "HighlightEnabled=0" becomes "HighlightEnabled=false".
TEST_F(SettingsLoad, FirstLoadDecidesTheStartStateAndWritesItBack) {
    const StartCase cases[] = {
        {"StartEnabled overrides the stored switch", "StartEnabled=false\nHighlightEnabled=true\n", false,
         "StartEnabled=false\r\nHighlightEnabled=false\r\n"},
        {"StartEnabled on", "StartEnabled=1\nHighlightEnabled=0\n", true,
         "StartEnabled=1\r\nHighlightEnabled=true\r\n"},
        {"stored switch off", "HighlightEnabled=0\n", false, "HighlightEnabled=false\r\n"},
        {"stored switch unreadable", "HighlightEnabled=on\n", true, "HighlightEnabled=true\r\n"},
        {"no switch in the file", "Range=5", true, "Range=5\r\nHighlightEnabled=true\r\n"},
        {"empty file", "", true, "HighlightEnabled=true\r\n"},
    };
    for (const auto& c : cases) {
        write_bytes(file, c.file);
        // The start state is decided once per mod object, so each case needs a new one.
        w.mod = std::make_unique<LanternwickMod>();
        // The field starts at the opposite of the expected state, so a load that leaves it
        // untouched fails.
        mod().highlight_enabled = !c.enabled;
        load();
        EXPECT_TRUE(mod().start_applied) << c.label;
        EXPECT_EQ(mod().highlight_enabled, c.enabled) << c.label;
        EXPECT_EQ(read_bytes(file), c.written) << c.label;
        // The write-back gives the file a new write time. The load must remember that one, or the
        // mod would take its own write for an outside edit.
        EXPECT_FALSE(settings_changed_at(mod(), path())) << c.label;
    }
}

TEST_F(SettingsLoad, LaterLoadsReadTheSwitchIgnoreStartEnabledAndWriteNothing) {
    write_bytes(file, "StartEnabled=false\n");
    load();
    // If the switch were still on here, the check after the second load would prove nothing.
    ASSERT_FALSE(mod().highlight_enabled);

    const std::string edited = "StartEnabled=false\nHighlightEnabled=true\n";
    write_bytes(file, edited);
    load();
    EXPECT_TRUE(mod().highlight_enabled);
    // A write-back would have turned LF into CR LF, so unchanged bytes show that nothing was
    // written.
    EXPECT_EQ(read_bytes(file), edited);
}

TEST_F(SettingsLoad, EveryOptionReadsItsOwnKey) {
    // The heading has no "=" and gives no pair. Of the 19 pairs, 18 go into key_values and
    // ToggleKey goes to its own field.
    write_bytes(file, "[Lanternwick]\n"
                      "Range = 1234.5\n"
                      "ToggleKey = Insert\n"
                      "FilterEmptyLoot=false\n"
                      "HighlightItems=false\n"
                      "HighlightContainers=no\n"
                      "HighlightCorpses=0\n"
                      "HighlightPouches=false\n"
                      "HighlightOreVeins=false\n"
                      "HighlightFurniture=false\n"
                      "HighlightForbidden=true\n"
                      "HighlightDefeated=false\n"
                      "HighlightTrophies=false\n"
                      "ApplyStencilColors=yes\n"
                      "ColourDefaultR=0.1\nColourDefaultG=0.2\nColourDefaultB=0.3\n"
                      "ColourForbiddenG=0.75\n"
                      "OutlineClosestAlpha=0.5\n"
                      "NoSuchOption=1\n");
    load();
    const LanternwickMod& m = mod();
    EXPECT_EQ(m.range, 1234.5f);
    EXPECT_EQ(m.toggle_key, 0x2Du);
    EXPECT_FALSE(m.filter_empty_loot);
    EXPECT_FALSE(m.highlight_items);
    EXPECT_FALSE(m.highlight_containers);
    EXPECT_FALSE(m.highlight_corpses);
    EXPECT_FALSE(m.highlight_pouches);
    EXPECT_FALSE(m.highlight_ore_veins);
    EXPECT_FALSE(m.highlight_furniture);
    EXPECT_TRUE(m.highlight_forbidden);
    EXPECT_FALSE(m.highlight_defeated);
    EXPECT_FALSE(m.highlight_trophies);
    EXPECT_TRUE(m.apply_stencil_colors);
    EXPECT_EQ(m.colour_default.r, 0.1f);
    EXPECT_EQ(m.colour_default.g, 0.2f);
    EXPECT_EQ(m.colour_default.b, 0.3f);
    // The file gives only the green part, so red and blue show the defaults.
    EXPECT_EQ(m.colour_forbidden.r, 1.0f);
    EXPECT_EQ(m.colour_forbidden.g, 0.75f);
    EXPECT_EQ(m.colour_forbidden.b, 0.0f);
    EXPECT_EQ(m.key_values.at("OutlineClosestAlpha"), 0.5f);
    // every pair but ToggleKey, unknown keys included
    EXPECT_EQ(m.key_values.size(), 18u);
    // The map holds numbers, while ToggleKey takes a key name.
    EXPECT_FALSE(m.key_values.contains("ToggleKey"));
}

TEST_F(SettingsLoad, KeysRemovedWhileRunningKeepTheirLastValues) {
    write_bytes(file, "Range=750\nToggleKey=F5\nHighlightItems=false\nColourDefaultG=0.5\n");
    load();
    // "far" is no number and the empty ToggleKey is skipped, so these lines act like the two that
    // were removed.
    write_bytes(file, "Range=far\nToggleKey=\n");
    load();
    EXPECT_EQ(mod().range, 750.0f);
    EXPECT_EQ(mod().toggle_key, 0x74u);
    EXPECT_FALSE(mod().highlight_items);
    EXPECT_EQ(mod().colour_default.g, 0.5f);
    // The map is built anew by each load; what lasts is the values already copied into fields.
    EXPECT_TRUE(mod().key_values.empty());
}

TEST_F(SettingsLoad, ChangeCheckSeesOutsideEditsButNotTheWriteBack) {
    write_bytes(file, "HighlightEnabled=true\n");
    // An old write time, so that any new write of the file is a different one.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    load();
    // The first load wrote the file back, which moved its time on from an hour ago. No change is
    // reported because the load took note of the new time.
    EXPECT_FALSE(settings_changed_at(mod(), path()));

    save_toggle_state_to(mod(), path(), false);
    EXPECT_EQ(read_bytes(file), "HighlightEnabled=false\r\n");
    EXPECT_FALSE(settings_changed_at(mod(), path()));

    // touched without a change of contents
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    // The check goes by write time alone, so identical contents still count as changed.
    EXPECT_TRUE(settings_changed_at(mod(), path()));
    load();
    EXPECT_FALSE(settings_changed_at(mod(), path()));
    EXPECT_FALSE(mod().highlight_enabled);

    // Removing the file is not a change to load, so the mod goes on with the settings it has.
    fs::remove(file);
    EXPECT_FALSE(settings_changed_at(mod(), path()));
}

} // namespace
} // namespace Lanternwick
