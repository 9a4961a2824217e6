// Where the settings file is looked for, from the library's file name.
#include "settings/settings_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Lanternwick {
namespace {

// Runs settings_path_for over a table of library paths: the last two elements come off and
// settings.ini takes their place. Both kinds of slash divide elements, whichever separator is
// passed; the passed one is used for what gets added, so a path with forward slashes can end in
// "\\settings.ini".
struct PathCase {
    std::optional<std::wstring> library;
    wchar_t separator;
    std::wstring expected;
};

TEST(SettingsPath, ModFolderIsTwoElementsAboveTheLibrary) {
    // A bare main.dll has no folder to keep, so the result is settings.ini without a separator in
    // front.
    const PathCase cases[] = {
        {L"C:\\Games\\G1R\\Mods\\Lanternwick\\dlls\\main.dll", L'\\',
         L"C:\\Games\\G1R\\Mods\\Lanternwick\\settings.ini"},
        {L"/opt/g1r/Mods/Lanternwick/dlls/main.so", L'/', L"/opt/g1r/Mods/Lanternwick/settings.ini"},
        {L"C:/Games/Mods/Lanternwick/dlls/main.dll", L'\\', L"C:/Games/Mods/Lanternwick\\settings.ini"},
        {L"C:\\Mods\\Lanternwick\\\\dlls//main.dll", L'\\', L"C:\\Mods\\Lanternwick\\settings.ini"},
        {L"C:\\dlls\\main.dll", L'\\', L"C:\\settings.ini"},
        {L"/main.so", L'/', L"/settings.ini"},
        {L"main.dll", L'\\', L"settings.ini"},
        {std::nullopt, L'\\', L"Mods\\Lanternwick\\settings.ini"},
        {std::nullopt, L'/', L"Mods/Lanternwick/settings.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings_path_for(c.library, c.separator), c.expected) << (c.library ? "" : "no library");
    }
}

} // namespace
} // namespace Lanternwick
