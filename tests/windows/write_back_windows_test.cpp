// The settings write-back on a Windows file system: CR LF on disk, the file's attributes kept, its own write
// not taken for an edit, and a file that another program holds open either replaced whole or left whole.
#include "mod/lanternwick_mod.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/write_back.h"
#include "tests/lanternwick/settings/temp_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace Lanternwick {
namespace {

namespace fs = std::filesystem;
using Testing::read_bytes;
using Testing::TempFolder;
using Testing::write_bytes;

class WriteBackWindows : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "settings.ini";
};

TEST_F(WriteBackWindows, FileGetsCrLfKeepsItsAttributesAndIsNotTakenForAnEdit) {
    write_bytes(file, "Range=640\n\nHighlightEnabled=true\r\nHighlightItems=0");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));

    LanternwickMod mod;
    save_toggle_state_to(mod.settings, file.wstring(), false);

    EXPECT_EQ(read_bytes(file), "Range=640\r\n\r\nHighlightEnabled=false\r\nHighlightItems=0\r\n");
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"});
    EXPECT_FALSE(settings_changed_at(mod.settings, file.wstring()));

    // And the mod reads back what it wrote.
    load_settings_from(mod.settings, file.wstring());
    EXPECT_FALSE(mod.settings.get<SettingId::HighlightEnabled>());
    EXPECT_FLOAT_EQ(mod.settings.get<SettingId::Range>(), 640.0f);
    EXPECT_FALSE(mod.settings.get<SettingId::HighlightItems>());
}

// Another program's handle on the file, open for as long as the object lives.
class OpenHandle {
public:
    OpenHandle(const fs::path& path, DWORD access, DWORD share)
        : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
    ~OpenHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST_F(WriteBackWindows, FileHeldOpenByAnotherProgram) {
    const std::string before = "Range=640\nHighlightEnabled=true\n";
    const std::string after = "Range=640\r\nHighlightEnabled=false\r\n";
    const struct {
        const char* label;
        DWORD access;
        DWORD share;
        bool refused; // else the system may do either; the result must say which it did
    } cases[] = {
        {"reader sharing everything", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         false},
        // The replacement is refused; the rewrite in place goes through.
        {"reader that denies deleting", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"reader that denies writing", GENERIC_READ, FILE_SHARE_READ, true},
        {"writer that denies everything", GENERIC_READ | GENERIC_WRITE, 0, true},
    };
    for (const auto& c : cases) {
        write_bytes(file, before);
        bool written = false;
        {
            OpenHandle other(file, c.access, c.share);
            ASSERT_TRUE(other.is_open()) << c.label;
            EXPECT_TRUE(Platform::file_write_time(file.wstring()).has_value()) << c.label;
            written = write_bool_setting(file.wstring(), "HighlightEnabled", false).written();
        }
        if (c.refused) {
            EXPECT_FALSE(written) << c.label;
        }
        EXPECT_EQ(read_bytes(file), written ? after : before) << c.label;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.ini"}) << c.label;
    }
}

} // namespace
} // namespace Lanternwick
