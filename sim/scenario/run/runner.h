// Runs the mod end to end in a scenario: lays out the install, builds the game, loads the mod library
// through its exports, plays the ticks and the scenario's events, unloads the mod and checks the game's
// record of contract violations and engine arrays.
#pragma once

#include "sim/engine/world.h"
#include "sim/reference_host/mod_library.h"
#include "sim/scenario/run/run_progress.h"
#include "sim/scenario/run/trace_filter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Lanternwick::Sim {

// Exit codes of a run.
inline constexpr int kRunPassed = 0;
inline constexpr int kRunSetupError = 2; // a malformed scenario, a missing or broken mod library
inline constexpr int kRunFailed = 3;     // a contract violation, or engine arrays left unfreed
// The outlines are not what the player should see: an expectation failed, a report's record disagreed
// with the game's outline table, or the mod left an outline behind after it was unloaded.
inline constexpr int kRunOutcomeFailed = 4;
// The outlines disagree with what the rules say for the objects around the player after a quiet stretch
// (sim/scenario/checks/rules_oracle.h); every other check passed.
inline constexpr int kRunRulesFailed = 5;

// What the trace shows: nothing, the outline calls and the table at the end, or also every other call the
// host passes into the game.
enum class TraceMode { Off, Outline, All };

struct RunOptions {
    std::optional<std::filesystem::path> scenario; // nothing: the default scene
    // A scenario given as text instead (a random world), with the name the run gives it.
    std::optional<std::string> scenario_text;
    std::string scenario_name;
    // How to run this again, printed after any failure (a random world's seed and ticks).
    std::optional<std::string> reproduce;
    std::optional<std::uint64_t> random_world_seed; // the seed a random world was asked for
    std::optional<std::uint64_t> ticks;
    std::optional<std::uint64_t> seed;
    std::optional<MemoryMode> memory; // overrides the scenario's; packed when neither says
    bool check_only = false;          // read and check the scenario, build its scene, and stop there
    TraceMode trace = TraceMode::Off;
    TraceFilter trace_filter; // the ids and ticks the trace is narrowed to
    ProgressMode progress = ProgressMode::Off;
    bool tick_stamps = false; // log lines on standard output start with the tick
    // A picture of the scene at the end of the run, and one for each of map_ticks (see map_file_at).
    std::optional<std::filesystem::path> map_file;
    std::vector<std::uint64_t> map_ticks;
    bool print_settings = false;
    bool print_parameters = false; // the outline material collections' values at the end
    // Holds Lanternwick/dlls/<library>; by default the Mods folder beside the runner.
    std::optional<std::filesystem::path> mods_dir;
    std::optional<std::filesystem::path> log_file;
    std::optional<std::filesystem::path> game_dir; // nothing: a temporary folder
    std::filesystem::path runner_folder;
    // Entry points already linked into this process, used instead of loading the library (tests).
    std::optional<std::pair<StartModFn, UninstallModFn>> entry_points;
};

// Writes the run's own lines and the log's echo to standard output, failures to standard error.
int run_scenario(const RunOptions& options);

} // namespace Lanternwick::Sim
