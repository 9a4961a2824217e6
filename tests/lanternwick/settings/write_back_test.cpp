// Writing the switch back: which lines are replaced, line ends, and that the file on disk is always whole.
#include "settings/write_back.h"
#include "sim/scenario/stage/immutable_attribute.h"
#include "tests/lanternwick/settings/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Lanternwick {
namespace {

using Testing::read_bytes;
using Testing::TempFolder;
using Testing::write_bytes;
namespace fs = std::filesystem;

struct RewriteCase {
    const char* label;
    std::string before;
    bool state;
    std::string after;
};

TEST(SettingsWriteBack, KeyLinesAreReplacedOrTheLineAppended) {
    const RewriteCase cases[] = {
        {"indented line, its comment lost", "Range=5\n \tHighlightEnabled=false # was off\n", true,
         "Range=5\r\nHighlightEnabled=true\r\n"},
        {"space after = matches", "HighlightEnabled= true\n", false, "HighlightEnabled=false\r\n"},
        {"every key line replaced", "HighlightEnabled=0\nRange=5\nHighlightEnabled=1\n", true,
         "HighlightEnabled=true\r\nRange=5\r\nHighlightEnabled=true\r\n"},
        {"commented-out line stays", "# HighlightEnabled=false\n", true,
         "# HighlightEnabled=false\r\nHighlightEnabled=true\r\n"},
        {"space before = does not match", "HighlightEnabled =false\n", true,
         "HighlightEnabled =false\r\nHighlightEnabled=true\r\n"},
        {"other case does not match", "highlightenabled=false\n", true,
         "highlightenabled=false\r\nHighlightEnabled=true\r\n"},
        {"longer key does not match", "HighlightEnabledX=0\n", false,
         "HighlightEnabledX=0\r\nHighlightEnabled=false\r\n"},
        {"LF becomes CR LF, blank lines kept", "[General]\n\nA=1\n", true,
         "[General]\r\n\r\nA=1\r\nHighlightEnabled=true\r\n"},
        {"CR LF stays CR LF", "A=1\r\nHighlightEnabled=false\r\n", true, "A=1\r\nHighlightEnabled=true\r\n"},
        {"last line without line end", "A=1\nB=2", false, "A=1\r\nB=2\r\nHighlightEnabled=false\r\n"},
        {"empty file", "", true, "HighlightEnabled=true\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite_bool_setting(c.before, "HighlightEnabled", c.state), c.after) << c.label;
    }
}

class SettingsWriteBackFile : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "settings.ini";
};

TEST_F(SettingsWriteBackFile, RewritesTheFileAndLeavesNothingElse) {
    write_bytes(file, "Range=750\nHighlightEnabled=true # on\n");
    EXPECT_TRUE(write_bool_setting(file.wstring(), "HighlightEnabled", false).written());
    EXPECT_EQ(read_bytes(file), "Range=750\r\nHighlightEnabled=false\r\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsWriteBackFile, MissingFileIsNotCreated) {
    EXPECT_EQ(write_bool_setting(file.wstring(), "HighlightEnabled", true).status, WriteBackStatus::NoFile);
    EXPECT_TRUE(folder.entries().empty());
}

// Where the system refuses the replacement (on Windows: another program holds the file open without
// letting it be deleted), the file is rewritten in place, and no temporary file stays.
TEST_F(SettingsWriteBackFile, RefusedReplacementFallsBackToARewriteInPlace) {
    write_bytes(file, "Range=750\nHighlightEnabled=true\n");
    const auto refuse = [](const std::wstring&, const std::wstring&) { return false; };
    EXPECT_TRUE(write_bool_setting(file.wstring(), "HighlightEnabled", false, refuse).written());
    EXPECT_EQ(read_bytes(file), "Range=750\r\nHighlightEnabled=false\r\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"});
}

// The replacement must not happen by halves: during it the file holds the old contents, and the new ones
// are complete in a file beside it.
TEST_F(SettingsWriteBackFile, NewContentsAreCompleteBeforeTheyReplaceTheFile) {
    write_bytes(file, "HighlightEnabled=true\n");
    static std::string seen_target;
    static std::string seen_replacement;
    const auto observe = [](const std::wstring& replacement, const std::wstring& target) {
        seen_target = read_bytes(target);
        seen_replacement = read_bytes(replacement);
        return false;
    };
    write_bool_setting(file.wstring(), "HighlightEnabled", false, observe);
    EXPECT_EQ(seen_target, "HighlightEnabled=true\n");
    EXPECT_EQ(seen_replacement, "HighlightEnabled=false\r\n");
}

TEST_F(SettingsWriteBackFile, ReadOnlyFileIsLeftAlone) {
    if (!Testing::write_permission_enforced(folder)) {
        GTEST_SKIP() << "write permissions are not enforced for this user";
    }
    write_bytes(file, "HighlightEnabled=true\n");
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(write_bool_setting(file.wstring(), "HighlightEnabled", false).status, WriteBackStatus::Failed);
    EXPECT_EQ(read_bytes(file), "HighlightEnabled=true\n");
}

TEST_F(SettingsWriteBackFile, FolderWithoutWriteAccessGetsTheFileRewrittenInPlace) {
#if defined(_WIN32)
    GTEST_SKIP() << "a folder's read-only attribute does not stop files being made in it on Windows";
#endif
    if (!Testing::write_permission_enforced(folder)) {
        GTEST_SKIP() << "write permissions are not enforced for this user";
    }
    write_bytes(file, "HighlightEnabled=true\n");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(write_bool_setting(file.wstring(), "HighlightEnabled", false).written());
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(read_bytes(file), "HighlightEnabled=false\r\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"});
}

// The key written with a space before "=" is not replaced; the appended line now counts, and the note on
// it names both lines. Once the appended line is there, it is the one replaced, without a new note.
TEST_F(SettingsWriteBackFile, AppendedLineThatRepeatsTheKeyIsNamed) {
    write_bytes(file, "Range=750\nHighlightEnabled = true   # note\n# HighlightEnabled=true\n");
    const WriteBackResult first = write_bool_setting(file.wstring(), "HighlightEnabled", false);
    ASSERT_TRUE(first.repeated.has_value());
    EXPECT_EQ(first.repeated->line, 4u);
    EXPECT_EQ(first.repeated->text, "HighlightEnabled=false");
    EXPECT_EQ(first.repeated->message, "HighlightEnabled is also set on line 2; the later line counts");
    EXPECT_FALSE(write_bool_setting(file.wstring(), "HighlightEnabled", true).repeated.has_value());
    EXPECT_EQ(read_bytes(file), "Range=750\r\nHighlightEnabled = true   # note\r\n# "
                                "HighlightEnabled=true\r\nHighlightEnabled=true\r\n");

    write_bytes(file, "Range=750\n");
    EXPECT_FALSE(write_bool_setting(file.wstring(), "HighlightEnabled", true).repeated.has_value());
}

#if defined(__linux__)
// The immutable attribute stops even the superuser, so this runs for every user: the write-back fails, and
// leaves neither a changed file nor a file of its own in the folder.
TEST_F(SettingsWriteBackFile, ImmutableFileIsLeftAlone) {
    write_bytes(file, "HighlightEnabled=true\n");
    if (auto refused = Sim::set_immutable(file, true)) {
        GTEST_SKIP() << "the file system refuses the immutable attribute: " << *refused;
    }
    const bool written = write_bool_setting(file.wstring(), "HighlightEnabled", false).written();
    Sim::set_immutable(file, false);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_bytes(file), "HighlightEnabled=true\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"});
}
#endif

#if !defined(_WIN32)
TEST_F(SettingsWriteBackFile, LinkAndAccessRightsOfTheFileStay) {
    const fs::path real = folder / "real.ini";
    write_bytes(real, "HighlightEnabled=true\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, file);
    EXPECT_TRUE(write_bool_setting(file.wstring(), "HighlightEnabled", false).written());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(read_bytes(real), "HighlightEnabled=false\r\n");
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"real.ini", "settings.ini"}));
}
#endif

} // namespace
} // namespace Lanternwick
