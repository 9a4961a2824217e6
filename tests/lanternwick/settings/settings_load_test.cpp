// Loading the settings file into the mod object: the start state and its write-back, which options a file
// sets, what a later load keeps, and the change check behind live reload.
#include "settings/settings_file.h"
#include "settings/settings_read.h"
#include "settings/settings_schema.h"
#include "settings/write_back.h"
#include "sim/scenario/stage/immutable_attribute.h"
#include "tests/lanternwick/settings/temp_folder.h"
#include "tests/support/mod_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace Lanternwick {
namespace {

using Testing::read_bytes;
using Testing::TempFolder;
using Testing::write_bytes;
namespace fs = std::filesystem;

// Gives each test its own host, mod object and temporary folder. The settings file has a path but
// does not exist until a test writes it. Replacing w.mod stands for a new start of the game: the
// file stays as the last object left it, while the first-load state begins anew.
class SettingsLoad : public ::testing::Test {
protected:
    SettingsLoad() { w.mod = std::make_unique<LanternwickMod>(); }

    // Passes the path explicitly, so settings_path may stay unset. Tests that call load_settings
    // or save_toggle_state, which take no path, have to set settings_path on the mod object first.
    void load() { load_settings_from(w.mod->settings, path()); }
    std::wstring path() const { return file.wstring(); }

    Testing::ModWorld w; // the host that takes the mod object's log lines
    // Looks the object up at each call and so follows a replaced w.mod. A reference kept from
    // before a replacement would point at a destroyed object.
    LanternwickMod& mod() { return *w.mod; }
    TempFolder folder;
    // Must stay declared after folder: members are initialised in the order of their declaration,
    // and this one is built from it.
    fs::path file = folder / "settings.ini";
};

TEST_F(SettingsLoad, MissingFileKeepsTheDefaultsAndIsNotCreated) {
    load();
    // The first load counts as done even when there was no file to read.
    EXPECT_TRUE(mod().settings.start_applied);
    EXPECT_TRUE(mod().settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(mod().settings.get<SettingId::Range>(), 500.0f);
    EXPECT_EQ(mod().settings.get<SettingId::ToggleKey>(), 0x70u);
    EXPECT_EQ(mod().settings.keys_loaded, 0u);
    // The lowest possible value marks that no file has been loaded. It lets the change check below
    // tell a file that is still missing from one that has appeared since.
    EXPECT_EQ(mod().settings.loaded_write_time, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_FALSE(settings_changed_at(mod().settings, path()));

    // A file that appears after a load without one counts as a change, so live reload can pick it
    // up.
    write_bytes(file, "Range=100\n");
    EXPECT_TRUE(settings_changed_at(mod().settings, path()));
}

// The summary line is the mod object's: each logs it at its first load only, however many came before it in
// the process.
TEST_F(SettingsLoad, EachModObjectLogsTheSummaryAtItsFirstLoadOnly) {
    write_bytes(file, "Range=100\n");
    for (int object = 0; object < 2; ++object) {
        // The host and its log outlive the mod object, so the count below runs on over both
        // objects.
        w.mod = std::make_unique<LanternwickMod>();
        mod().settings.settings_path = path();
        load_settings(mod().settings);
        load_settings(mod().settings);
        // Two loads per object, one line each: the total is 1 after the first object and 2 after
        // the second. A flag kept for the whole process would leave it at 1, and no flag at all
        // would make it 2 too early.
        EXPECT_EQ(w.lines_containing(L"[LWK] settings: "), static_cast<std::size_t>(object + 1));
    }
}

// Without the file the player is told once that the defaults apply and the hotkey's state is not kept; once
// more only after the file came back and went missing again.
TEST_F(SettingsLoad, MissingFileIsToldOnceEachTimeItGoesMissing) {
    const std::wstring told = L"[LWK] no settings.ini in the mod's folder — the defaults are in force";
    mod().settings.settings_path = path();
    load_settings(mod().settings);
    load_settings(mod().settings);
    // Saving the switch could report the missing file as well. It shares the notice with the
    // loads, so two loads and a save give one line together.
    save_toggle_state(mod().settings, false);
    EXPECT_EQ(w.lines_containing(told), 1u);
    // Neither loading nor saving the switch may create the file.
    EXPECT_TRUE(folder.entries().empty());

    write_bytes(file, "Range=100\n");
    // Finding the file again adds no line, but it rearms the notice for the next time the file
    // goes missing.
    load_settings(mod().settings);
    save_toggle_state(mod().settings, true);
    EXPECT_EQ(w.lines_containing(told), 1u);

    fs::remove(file);
    // This time a save is the first to notice the loss, without a load in between. It logs the
    // second line, and the save after it stays silent.
    save_toggle_state(mod().settings, false);
    save_toggle_state(mod().settings, true);
    EXPECT_EQ(w.lines_containing(told), 2u);
}

// The file's bytes before the load, the switch expected after it, and the exact bytes expected
// once the write-back is done.
struct StartCase {
    const char* label;
    std::string file;
    bool enabled;
    std::string written;
};

TEST_F(SettingsLoad, FirstLoadDecidesTheStartStateAndWritesItBack) {
    // The inputs end their lines with a bare line feed and the results with CR LF, because the
    // write-back rewrites the line ends of the whole file. "Range=5" has no line end at all and
    // must get one before the switch is appended, or the two would run together.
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
        w.mod = std::make_unique<LanternwickMod>();
        // Starts from the opposite of the expected value, so that the load itself has to set it.
        // With "Range=5" the switch is false before the load and must be true after it, although
        // the file does not mention it.
        mod().settings.get<SettingId::HighlightEnabled>() = !c.enabled;
        load();
        EXPECT_TRUE(mod().settings.start_applied) << c.label;
        EXPECT_EQ(mod().settings.get<SettingId::HighlightEnabled>(), c.enabled) << c.label;
        EXPECT_EQ(read_bytes(file), c.written) << c.label;
        // The write-back changes the file's write time. If the load did not take that into
        // account, the mod would see its own write as an edit and reload.
        EXPECT_FALSE(settings_changed_at(mod().settings, path())) << c.label;
    }
}

// The key written as the example file writes it (spaces around "=") is not matched by the write-back, so
// the first load appends the plain line: the note names both lines and the one that counts.
TEST_F(SettingsLoad, AppendedSwitchLineIsNamedBesideTheLineItOverrides) {
    write_bytes(file, "HighlightEnabled = false   # note\nRange=300\n");
    load();
    EXPECT_FALSE(mod().settings.get<SettingId::HighlightEnabled>());
    // The user's line keeps its spacing and its comment; apart from the line ends, the appended
    // third line is the whole change.
    EXPECT_EQ(read_bytes(file),
              "HighlightEnabled = false   # note\r\nRange=300\r\nHighlightEnabled=false\r\n");
    EXPECT_EQ(mod().settings.settings_notes,
              std::vector<std::wstring>{L"[LWK] settings.ini line 3: \"HighlightEnabled=false\" — "
                                        L"HighlightEnabled is also set on line 1; the later line counts\n"});

    // The next start reads both lines, and says the same.
    w.mod = std::make_unique<LanternwickMod>();
    // Now both lines are in the file from the beginning. The later one is already in the plain
    // form, so no fourth line is added and the numbers in the note stay the same.
    load();
    EXPECT_EQ(mod().settings.settings_notes,
              std::vector<std::wstring>{L"[LWK] settings.ini line 3: \"HighlightEnabled=false\" — "
                                        L"HighlightEnabled is also set on line 1; the later line counts\n"});
}

// A file that cannot be written is said once, not at every write-back, and again after a write that
// succeeded.
TEST_F(SettingsLoad, FileThatCannotBeWrittenIsSaidOnce) {
    // Read-only by permissions, or, for a user they do not stop, by the immutable attribute.
    const bool by_permissions = Testing::write_permission_enforced(folder);
    // Makes the file writable or read-only. An empty result means it was done; a text says why it
    // could not be done and becomes the reason for skipping.
    const auto writable = [&](bool can) -> std::optional<std::string> {
        if (by_permissions) {
            fs::permissions(file,
                            can ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::owner_read);
            return std::nullopt;
        }
#if defined(__linux__)
        return Sim::set_immutable(file, !can);
#else
        return "write permissions are not enforced for this user";
#endif
    };
    const std::vector<std::wstring> said{
        L"[LWK] settings.ini cannot be written (read-only, or held by another "
        L"program) — the highlighting switch is not saved in it\n"};
    write_bytes(file, "HighlightEnabled=true\n");
    // Without a file that really refuses writes, the expectations below would be checking a
    // successful save, so the test is skipped.
    if (auto refused = writable(false)) {
        GTEST_SKIP() << *refused;
    }
    // The first load already tries to write the switch back, so the failure shows up in the load's
    // notes and not first at a hotkey press.
    load();
    EXPECT_EQ(mod().settings.settings_notes, said);
    // The failure was named at the load. Further failing saves return no lines, whichever way the
    // switch goes.
    EXPECT_TRUE(save_toggle_state_to(mod().settings, path(), false).empty());
    EXPECT_TRUE(save_toggle_state_to(mod().settings, path(), true).empty());

    writable(true);
    // A save that succeeds returns nothing either, but it ends the silence: the next failure is
    // told again.
    EXPECT_TRUE(save_toggle_state_to(mod().settings, path(), false).empty());
    EXPECT_EQ(read_bytes(file), "HighlightEnabled=false\r\n");
    writable(false);
    EXPECT_EQ(save_toggle_state_to(mod().settings, path(), true), said);
    // An immutable file cannot be deleted, so the file has to be made writable again before the
    // removal below.
    writable(true);

    // A missing file is no failure: the mod never creates it.
    fs::remove(file);
    EXPECT_TRUE(save_toggle_state_to(mod().settings, path(), true).empty());
}

TEST_F(SettingsLoad, LaterLoadsReadTheSwitchIgnoreStartEnabledAndWriteNothing) {
    // The first load takes the start state from StartEnabled, so the switch is off before the
    // edit.
    write_bytes(file, "StartEnabled=false\n");
    load();
    ASSERT_FALSE(mod().settings.get<SettingId::HighlightEnabled>());

    // StartEnabled still says false while the switch now says true. If a later load applied
    // StartEnabled again, highlighting would stay off.
    const std::string edited = "StartEnabled=false\nHighlightEnabled=true\n";
    write_bytes(file, edited);
    load();
    EXPECT_TRUE(mod().settings.get<SettingId::HighlightEnabled>());
    // The bare line feeds are still there. A write-back would have turned them into CR LF even if
    // the values had stayed the same.
    EXPECT_EQ(read_bytes(file), edited);
}

TEST_F(SettingsLoad, EveryOptionReadsItsOwnKey) {
    // Nearly all values differ from the defaults, so a key that was not read, or that went to
    // another option, shows up below. The text also mixes the accepted spellings: spaces around
    // "=", a section line, and false, no and 0 for off.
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
                      "DumpKey=F9\n"
                      "HotkeyMode=hold\n"
                      "NoSuchOption=1\n");
    load();
    const LanternwickMod& m = mod();
    EXPECT_EQ(m.settings.get<SettingId::Range>(), 1234.5f);
    EXPECT_EQ(m.settings.get<SettingId::ToggleKey>(), 0x2Du);
    // Function keys count up from F1 at 0x70, so F9 is 0x70 + 8 = 0x78.
    EXPECT_EQ(m.settings.get<SettingId::DumpKey>(), 0x78u);
    EXPECT_EQ(m.settings.get<SettingId::HotkeyMode>(), HotkeyMode::Hold);
    EXPECT_FALSE(m.settings.get<SettingId::FilterEmptyLoot>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightItems>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightContainers>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightCorpses>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightPouches>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightOreVeins>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightFurniture>());
    EXPECT_TRUE(m.settings.get<SettingId::HighlightForbidden>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightDefeated>());
    EXPECT_FALSE(m.settings.get<SettingId::HighlightTrophies>());
    EXPECT_TRUE(m.settings.get<SettingId::ApplyStencilColors>());
    EXPECT_EQ(default_colour(m.settings).r, 0.1f);
    EXPECT_EQ(default_colour(m.settings).g, 0.2f);
    EXPECT_EQ(default_colour(m.settings).b, 0.3f);
    // The file sets just the green part of this colour. Red and blue must keep their defaults of 1
    // and 0.
    EXPECT_EQ(forbidden_colour(m.settings).r, 1.0f);
    EXPECT_EQ(forbidden_colour(m.settings).g, 0.75f);
    EXPECT_EQ(forbidden_colour(m.settings).b, 0.0f);
    EXPECT_EQ(m.settings.get<SettingId::OutlineClosestAlpha>(), 0.5f);
    // every pair but the hotkeys and their mode, unknown keys included
    EXPECT_EQ(m.settings.keys_loaded, 18u);
}

TEST_F(SettingsLoad, KeysRemovedWhileRunningKeepTheirLastValues) {
    write_bytes(file, "Range=750\nToggleKey=F5\nHighlightItems=false\nColourDefaultG=0.5\n");
    load();
    // Three ways of giving no value: Range has one that is not a number, ToggleKey has an empty
    // one, and the other two keys are gone. In each case the value from the first load stays.
    write_bytes(file, "Range=far\nToggleKey=\n");
    load();
    EXPECT_EQ(mod().settings.get<SettingId::Range>(), 750.0f);
    // An empty ToggleKey keeps F5, 0x74. This differs from a key name that is not known, which
    // leaves the mod without a hotkey.
    EXPECT_EQ(mod().settings.get<SettingId::ToggleKey>(), 0x74u);
    EXPECT_FALSE(mod().settings.get<SettingId::HighlightItems>());
    EXPECT_EQ(default_colour(mod().settings).g, 0.5f);
    // A pair whose value cannot be read is not counted, so the count is 0 although the file still
    // has a Range line.
    EXPECT_EQ(mod().settings.keys_loaded, 0u);
}

TEST_F(SettingsLoad, ChangeCheckSeesOutsideEditsButNotTheWriteBack) {
    write_bytes(file, "HighlightEnabled=true\n");
    // An old write time, so that any new write of the file is a different one.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    load();
    EXPECT_FALSE(settings_changed_at(mod().settings, path()));

    // The save records the write time it caused. The file is an hour old by now, so a save that
    // failed to record it would be seen as a change on the next check.
    save_toggle_state_to(mod().settings, path(), false);
    EXPECT_EQ(read_bytes(file), "HighlightEnabled=false\r\n");
    EXPECT_FALSE(settings_changed_at(mod().settings, path()));

    // touched without a change of contents
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    // The check goes by the write time and does not compare contents, so a mere touch leads to a
    // reload.
    EXPECT_TRUE(settings_changed_at(mod().settings, path()));
    // Loading records the new write time, which ends the change; otherwise each check would ask
    // for another reload.
    load();
    EXPECT_FALSE(settings_changed_at(mod().settings, path()));
    EXPECT_FALSE(mod().settings.get<SettingId::HighlightEnabled>());

    // A file that has been deleted is not a change. There is nothing to reload, and the values in
    // force stay.
    fs::remove(file);
    EXPECT_FALSE(settings_changed_at(mod().settings, path()));
}

// The defaults of the key table are the mod's own: a file that sets every key to its table default leaves a
// new mod object as it was.
TEST_F(SettingsLoad, TableDefaultsAreTheModsDefaults) {
    std::string text;
    for (const SettingKey& key : kSettingKeys) {
        // Keys without a default in the table are left out, since writing them with an empty value
        // would not state a default.
        if (!key.default_value.empty()) {
            text += std::string(key.name) + "=" + std::string(key.default_value) + "\n";
        }
    }
    write_bytes(file, text);
    load();
    // This object never loads a file, so it holds the values the code itself starts with.
    const LanternwickMod fresh;
    const LanternwickMod& m = mod();
    // The table's defaults must also pass the checks for mistakes: a default outside its own usual
    // range would leave a note here.
    EXPECT_TRUE(m.settings.settings_notes.empty());
    // The setting's id is a template argument fixed at compile time, so the comparisons are
    // written out one by one and not run in a loop over the table.
    EXPECT_EQ(m.settings.get<SettingId::Range>(), fresh.settings.get<SettingId::Range>());
    EXPECT_EQ(m.settings.get<SettingId::ToggleKey>(), fresh.settings.get<SettingId::ToggleKey>());
    EXPECT_EQ(m.settings.get<SettingId::DumpKey>(), fresh.settings.get<SettingId::DumpKey>());
    EXPECT_EQ(m.settings.get<SettingId::HotkeyMode>(), fresh.settings.get<SettingId::HotkeyMode>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightEnabled>(),
              fresh.settings.get<SettingId::HighlightEnabled>());
    EXPECT_EQ(m.settings.get<SettingId::FilterEmptyLoot>(), fresh.settings.get<SettingId::FilterEmptyLoot>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightItems>(), fresh.settings.get<SettingId::HighlightItems>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightContainers>(),
              fresh.settings.get<SettingId::HighlightContainers>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightCorpses>(),
              fresh.settings.get<SettingId::HighlightCorpses>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightPouches>(),
              fresh.settings.get<SettingId::HighlightPouches>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightOreVeins>(),
              fresh.settings.get<SettingId::HighlightOreVeins>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightFurniture>(),
              fresh.settings.get<SettingId::HighlightFurniture>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightForbidden>(),
              fresh.settings.get<SettingId::HighlightForbidden>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightDefeated>(),
              fresh.settings.get<SettingId::HighlightDefeated>());
    EXPECT_EQ(m.settings.get<SettingId::HighlightTrophies>(),
              fresh.settings.get<SettingId::HighlightTrophies>());
    EXPECT_EQ(m.settings.get<SettingId::ApplyStencilColors>(),
              fresh.settings.get<SettingId::ApplyStencilColors>());
    for (const auto& [got, want] :
         {std::pair{default_colour(m.settings), default_colour(fresh.settings)},
          std::pair{forbidden_colour(m.settings), forbidden_colour(fresh.settings)}}) {
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.a, want.a);
    }
}

TEST_F(SettingsLoad, MistakesBecomeLogLinesAndTheValuesUsedAreTheOnesNamed) {
    write_bytes(file, "\xEF\xBB\xBFRange=0\n"
                      "# fine\n"
                      "OutlineFarthestAlpha=0,75\n"
                      "ColorDefaultR=0.5\n"
                      "ToggleKey=Ctrl+F1\n"
                      "ColourForbiddenG=7\n");
    load();
    const std::vector<std::wstring> expected = {
        L"[LWK] settings.ini line 1: \"Range=0\" — 0 is outside the usual 1 to 10000; used as written\n",
        L"[LWK] settings.ini line 3: \"OutlineFarthestAlpha=0,75\" — decimal comma: read as 0; for 0.75 "
        L"write a "
        L"point\n",
        L"[LWK] settings.ini line 4: \"ColorDefaultR=0.5\" — unknown key; did you mean ColourDefaultR? "
        L"ignored\n",
        L"[LWK] settings.ini line 5: \"ToggleKey=Ctrl+F1\" — not a key name (names are F1 to F24, A to Z, 0 "
        L"to 9, "
        L"HOME, END, INSERT, DELETE, DEL, PAGEUP, PAGEDOWN, TAB, BACKSPACE, PAUSE, CAPSLOCK, SCROLLLOCK, "
        L"NUMLOCK, "
        L"SPACE, UP, DOWN, LEFT, RIGHT, NUMPAD0 to NUMPAD9); no hotkey now: no key switches highlighting\n",
        L"[LWK] settings.ini line 6: \"ColourForbiddenG=7\" — 7 is outside the usual 0 to 1; used as "
        L"written\n",
    };
    EXPECT_EQ(mod().settings.settings_notes, expected);
    EXPECT_EQ(mod().settings.get<SettingId::Range>(),
              0.0f); // the first line, behind the byte-order mark, applies
    EXPECT_EQ(mod().settings.get<SettingId::OutlineFarthestAlpha>(), 0.0f);
    // The misspelt ColorDefaultR is ignored despite the suggestion in its note, so red keeps its
    // default of 1 and does not become 0.5.
    EXPECT_EQ(default_colour(mod().settings).r, 1.0f);
    // The usual range is advice and not a limit: 7 is stored as written, like the Range of 0
    // above.
    EXPECT_EQ(forbidden_colour(mod().settings).g, 7.0f);
    // A key name that is not known switches the hotkey off. It does not fall back on the default
    // F1, just as the note says.
    EXPECT_EQ(mod().settings.get<SettingId::ToggleKey>(), 0u);
    // The byte-order mark stays in front of the first line through the write-back.
    EXPECT_TRUE(read_bytes(file).starts_with("\xEF\xBB\xBFRange=0\r\n"));

    // The notes belong to the last load, so loading a file without mistakes must clear those of
    // the load before.
    write_bytes(file, "Range=300\n");
    load();
    EXPECT_TRUE(mod().settings.settings_notes.empty());
}

TEST_F(SettingsLoad, NotesStopAfterTwentyLinesWithACount) {
    std::string text;
    // Of 25 mistakes the first 20 are listed and one closing line counts the other 5, which makes
    // 21 notes.
    for (int i = 0; i < 25; ++i) {
        text += "Nonsense\n";
    }
    write_bytes(file, text);
    load();
    ASSERT_EQ(mod().settings.settings_notes.size(), 21u);
    EXPECT_EQ(mod().settings.settings_notes.back(),
              L"[LWK] settings.ini: 5 more lines with mistakes not listed\n");
}

// A file the mod cannot read as written is named in one line, read as if empty, and never written: not at
// the first load, not by the hotkey.
TEST_F(SettingsLoad, RefusedFilesAreNamedAndNeverWritten) {
    struct Case {
        const char* label;
        std::string bytes;
        std::wstring note;
    };
    // The UTF-16 bytes contain zeros, so their length of 20 is given explicitly; otherwise the
    // string would end at the first zero. In "\0002" the octal escape takes three digits, leaving
    // the character 2. The second file is ten bytes over the limit and begins with a valid Range
    // line, so reading even its start would show as 200.
    const Case cases[] = {
        {"UTF-16", std::string("\xFF\xFER\0a\0n\0g\0e\0=\0002\0\r\0\n\0", 20),
         L"[LWK] settings.ini not read — it is UTF-16 text; save it as UTF-8; the mod leaves it as it is\n"},
        {"larger than 1 MiB", "Range=200\n" + std::string(kMaxSettingsSize, '#'),
         L"[LWK] settings.ini not read — it is larger than 1 MiB; the mod leaves it as it is\n"},
    };
    for (const auto& c : cases) {
        write_bytes(file, c.bytes);
        w.mod = std::make_unique<LanternwickMod>();
        load();
        EXPECT_EQ(mod().settings.settings_notes, std::vector<std::wstring>{c.note}) << c.label;
        EXPECT_EQ(mod().settings.keys_loaded, 0u) << c.label;
        EXPECT_EQ(mod().settings.get<SettingId::Range>(), 500.0f) << c.label;
        // Plays the part of the hotkey. The load has already been refused once, and the save must
        // refuse the file on its own as well.
        save_toggle_state_to(mod().settings, path(), false);
        EXPECT_EQ(read_bytes(file), c.bytes) << c.label;
        // The folder must hold nothing but the original, so a refused write may not leave a
        // temporary or backup file behind.
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"}) << c.label;
    }

    fs::remove(file);
    // A directory under the file's name is the third kind of refusal, checked for loading and for
    // the function that writes a single setting.
    fs::create_directory(file);
    load();
    EXPECT_EQ(mod().settings.settings_notes,
              std::vector<std::wstring>{
                  L"[LWK] settings.ini not read — it is not a regular file; the mod leaves it as it is\n"});
    EXPECT_FALSE(write_bool_setting(path(), "HighlightEnabled", true).written());
}

#if !defined(_WIN32)
// Opening a named pipe for reading waits for a writer: the game thread would hang at the load.
TEST_F(SettingsLoad, NamedPipeIsRefusedWithoutOpeningIt) {
    // Nothing in this test writes to the pipe, so a load that opened it in the usual blocking way
    // would hang here and not fail an expectation.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    load();
    EXPECT_EQ(mod().settings.settings_notes,
              std::vector<std::wstring>{
                  L"[LWK] settings.ini not read — it is not a regular file; the mod leaves it as it is\n"});
    save_toggle_state_to(mod().settings, path(), false);
    // Still a pipe after the save, so the save neither waited on it nor put a regular file in its
    // place.
    EXPECT_TRUE(fs::is_fifo(file));
}
#endif

TEST_F(SettingsLoad, HoldModeLeavesTheFileAsItIsAtTheFirstLoad) {
    // In toggle mode StartEnabled=false would make the first load append HighlightEnabled=false.
    // In hold mode not even the line ends may change.
    const std::string text = "HotkeyMode=hold\nStartEnabled=false\n";
    write_bytes(file, text);
    load();
    EXPECT_EQ(mod().settings.get<SettingId::HotkeyMode>(), HotkeyMode::Hold);
    EXPECT_EQ(read_bytes(file), text);
}

} // namespace
} // namespace Lanternwick
