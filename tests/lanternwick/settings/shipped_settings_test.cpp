// The settings file that ships in the player's archive: every value in it is the mod's own default, it
// leaves the outline shape to the game, and it names every key the documented example names.
#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "tests/lanternwick/settings/temp_folder.h"
#include "tests/support/mod_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// The keys with a number or a word that a file sets, read by the mod's own parser.
std::set<std::string> keys_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> keys;
    for (const auto& [key, value] : parse_settings_text(text).key_values) {
        keys.insert(key);
    }
    return keys;
}

const fs::path kShipped = kSourceRoot / "package" / "settings.ini.default";
const fs::path kExample = kSourceRoot / "docs" / "settings.ini.example";

class ShippedSettings : public ::testing::Test {
protected:
    ShippedSettings() {
        w.mod = std::make_unique<LanternwickMod>();
        load_copy(*w.mod, kShipped);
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
    ASSERT_GT(shipped.settings.keys_loaded, 0u) << "the file was not read";
    EXPECT_THAT(differing_keys(shipped.settings.values, defaults.settings.values,
                               std::make_index_sequence<kSettingKeys.size()>{}),
                ::testing::IsEmpty());
}

// The outline shape keys have no default: a line for one would overwrite the game's own value.
TEST_F(ShippedSettings, NamesEveryDocumentedKeyAndLeavesTheOutlineShapeToTheGame) {
    const std::set<std::string> shape = {"OutlineClosestAlpha",     "OutlineFarthestAlpha",
                                         "OutlineClosestThickness", "OutlineFarthestThickness",
                                         "OutlineClosestDistance",  "OutlineFarthestDistance"};
    const std::set<std::string> shipped = keys_of(kShipped);
    std::set<std::string> expected = shipped;
    for (const auto& key : shape) {
        EXPECT_EQ(shipped.count(key), 0u) << key;
        expected.insert(key);
    }
    EXPECT_EQ(keys_of(kExample), expected);
}

} // namespace
} // namespace Lanternwick
