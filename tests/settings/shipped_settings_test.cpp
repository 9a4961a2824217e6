// The settings file that ships in the player's archive: every value in it is the mod's own default, it
// leaves the outline shape to the game, and it names every key the documented example names.
#include "settings/settings_file.h"
#include "tests/settings/temp_folder.h"
#include "tests/support/mod_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace Lanternwick {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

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

TEST_F(ShippedSettings, EveryValueIsTheDefault) {
    const LanternwickMod& shipped = *w.mod;
    ASSERT_FALSE(shipped.settings.key_values.empty()) << "the file was not read";
    EXPECT_EQ(shipped.settings.range, defaults.settings.range);
    EXPECT_EQ(shipped.settings.toggle_key, defaults.settings.toggle_key);
    const struct {
        const char* name;
        bool Settings::*field;
    } switches[] = {
        {"filter_empty_loot", &Settings::filter_empty_loot},
        {"highlight_enabled", &Settings::highlight_enabled},
        {"highlight_items", &Settings::highlight_items},
        {"highlight_containers", &Settings::highlight_containers},
        {"highlight_corpses", &Settings::highlight_corpses},
        {"highlight_pouches", &Settings::highlight_pouches},
        {"highlight_ore_veins", &Settings::highlight_ore_veins},
        {"highlight_forbidden", &Settings::highlight_forbidden},
        {"highlight_defeated", &Settings::highlight_defeated},
        {"highlight_trophies", &Settings::highlight_trophies},
        {"highlight_furniture", &Settings::highlight_furniture},
        {"apply_stencil_colors", &Settings::apply_stencil_colors},
    };
    for (const auto& s : switches) {
        EXPECT_EQ(shipped.settings.*s.field, defaults.settings.*s.field) << s.name;
    }
    for (const auto colour : {&Settings::colour_default, &Settings::colour_forbidden}) {
        EXPECT_EQ((shipped.settings.*colour).r, (defaults.settings.*colour).r);
        EXPECT_EQ((shipped.settings.*colour).g, (defaults.settings.*colour).g);
        EXPECT_EQ((shipped.settings.*colour).b, (defaults.settings.*colour).b);
    }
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
