// Where the mod finds its settings on Windows: beside the folder of the library that holds its code, found
// through the module system; a library the system cannot name in full falls back to the relative path.
#include "platform/platform.h"
#include "tests/lanternwick/settings/temp_folder.h"
#include "tests/support/mod_world.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace Lanternwick {
namespace {

namespace fs = std::filesystem;
using Testing::ModWorld;
using Testing::TempFolder;

// The built mod library copied into <root>/Mods/Lanternwick/dlls, as a player installs it.
fs::path install_mod(const fs::path& root) {
    const fs::path mod_folder = root / "Mods" / "Lanternwick";
    fs::create_directories(mod_folder / "dlls");
    fs::copy_file(fs::path(LWK_MOD_DIR) / "dlls" / "main.dll", mod_folder / "dlls" / "main.dll");
    return mod_folder;
}

// Loads the library from the folder, starts it and returns the settings summary line it logged.
std::wstring settings_line_of(const fs::path& mod_folder) {
    ModWorld w;
    const auto error = w.host.load_mod(mod_folder);
    if (error) {
        return L"load failed: " + fs::path(*error).wstring();
    }
    w.host.start_mod();
    w.host.engine_init();
    std::wstring line;
    for (const auto& logged : w.host.log()) {
        if (logged.starts_with(L"[LWK] settings: ")) {
            line = logged;
        }
    }
    w.host.uninstall_mod();
    return line;
}

TEST(ModulePathWindows, CodeInTheTestProgramNamesTheProgram) {
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(Platform::own_library_path(), std::wstring(program, length));
}

TEST(ModulePathWindows, InstalledLibraryReadsSettingsFromItsModFolder) {
    TempFolder folder;
    const fs::path mod_folder = install_mod(folder.path() / "Game");
    Testing::write_bytes(mod_folder / "settings.ini", "Range=640\nHighlightItems=false\n");
    const std::wstring expected =
        (mod_folder / "settings.ini").make_preferred().wstring() + L" (2 keys loaded)\n";
    EXPECT_EQ(settings_line_of(mod_folder), L"[LWK] settings: " + expected);
}

// Runs the test in another current folder, and goes back at the end.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path previous_;
};

TEST(ModulePathWindows, LibraryPathTooLongFallsBackToRelativePath) {
    TempFolder folder;
    CurrentFolder current(folder.path()); // where the relative path leads: no settings file there
    fs::path root = folder.path();
    while (root.wstring().size() < MAX_PATH) {
        root /= std::wstring(40, L'x');
    }
    const fs::path mod_folder = install_mod(root);
    const std::wstring line = settings_line_of(mod_folder);
    if (line.starts_with(L"load failed")) {
        GTEST_SKIP() << "this system loads no library from a path of 260 characters or more";
    }
    EXPECT_EQ(line, L"[LWK] settings: Mods\\Lanternwick\\settings.ini (0 keys loaded)\n");
}

} // namespace
} // namespace Lanternwick
