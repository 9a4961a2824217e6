#include "sim/scenario/run/run_plan.h"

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

namespace {

// The scenario file's text, or why it cannot be read, in the system's words.
std::variant<std::string, std::string> read_scenario_file(const fs::path& path) {
    using Result = std::variant<std::string, std::string>;
    auto why = [&](int code) {
        return Result(std::in_place_index<1>,
                      "cannot read the scenario file " + path.string() + ": " + std::strerror(code));
    };
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return why(EISDIR);
    }
    errno = 0;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) {
        return why(errno != 0 ? errno : ENOENT);
    }
    std::string text;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) != 0) {
        text.append(buffer, read);
    }
    const int failed = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (failed != 0) {
        return why(failed);
    }
    return Result(std::in_place_index<0>, std::move(text));
}

// An explicit log file must take the host's lines; the host itself would drop them without a word.
std::optional<std::string> check_log_file(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return "cannot write the log file " + path.string() + ": " + std::strerror(EISDIR);
    }
    errno = 0;
    std::FILE* file = std::fopen(path.string().c_str(), "ab");
    if (file == nullptr) {
        return "cannot write the log file " + path.string() + ": " +
               std::strerror(errno != 0 ? errno : EACCES);
    }
    std::fclose(file);
    return std::nullopt;
}

} // namespace

// The game the scenario describes.
Game::Options game_options_for(const Scenario& scenario) {
    Game::Options options = scenario.game;
    for (const auto& [path, line] : scenario.missing_symbols) {
        options.omit.insert(path);
    }
    for (const SceneLateClass& late : scenario.late_classes) {
        options.late_class_ticks[late.path] = late.tick;
    }
    options.spawn_player = scenario.player.present;
    options.player_location = scenario.player.location;
    options.player_identity = scenario.player.identity;
    return options;
}

namespace {

// Builds the scene in a game of its own, without the mod, to find the names the game does not know.
std::optional<ScenarioError> check_scene(const Scenario& scenario, std::optional<std::uint64_t> seed,
                                         MemoryMode memory) {
    World world(World::Options{scenario.engine_major, scenario.engine_minor, memory});
    Host host(world, Host::Options{});
    Game game(world, game_options_for(scenario));
    Scene scene(game, seed.value_or(1));
    try {
        scene.build(scenario);
    } catch (const ScenarioError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// Opens the file for writing, emptied; the reason when it cannot be.
std::optional<std::string> write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << text;
        out.flush();
    }
    if (!out) {
        return "cannot write the map file " + path.string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

namespace {

// Every id the scenario gives an actor, at the start, by a spawn or with a level change; and the player.
std::set<std::string> scenario_ids(const Scenario& scenario) {
    std::set<std::string> ids{"player"};
    const auto add_world = [&ids](const std::vector<SceneObject>& objects,
                                  const std::vector<SceneCharacter>& characters) {
        for (const SceneObject& o : objects) {
            ids.insert(o.id);
        }
        for (const SceneCharacter& c : characters) {
            ids.insert(c.id);
        }
    };
    add_world(scenario.objects, scenario.characters);
    for (const SceneEvent& event : scenario.events) {
        if (const auto* object = std::get_if<SceneObject>(&event.spawn)) {
            ids.insert(object->id);
        } else if (const auto* character = std::get_if<SceneCharacter>(&event.spawn)) {
            ids.insert(character->id);
        }
        if (event.level) {
            add_world(event.level->objects, event.level->characters);
        }
    }
    return ids;
}

// A --trace-id that names no actor of the scenario would narrow the trace to nothing without a word.
std::optional<std::string> unknown_trace_id(const Scenario& scenario, const TraceFilter& filter) {
    const std::set<std::string> ids = scenario_ids(scenario);
    for (const std::string& id : filter.ids) {
        const bool known = std::any_of(ids.begin(), ids.end(), [&id](const std::string& known_id) {
            return TraceFilter{{known_id}}.follows(id); // the id, or one copy of a group
        });
        if (!known) {
            return "--trace-id " + id + ": the scenario has no object or character with this id";
        }
    }
    return std::nullopt;
}

// The notes the mod's settings reader gives on the scenario's settings text and on the text of each
// write_settings event, as "[SIM] <scenario>:<line>: settings..." lines, each at the scenario's line that
// holds the settings line noted; how many there are.
std::size_t print_settings_notes(const Scenario& scenario, const std::string& source) {
    struct Text {
        std::string what;
        const std::string* text;
        const std::vector<int>* lines;
        int fallback_line;
    };
    std::vector<Text> texts;
    if (scenario.settings) {
        texts.push_back({"settings", &*scenario.settings, &scenario.settings_lines, 0});
    }
    for (const SceneEvent& event : scenario.events) {
        if (event.kind == EventKind::WriteSettings && event.settings_text) {
            texts.push_back({"settings written at tick " + std::to_string(event.tick), &*event.settings_text,
                             &event.settings_lines, event.line});
        }
    }
    std::size_t notes = 0;
    for (const Text& t : texts) {
        const SettingsText parsed = parse_settings_text(*t.text);
        const std::vector<std::wstring> lines = settings_note_lines(parsed);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A note on one line sits at that line; the refusal and the count of notes not listed, at the
            // first.
            const std::size_t settings_line = i < parsed.mistakes.size() ? parsed.mistakes[i].line : 1;
            int at = t.fallback_line;
            if (!t.lines->empty()) {
                at = (*t.lines)[std::min(settings_line, t.lines->size()) - 1];
            }
            const std::string where = at > 0 ? source + ":" + std::to_string(at) + ": " : source + ": ";
            std::string line = narrow(lines[i]);
            line = line.substr(line.starts_with("[LWK] ") ? 6 : 0);
            while (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            say(where + t.what + ": the mod will log: " + line);
            ++notes;
        }
    }
    return notes;
}

// How the run's lines name the scenario.
std::string scenario_source(const RunOptions& options) {
    if (options.scenario_text) {
        return options.scenario_name;
    }
    return options.scenario ? options.scenario->string() : "default scene";
}

// The scenario's text: given, read from its file, or the default scene's; nothing, once said why, when the
// file cannot be read.
std::optional<std::string> scenario_text(const RunOptions& options) {
    if (options.scenario_text) {
        return *options.scenario_text;
    }
    if (!options.scenario) {
        return std::string(default_scene_text());
    }
    auto read = read_scenario_file(*options.scenario);
    if (read.index() == 1) {
        complain(std::get<1>(read));
        return std::nullopt;
    }
    return std::move(std::get<0>(read));
}

} // namespace

Plan::Plan(const RunOptions& run_options) : options(run_options), source(scenario_source(run_options)) {}

// Reads and checks the scenario and settles what the run plays; nothing, once said why, when the scenario
// cannot be read, is malformed or names an id to trace that it does not have.
std::optional<Plan> make_plan(const RunOptions& options) {
    Plan plan(options);
    const std::optional<std::string> text = scenario_text(options);
    if (!text) {
        return std::nullopt;
    }
    try {
        plan.scenario = parse_scenario(*text);
        Scene::check_paths(plan.scenario);
    } catch (const ScenarioError& error) {
        complain(located(plan.source, error));
        return std::nullopt;
    }
    if (auto error = unknown_trace_id(plan.scenario, options.trace_filter)) {
        complain(*error);
        return std::nullopt;
    }
    plan.ticks = options.ticks.value_or(plan.scenario.ticks);
    plan.seed = options.seed ? options.seed : plan.scenario.seed;
    plan.memory = options.memory.value_or(plan.scenario.memory.value_or(MemoryMode::Packed));
    return plan;
}

// --check: the scenario is read and its scene built in a game without the mod; nothing is played.
int check_only(const Plan& plan) {
    if (auto error = check_scene(plan.scenario, plan.seed, plan.memory)) {
        complain(located(plan.source, *error));
        return kRunSetupError;
    }
    const std::size_t notes = print_settings_notes(plan.scenario, plan.source);
    say("checked: " + plan.source + " is well formed and fits the game (" +
        counted(plan.scenario.events.size(), "event", "events") + ", " +
        counted(plan.scenario.expectations.size(), "expectation", "expectations") +
        (notes != 0 ? ", " + counted(notes, "settings note", "settings notes") + " above" : "") +
        "); not run");
    return kRunPassed;
}

namespace {

// Every map file is written once now, so that one that cannot be stops the run before it starts; the
// pictures of given ticks go into the plan. False, once said why, when a file cannot be written.
bool prepare_map_files(Plan& plan) {
    const RunOptions& options = plan.options;
    if (!options.map_file) {
        return true;
    }
    std::vector<fs::path> files{*options.map_file};
    for (std::uint64_t at : options.map_ticks) {
        plan.map_files.emplace_back(at, map_file_at(*options.map_file, at));
        files.push_back(plan.map_files.back().second);
    }
    for (const fs::path& file : files) {
        if (auto error = write_file(file, "")) {
            complain(*error);
            return false;
        }
    }
    return true;
}

} // namespace

// The files the run writes can be written and the pictures' ticks lie within the run, before it starts;
// false, once said why, when not.
bool prepare_outputs(Plan& plan) {
    const RunOptions& options = plan.options;
    if (options.log_file) {
        if (auto error = check_log_file(*options.log_file)) {
            complain(*error);
            return false;
        }
    }
    // A window after the last tick would leave the trace empty without a word.
    if (options.trace != TraceMode::Off && options.trace_filter.from > plan.ticks) {
        complain("--trace-ticks " + std::to_string(options.trace_filter.from) + "-" +
                 (options.trace_filter.to == std::numeric_limits<std::uint64_t>::max()
                      ? std::string()
                      : std::to_string(options.trace_filter.to)) +
                 ": the run has ticks 0 to " + std::to_string(plan.ticks));
        return false;
    }
    for (std::uint64_t at : options.map_ticks) {
        if (at < 1 || at > plan.ticks) {
            complain("--map-at " + std::to_string(at) + ": the run has ticks 1 to " +
                     std::to_string(plan.ticks));
            return false;
        }
    }
    return prepare_map_files(plan);
}

} // namespace Lanternwick::Sim
