// The default scene is a valid scenario, and docs/settings.ini.example is its settings file, holding every
// key the mod reads.
#include "sim/scenario/default_scene.h"
#include "sim/scenario/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Lanternwick::Sim {
namespace {

std::filesystem::path repository() {
    // tests/scenario/<this file>
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

TEST(ScenarioDefaultScene, ShipsItsSettingsAsTheExampleFileWithEveryKey) {
    const Scenario scene = parse_scenario(default_scene_text());
    ASSERT_TRUE(scene.settings.has_value());

    std::ifstream in(repository() / "docs" / "settings.ini.example", std::ios::binary);
    ASSERT_TRUE(in) << "docs/settings.ini.example is missing";
    std::ostringstream example;
    example << in.rdbuf();
    EXPECT_EQ(example.str(), *scene.settings) << "docs/settings.ini.example differs from the default scene's";

    for (const char* key : {"ToggleKey",
                            "Range",
                            "StartEnabled",
                            "HighlightEnabled",
                            "FilterEmptyLoot",
                            "HighlightItems",
                            "HighlightContainers",
                            "HighlightCorpses",
                            "HighlightPouches",
                            "HighlightOreVeins",
                            "HighlightFurniture",
                            "HighlightForbidden",
                            "HighlightDefeated",
                            "HighlightTrophies",
                            "ApplyStencilColors",
                            "ColourDefaultR",
                            "ColourDefaultG",
                            "ColourDefaultB",
                            "ColourForbiddenR",
                            "ColourForbiddenG",
                            "ColourForbiddenB",
                            "OutlineClosestAlpha",
                            "OutlineFarthestAlpha",
                            "OutlineClosestThickness",
                            "OutlineFarthestThickness",
                            "OutlineClosestDistance",
                            "OutlineFarthestDistance"}) {
        // Every key is there, StartEnabled commented out so that the hotkey state lasts between starts.
        // (Built by appending: GCC 12 at -O3 mistakes a prepend to a temporary for an overlapping copy.)
        const bool set = scene.settings->find(std::string("\n") + key + "=") != std::string::npos;
        const bool offered = scene.settings->find(std::string("\n# ") + key + "=") != std::string::npos;
        EXPECT_TRUE(set || offered) << key;
    }
}

} // namespace
} // namespace Lanternwick::Sim
