// What a run plays and how, settled before anything is played: the scenario read and checked, the ticks,
// seed and memory, and the files the run writes.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/run/runner.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Lanternwick::Sim {

// What a run plays and how: the scenario, read and checked, and the ticks, seed and memory that the options
// and the scenario settle between them, with the pictures asked for at given ticks.
struct Plan {
    explicit Plan(const RunOptions& run_options);

    const RunOptions& options;
    std::string source; // how the run's lines name the scenario
    Scenario scenario;
    std::uint64_t ticks = 0;
    std::optional<std::uint64_t> seed;
    MemoryMode memory = MemoryMode::Packed;
    // --map-at: each tick and its picture's file
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> map_files;
};

// Reads and checks the scenario and settles what the run plays; nothing, once said why, when the scenario
// cannot be read, is malformed or names an id to trace that it does not have.
std::optional<Plan> make_plan(const RunOptions& options);
// --check: the scenario is read and its scene built in a game without the mod; nothing is played.
int check_only(const Plan& plan);
// The files the run writes can be written and the pictures' ticks lie within the run, before it starts;
// false, once said why, when not.
bool prepare_outputs(Plan& plan);

// The game the scenario describes.
Game::Options game_options_for(const Scenario& scenario);
// Opens the file for writing, emptied; the reason when it cannot be.
std::optional<std::string> write_file(const std::filesystem::path& path, const std::string& text);

} // namespace Lanternwick::Sim
