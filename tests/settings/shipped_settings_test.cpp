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
    load_settings_from(mod, copy.wstring());
}

// The keys a file sets, read by the mod itself.
std::set<std::string> keys_of(LanternwickMod& mod) {
    std::set<std::string> keys;
    for (const auto& [key, value] : mod.key_values) {
        keys.insert(key);
    }
    return keys;
}

class ShippedSettings : public ::testing::Test {
protected:
    ShippedSettings() {
        w.mod = std::make_unique<LanternwickMod>();
        load_copy(*w.mod, kSourceRoot / "package" / "settings.ini");
    }
    Testing::ModWorld w;
    LanternwickMod defaults;
};

TEST_F(ShippedSettings, EveryValueIsTheDefault) {
    const LanternwickMod& shipped = *w.mod;
    ASSERT_FALSE(shipped.key_values.empty()) << "the file was not read";
    EXPECT_EQ(shipped.range, defaults.range);
    EXPECT_EQ(shipped.toggle_key, defaults.toggle_key);
    const struct {
        const char* name;
        bool LanternwickMod::*field;
    } switches[] = {
        {"filter_empty_loot", &LanternwickMod::filter_empty_loot},
        {"highlight_enabled", &LanternwickMod::highlight_enabled},
        {"highlight_items", &LanternwickMod::highlight_items},
        {"highlight_containers", &LanternwickMod::highlight_containers},
        {"highlight_corpses", &LanternwickMod::highlight_corpses},
        {"highlight_pouches", &LanternwickMod::highlight_pouches},
        {"highlight_ore_veins", &LanternwickMod::highlight_ore_veins},
        {"highlight_forbidden", &LanternwickMod::highlight_forbidden},
        {"highlight_defeated", &LanternwickMod::highlight_defeated},
        {"highlight_trophies", &LanternwickMod::highlight_trophies},
        {"highlight_furniture", &LanternwickMod::highlight_furniture},
        {"apply_stencil_colors", &LanternwickMod::apply_stencil_colors},
    };
    for (const auto& s : switches) {
        EXPECT_EQ(shipped.*s.field, defaults.*s.field) << s.name;
    }
    for (const auto colour : {&LanternwickMod::colour_default, &LanternwickMod::colour_forbidden}) {
        EXPECT_EQ((shipped.*colour).r, (defaults.*colour).r);
        EXPECT_EQ((shipped.*colour).g, (defaults.*colour).g);
        EXPECT_EQ((shipped.*colour).b, (defaults.*colour).b);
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
        EXPECT_EQ(w.mod->key_values.count(key), 0u) << key;
        expected.insert(key);
    }
    EXPECT_EQ(keys_of(example), expected);
}

} // namespace
} // namespace Lanternwick
