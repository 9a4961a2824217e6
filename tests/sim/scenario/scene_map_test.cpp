// The runner's picture of the scene: each figure coloured by the game's outline table and named with the
// fact that kept the mod off it, the pictures --map-at asks for, a real SVG renderer that takes them, and the
// picture of the default scene kept in docs.
#include "sim/scenario/run/runner.h"
#include "tests/sim/scenario/sim_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Lanternwick::Sim {
namespace {

using testing::HasSubstr;
using Testing::run_sim;
using Testing::ScratchFolder;
using Testing::SimRun;
using Testing::slurp;

std::filesystem::path repository() {
    // tests/sim/scenario/<this file>
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// The SVG group of the figure with this id: its symbol, its label and the italic words under it.
std::string figure(const std::string& svg, const std::string& id) {
    const std::size_t start = svg.find("<g><title>" + id + " (");
    if (start == std::string::npos) {
        return {};
    }
    return svg.substr(start, svg.find("</g>", start) - start);
}

// A chest the mod outlines, a forbidden item (stencil 4), a chest out of range, an empty chest, a living
// character, a chest the scene destroys and a bench only the game's sensor outlines (the mod's Range is
// 300, the sensor's radius 60).
constexpr const char* kScene = R"({
  "ticks": 300,
  "game": { "sensor_period": 10, "sensor_radius": 60, "action_radius": 0 },
  "settings": [ "Range=300", "HighlightForbidden=true" ],
  "world": {
    "objects": [
      { "id": "full", "kind": "chest", "location": [100, 0, 0], "contents": [ "ItMi_Gold_C" ] },
      { "id": "owned", "kind": "item", "location": [0, 120, 0], "relation": "forbidden" },
      { "id": "far", "kind": "chest", "location": [900, 0, 0], "contents": [ "ItMi_Gold_C" ] },
      { "id": "bare", "kind": "chest", "location": [-100, 0, 0], "contents": [] },
      { "id": "doomed", "kind": "chest", "location": [0, -150, 0], "contents": [ "ItMi_Gold_C" ] },
      { "id": "sensed", "kind": "furniture", "location": [-50, 0, 0] }
    ],
    "characters": [ { "id": "walker", "state": "alive", "location": [150, 150, 0], "inventory": [ "ItFo_Apple_C" ] } ]
  },
  "events": [ { "tick": 260, "do": "destroy", "id": "doomed" } ]
})";

constexpr const char* kModGreen = R"(fill="#2f9e44")";
constexpr const char* kModOrange = R"(fill="#f76707")";
constexpr const char* kSensorBlue = R"(fill="#1c7ed6")";
constexpr const char* kNoOutline = R"(fill="#ffffff")";

TEST(ScenarioSceneMap, ColoursEachFigureByTheOutlineTableAndSaysWhyTheModLeftIt) {
    ScratchFolder scratch;
    const auto map = scratch.path() / "scene.svg";
    const SimRun run =
        run_sim(scratch, {"--map", map.string(), scratch.write("scene.json", kScene).string()});
    ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
    const std::string svg = slurp(map);

    struct Expected {
        const char* id;
        const char* fill;
        const char* words; // the italic words under the name; empty: none
    };
    const Expected cases[] = {
        {"full", kModGreen, ""},
        {"owned", kModOrange, "forbidden"},
        {"far", kNoOutline, "out of range"},
        {"bare", kNoOutline, "empty"},
        {"walker", kNoOutline, "alive"},
        {"sensed", kSensorBlue, "no container"},
    };
    for (const Expected& c : cases) {
        const std::string group = figure(svg, c.id);
        ASSERT_FALSE(group.empty()) << c.id;
        EXPECT_THAT(group, HasSubstr(c.fill)) << c.id;
        EXPECT_THAT(group, HasSubstr(std::string(">") + c.id + "</text>")) << c.id;
        if (*c.words != '\0') {
            EXPECT_THAT(group, HasSubstr(std::string(">") + c.words + "</text>")) << c.id;
        } else {
            EXPECT_THAT(group, testing::Not(HasSubstr("font-style=\"italic\""))) << c.id;
        }
    }
    const std::string doomed = figure(svg, "doomed");
    EXPECT_THAT(doomed, HasSubstr(R"(stroke="#c92a2a")")) << "a destroyed object is crossed out";
    EXPECT_THAT(doomed, HasSubstr(">destroyed</text>"));
    EXPECT_THAT(svg, HasSubstr(">mod range 300</text>"));
    EXPECT_THAT(svg, HasSubstr(">sensor 60</text>"));
    EXPECT_THAT(svg, HasSubstr("the camera looks at the player"));
}

// The picture of each --map-at tick goes to its own file, beside the one of the end of the run, and each is
// a document a real SVG renderer draws.
TEST(ScenarioSceneMap, EveryPictureRendersAndNamesTheScene) {
#if defined(_WIN32)
    GTEST_SKIP() << "rendered on the Linux side";
#else
    ScratchFolder scratch;
    const auto map = scratch.path() / "scene.svg";
    const SimRun run = run_sim(scratch, {"--map", map.string(), "--map-at", "250", "--map-at", "300",
                                         scratch.write("scene.json", kScene).string()});
    ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
    ASSERT_EQ(std::system("rsvg-convert --version >/dev/null 2>&1"), 0)
        << "rsvg-convert is missing: install librsvg2-bin (scripts/setup.sh does)";
    for (const char* name : {"scene.svg", "scene-tick250.svg", "scene-tick300.svg"}) {
        const auto svg = scratch.path() / name;
        const auto png = scratch.path() / (std::string(name) + ".png");
        const std::string command = "rsvg-convert \"" + svg.string() + "\" -o \"" + png.string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_EQ(slurp(png).substr(0, 4), "\x89PNG") << name;
        const std::string text = slurp(svg);
        for (const char* id : {"full", "owned", "far", "bare", "walker", "sensed", "doomed", "player"}) {
            EXPECT_THAT(text, HasSubstr(std::string(">") + id + "</text>")) << name;
        }
    }
    // Before its destroy event the doomed chest still stands.
    EXPECT_THAT(figure(slurp(scratch.path() / "scene-tick250.svg"), "doomed"),
                testing::Not(HasSubstr(">destroyed</text>")));
#endif
}

TEST(ScenarioSceneMap, DocsHoldThePictureOfTheDefaultScene) {
    ScratchFolder scratch;
    const auto map = scratch.path() / "default-scene.svg";
    const SimRun run = run_sim(scratch, {"--map", map.string()});
    ASSERT_EQ(run.exit_code, kRunPassed) << run.err;
    EXPECT_TRUE(slurp(repository() / "docs" / "default-scene.svg") == slurp(map))
        << "docs/default-scene.svg differs from the default scene's picture; draw it anew with\n"
           "    build/bin/lanternwick-sim --map docs/default-scene.svg";
}

struct BadMapOption {
    const char* name;
    std::vector<std::string> arguments; // "MAP" stands for a writable file of the scratch folder
    const char* message;
};

const BadMapOption kBadMapOptions[] = {
    {"TickBeyondTheRun", {"--map", "MAP", "--map-at", "301"}, "--map-at 301: the run has ticks 1 to 300"},
    {"TickZero", {"--map", "MAP", "--map-at", "0"}, "--map-at 0: a tick of the run is a whole number from 1"},
    {"NegativeTick",
     {"--map", "MAP", "--map-at=-4"},
     "--map-at -4: a tick of the run is a whole number from 1"},
    {"TickThatIsNoNumber", {"--map", "MAP", "--map-at", "end"}, "--map-at end: a tick of the run"},
    {"TickWithoutAMap", {"--map-at", "20"}, "--map-at goes with --map FILE.svg"},
    {"FolderThatDoesNotExist", {"--map", "missing/scene.svg"}, "cannot write the map file "},
};

void PrintTo(const BadMapOption& c, std::ostream* out) {
    *out << c.name;
}

class ScenarioSceneMapInput : public testing::TestWithParam<BadMapOption> {};

TEST_P(ScenarioSceneMapInput, IsRefusedBeforeTheRun) {
    ScratchFolder scratch;
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(argument == "MAP"                 ? (scratch.path() / "scene.svg").string()
                            : argument == "missing/scene.svg" ? (scratch.path() / argument).string()
                                                              : argument);
    }
    arguments.push_back(scratch.write("scene.json", kScene).string());
    const SimRun run = run_sim(scratch, arguments);
    EXPECT_EQ(run.exit_code, kRunSetupError);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_FALSE(run.says("[LWK] Loaded.")) << "the mod ran";
}

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioSceneMapInput, testing::ValuesIn(kBadMapOptions),
                         [](const testing::TestParamInfo<BadMapOption>& info) { return info.param.name; });

} // namespace
} // namespace Lanternwick::Sim
