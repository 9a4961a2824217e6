// The settings file that ships in the player's archive: every value in it is the mod's own default, it
// leaves the outline shape to the game, and it names every key the documented example names.
#include "settings/settings_file.h"
#include "tests/lanternwick/settings/temp_folder.h"
#include "tests/support/mod_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Lanternwick {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

// Loads a copy of the file, as the first load may write the switch back into it.
void load_copy(LanternwickMod& mod, const fs::path& file) {
    Testing::TempFolder folder;
    const fs::path copy = folder / "settings.ini";
    fs::copy_file(file, copy);
    load_settings_from(mod.settings, copy.wstring());
}

// The keys a file sets, read by the mod itself.
std::set<std::string> keys_of(LanternwickMod& mod) {
    std::set<std::string> keys;
    for (const auto& [key, value] : mod.settings.key_values) {
        keys.insert(key);
    }
    return keys;
}

class ShippedSettings : public ::testing::Test {
protected:
    ShippedSettings() {
        w.mod = std::make_unique<LanternwickMod>();
        load_copy(*w.mod, kSourceRoot / "package" / "settings.ini.default");
    }
    Testing::ModWorld w;
    LanternwickMod defaults;
};

// The keys whose values differ between the two, by name.
template <std::size_t... I>
std::vector<std::string_view> differing_keys(const SettingValues& a, const SettingValues& b,
                                             std::index_sequence<I...>) {
    std::vector<std::string_view> keys;
    ((std::get<I>(a) == std::get<I>(b) ? void() : keys.push_back(kSettingKeys[I].name)), ...);
    return keys;
}

TEST_F(ShippedSettings, EveryValueIsTheDefault) {
    const LanternwickMod& shipped = *w.mod;
    ASSERT_FALSE(shipped.settings.key_values.empty()) << "the file was not read";
    EXPECT_THAT(differing_keys(shipped.settings.values, defaults.settings.values,
                               std::make_index_sequence<kSettingKeys.size()>{}),
                ::testing::IsEmpty());
}

// The outline shape keys have no default: a line for one would overwrite the game's own value.
TEST_F(ShippedSettings, NamesEveryDocumentedKeyAndLeavesTheOutlineShapeToTheGame) {
    LanternwickMod example;
    load_copy(example, kSourceRoot / "docs" / "settings.ini.example");
    const std::set<std::string> shape = {"OutlineClosestAlpha",     "OutlineFarthestAlpha",
                                         "OutlineClosestThickness", "OutlineFarthestThickness",
                                         "OutlineClosestDistance",  "OutlineFarthestDistance"};
    std::set<std::string> expected = keys_of(*w.mod);
    for (const auto& key : shape) {
        EXPECT_EQ(w.mod->settings.key_values.count(key), 0u) << key;
        expected.insert(key);
    }
    EXPECT_EQ(keys_of(example), expected);
}

} // namespace
} // namespace Lanternwick
