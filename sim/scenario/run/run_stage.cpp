#include "sim/scenario/run/run_stage.h"

#include "sim/scenario/run/run_lines.h"

#include "settings/settings_notes.h"
#include "settings/settings_text.h"
#include "sim/game_model/game.h"
#include "sim/reference_host/host.h"
#include "sim/scenario/checks/call_record.h"
#include "sim/scenario/checks/mod_model.h"
#include "sim/scenario/checks/outcome_checks.h"
#include "sim/scenario/checks/rules_oracle.h"
#include "sim/scenario/format/default_scene.h"
#include "sim/scenario/format/json_document.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/format/text.h"
#include "sim/scenario/pictures/mod_state_watch.h"
#include "sim/scenario/pictures/scene_map.h"
#include "sim/scenario/run/crash_report.h"
#include "sim/scenario/stage/install.h"
#include "sim/scenario/stage/scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <variant>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

// The Mods folder the mod library is installed from.
fs::path mods_folder(const RunOptions& options) {
    return options.mods_dir.value_or(options.runner_folder / "Mods");
}

// Lays out the game folder with the mod library and the scenario's settings file; false, once said why,
// when it cannot.
bool lay_out_install(const Plan& plan, std::optional<Install>& install) {
    try {
        install.emplace(plan.options.game_dir);
    } catch (const std::exception& error) {
        complain(std::string("cannot lay out the game folder: ") + error.what());
        return false;
    }
    if (!plan.options.entry_points) {
        if (auto error = install->place_library(mods_folder(plan.options) / "Lanternwick")) {
            complain(*error);
            return false;
        }
    }
    if (plan.scenario.settings) {
        install->write_settings(*plan.scenario.settings);
    }
    return true;
}

// The run's first lines: the seed, the scenario and what the run plays it with.
void announce(const Plan& plan, const Install& install, const fs::path& log_file) {
    const RunOptions& options = plan.options;
    const Scenario& scenario = plan.scenario;
    if (options.random_world_seed) {
        // The seed asked for; the scene's own choices may follow a seed made from it.
        say("seed " + std::to_string(*options.random_world_seed) +
            (plan.seed && *plan.seed != *options.random_world_seed
                 ? " (the scene's own choices follow seed " + std::to_string(*plan.seed) + ")"
                 : ""));
    } else if (plan.seed) {
        say("seed " + std::to_string(*plan.seed));
    }
    say("scenario: " + plan.source + (scenario.description.empty() ? "" : " — " + scenario.description));
    say("options: ticks " + std::to_string(plan.ticks) + ", trace " +
        (options.trace == TraceMode::Off       ? "off"
         : options.trace == TraceMode::Outline ? "on"
                                               : "all") +
        ", engine " + std::to_string(scenario.engine_major) + "." + std::to_string(scenario.engine_minor) +
        ", memory " + (plan.memory == MemoryMode::Packed ? "packed" : "strict") + ", game folder " +
        install.game_folder().string() + ", log " + log_file.string());
}

namespace {

// The host echoes the mod's log on standard output, each line stamped with its tick when asked, and
// writes it to the log file.
Host::Options host_options(const RunOptions& options, const fs::path& log_file,
                           const std::atomic<std::uint64_t>& current_tick) {
    Host::Options host_options;
    host_options.echo_stdout = true;
    host_options.log_file = log_file;
    if (options.tick_stamps) {
        host_options.echo_stamp = [&current_tick] {
            return "[tick " + std::to_string(current_tick.load()) + "] ";
        };
    }
    return host_options;
}

// The game the scenario describes, recording its outline calls: the trace feeds the outcome checks too;
// without --trace it is dropped after every tick.
Game::Options traced_game_options(const Scenario& scenario) {
    Game::Options options = game_options_for(scenario);
    options.record_trace = true;
    return options;
}

} // namespace

Stage::Stage(const Plan& plan, const fs::path& log_file)
    : world(World::Options{plan.scenario.engine_major, plan.scenario.engine_minor, plan.memory}),
      host(world, host_options(plan.options, log_file, current_tick)),
      game(world, traced_game_options(plan.scenario)), scene(game, plan.seed.value_or(1)) {}

// Builds the scenario's scene in the game; false, once said why, when the scenario does not fit the game.
bool build_scene(Stage& stage, const Plan& plan) {
    try {
        stage.scene.build(plan.scenario);
    } catch (const ScenarioError& error) {
        complain(located(plan.source, error));
        return false;
    }
    return true;
}

// --trace=all: every call the host passes into the game within the ticks shown, its objects named by the
// scene's ids; with ids to follow, only the calls about one of them.
void trace_every_call(Stage& stage, const TraceFilter& filter) {
    // A line is about a followed id when the id was asked for while the line was put together.
    auto followed_named = std::make_shared<bool>(false);
    stage.world.set_call_trace(
        [&current_tick = stage.current_tick, &filter, followed_named](const std::string& line) {
            const bool about_followed = *followed_named || filter.ids.empty();
            *followed_named = false;
            if (about_followed && filter.shows_tick(current_tick.load())) {
                std::cout << "[CALL] tick " << current_tick.load() << ": " << line << "\n";
            }
        },
        [&scene = stage.scene, &filter, followed_named](const void* object) {
            std::string id = scene.id_of(static_cast<const UObject*>(object));
            if (!id.empty() && !filter.ids.empty() && filter.follows(id)) {
                *followed_named = true;
            }
            return id;
        });
}

// The settings file's text as it is now, for those that follow the mod's settings.
std::function<std::optional<std::string>()> settings_reader(const Install& install) {
    return [&install] { return install.read_settings(); };
}

} // namespace Lanternwick::Sim
