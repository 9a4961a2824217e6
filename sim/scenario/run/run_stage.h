// What the mod is played in, and what is laid out before: the game folder with the library and the
// settings file, the process's current folder, the engine's world, the host, the game and its scene.
#pragma once

#include "sim/game_model/game.h"
#include "sim/reference_host/host.h"
#include "sim/scenario/run/run_plan.h"
#include "sim/scenario/stage/install.h"
#include "sim/scenario/stage/scene.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

// The process's current folder is the game folder while the game runs, as for the real game, so that the
// mod's relative fallback path finds its settings.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path previous_;
};

// What the mod is played in: the engine's world, the host that loads the mod, the game and its scene.
struct Stage {
    Stage(const Plan& plan, const fs::path& log_file);

    std::atomic<std::uint64_t> current_tick{0}; // the tick being played, for the log's stamps and a crash
    World world;
    Host host;
    Game game;
    Scene scene;
};

// The Mods folder the mod library is installed from.
fs::path mods_folder(const RunOptions& options);
// Lays out the game folder with the mod library and the scenario's settings file; false, once said why,
// when it cannot.
bool lay_out_install(const Plan& plan, std::optional<Install>& install);
// The run's first lines: the seed, the scenario and what the run plays it with.
void announce(const Plan& plan, const Install& install, const fs::path& log_file);
// Builds the scenario's scene in the game; false, once said why, when the scenario does not fit the game.
bool build_scene(Stage& stage, const Plan& plan);
// --trace=all: every call the host passes into the game within the ticks shown, its objects named by the
// scene's ids; with ids to follow, only the calls about one of them.
void trace_every_call(Stage& stage, const TraceFilter& filter);
// The settings file's text as it is now, for those that follow the mod's settings.
std::function<std::optional<std::string>()> settings_reader(const Install& install);

} // namespace Lanternwick::Sim
