#include "sim/scenario/run/runner.h"

#include "settings/settings_notes.h"
#include "settings/settings_text.h"
#include "sim/game/game.h"
#include "sim/host/host.h"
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

// "1 event", "2 events".
std::string counted(std::uint64_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void say(const std::string& line) {
    std::cout << "[SIM] " << line << "\n" << std::flush;
}

void complain(const std::string& line) {
    std::cerr << "lanternwick-sim: " << line << "\n" << std::flush;
}

std::string located(const std::string& source, const ScenarioError& error) {
    return error.line() > 0 ? source + ":" + std::to_string(error.line()) + ": " + error.what()
                            : source + ": " + error.what();
}

std::string hex(const void* address) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << reinterpret_cast<std::uintptr_t>(address);
    return out.str();
}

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

// Remembers in which part of the run each contract violation was recorded.
class ViolationPhases {
public:
    void mark(const World& world, const std::string& phase) {
        const std::size_t now = world.violations().size();
        if (now > seen_) {
            phases_.emplace_back(now, phase);
            seen_ = now;
        }
    }
    std::string phase_of(std::size_t index) const {
        for (const auto& [end, phase] : phases_) {
            if (index < end) {
                return phase;
            }
        }
        return "the end of the run";
    }

private:
    std::size_t seen_ = 0;
    std::vector<std::pair<std::size_t, std::string>> phases_;
};

std::string actor_of(Game& game, const Scene& scene, UObject* target, const std::wstring& actor_name) {
    std::string name = narrow(actor_name);
    if (target != nullptr && game.world().is_alive(target)) {
        std::string id = scene.describe(target->GetOuterPrivate());
        if (id != name) {
            return id + " (" + name + ")";
        }
    }
    return name;
}

// The scenario id in what actor_of gives: "id (name)" or "id".
std::string id_in(const std::string& described) {
    return described.substr(0, described.find(" ("));
}

void print_trace(Game& game, const Scene& scene, const std::string& when, const TraceFilter& filter) {
    for (const OutlineCall& call : game.trace()) {
        if (!filter.follows(id_in(actor_of(game, scene, call.target, call.actor_name)))) {
            continue;
        }
        std::string line = "[TRACE] " + when + ": ";
        if (call.caller == OutlineCaller::Mod) {
            line += call.add ? "mod -> AddOutline " : "mod -> QueueRemoveOutline ";
        } else {
            line += call.add ? "game sensor places its outline on " : "game sensor removes its outline from ";
        }
        line += actor_of(game, scene, call.target, call.actor_name) + " target=" + hex(call.target);
        if (call.add) {
            line += " stencil=" + std::to_string(call.stencil);
        }
        std::cout << line << "\n";
    }
    std::cout << std::flush;
    game.clear_trace();
}

void print_outline_table(Game& game, const Scene& scene, const std::string& prefix, std::uint64_t tick,
                         const TraceFilter& filter) {
    const auto& table = game.outlines();
    std::vector<const OutlineEntry*> shown;
    for (const OutlineEntry& entry : table) {
        if (filter.follows(id_in(actor_of(game, scene, entry.target, entry.actor_name)))) {
            shown.push_back(&entry);
        }
    }
    std::cout << prefix << "outline table at tick " << tick << ": "
              << (filter.ids.empty()
                      ? counted(table.size(), "outline", "outlines")
                      : std::to_string(shown.size()) + " of " + counted(table.size(), "outline", "outlines") +
                            " about the ids followed")
              << "\n";
    for (const OutlineEntry* shown_entry : shown) {
        const OutlineEntry& entry = *shown_entry;
        std::cout << prefix << "  " << actor_of(game, scene, entry.target, entry.actor_name)
                  << " stencil=" << static_cast<int>(entry.stencil)
                  << (entry.placed_by == OutlineCaller::Mod ? " (placed by the mod)"
                                                            : " (placed by the game sensor)")
                  << (entry.removal_queued ? " (removal queued)" : "") << "\n";
    }
    std::cout << std::flush;
}

// The outline parameters of the game's collection and of its decoy, as the game holds them now.
void print_parameters(const Game& game, const std::string& prefix) {
    static constexpr const wchar_t* kScalars[] = {L"Outline Closest Alpha",     L"Outline Farthest Alpha",
                                                  L"Outline Closest Thickness", L"Outline Farthest Thickness",
                                                  L"Outline Closest Distance",  L"Outline Farthest Distance"};
    static constexpr const wchar_t* kColours[] = {L"Outline In Sight", L"Outline Telekinesis Out Range",
                                                  L"Outline Action"};
    for (const wchar_t* name : {L"MPC_StencilColor", L"MPC_StencilColoR"}) {
        const UObject* collection = game.collection(name);
        if (collection == nullptr) {
            continue;
        }
        std::cout << prefix << "collection " << narrow(name) << ": " << game.parameter_writes(collection)
                  << " writes\n";
        for (const wchar_t* parameter : kScalars) {
            if (auto value = game.scalar_parameter(collection, parameter)) {
                std::cout << prefix << "  " << narrow(parameter) << " = " << *value << "\n";
            }
        }
        for (const wchar_t* parameter : kColours) {
            if (auto c = game.vector_parameter(collection, parameter)) {
                std::cout << prefix << "  " << narrow(parameter) << " = (" << c->r << ", " << c->g << ", "
                          << c->b << ", " << c->a << ")\n";
            }
        }
    }
    std::cout << std::flush;
}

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

// The expectations the run did not reach, named by tick and line; the closing line counts them.
std::vector<const SceneExpectation*> expectations_after(const Scenario& scenario, std::uint64_t last_tick) {
    std::vector<const SceneExpectation*> after;
    for (const SceneExpectation& expectation : scenario.expectations) {
        if (expectation.tick > last_tick) {
            after.push_back(&expectation);
        }
    }
    return after;
}

std::string named_expectations(const std::vector<const SceneExpectation*>& expectations) {
    constexpr std::size_t kNamed = 10;
    std::string names;
    for (std::size_t i = 0; i < expectations.size() && i < kNamed; ++i) {
        names += (i == 0 ? "" : ", ") + std::string("tick ") + std::to_string(expectations[i]->tick) +
                 " (line " + std::to_string(expectations[i]->line) + ")";
    }
    if (expectations.size() > kNamed) {
        names += " and " + std::to_string(expectations.size() - kNamed) + " more";
    }
    return names;
}

// Enough ticks after the unload for the game's sensor to report twice.
std::uint64_t ticks_after_unload(std::uint64_t sensor_period) {
    return std::max<std::uint64_t>(60, 2 * sensor_period + 1);
}

// The tick that cost the mod's tick callbacks the most of their own processor time: the engine's calls left
// out, the game's functions and the reference engine's record keeping around them, which are taken by the
// wall clock and shown beside it. The figures differ from run to run, so comparisons of whole outputs leave
// this line out.
std::string worst_tick_line(const std::optional<Host::TickCost>& worst) {
    if (!worst) {
        return "mod's worst tick: none, no tick callback of the mod ran";
    }
    return fmt::format(
        "mod's worst tick: {} us of its own processor time at tick {} (besides {} us in the game's "
        "functions and {} us in the reference engine's record keeping around its calls, by the "
        "wall clock)",
        worst->own_ns() / 1000, worst->tick, worst->game_ns / 1000,
        (worst->engine_ns - std::min(worst->engine_ns, worst->game_ns)) / 1000);
}

// How the run's lines name the scenario.
std::string scenario_source(const RunOptions& options) {
    if (options.scenario_text) {
        return options.scenario_name;
    }
    return options.scenario ? options.scenario->string() : "default scene";
}

// What a run plays and how: the scenario, read and checked, and the ticks, seed and memory that the options
// and the scenario settle between them, with the pictures asked for at given ticks.
struct Plan {
    explicit Plan(const RunOptions& run_options)
        : options(run_options), source(scenario_source(run_options)) {}

    const RunOptions& options;
    std::string source; // how the run's lines name the scenario
    Scenario scenario;
    std::uint64_t ticks = 0;
    std::optional<std::uint64_t> seed;
    MemoryMode memory = MemoryMode::Packed;
    std::vector<std::pair<std::uint64_t, fs::path>> map_files; // --map-at: each tick and its picture's file
};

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

// What the mod is played in: the engine's world, the host that loads the mod, the game and its scene.
struct Stage {
    Stage(const Plan& plan, const fs::path& log_file)
        : world(World::Options{plan.scenario.engine_major, plan.scenario.engine_minor, plan.memory}),
          host(world, host_options(plan.options, log_file, current_tick)),
          game(world, traced_game_options(plan.scenario)), scene(game, plan.seed.value_or(1)) {}

    std::atomic<std::uint64_t> current_tick{0}; // the tick being played, for the log's stamps and a crash
    World world;
    Host host;
    Game game;
    Scene scene;
};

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

// The mod's run on the stage: loads the mod, plays the ticks and the scenario's events while the checks
// watch, unloads it, and judges what the checks and the game's record found.
class Run {
public:
    Run(const Plan& plan, Install& install, Stage& stage);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Loads the mod library from the install, or takes the linked entry points; false, once said why, when
    // the library cannot be loaded.
    bool load_mod();
    // The mod's start, engine init and the ticks; a scenario's mistake or an exception ends them early.
    void play();
    // What the run did not reach, the oracle's count, and the outcome shown at the end.
    void report_end();
    // uninstall_mod, then the library unloaded and the game playing on without it; the call trace ends.
    void unload();
    // The exit code, once every failure found is said.
    int verdict() const;

private:
    // The game's state between the mod's turns (scene events, checks, pictures) stays out of the call trace.
    template <typename Step>
    void mod_turn(Step&& step) {
        world_.set_call_trace_paused(false);
        try {
            step();
        } catch (...) {
            world_.set_call_trace_paused(true);
            throw;
        }
        world_.set_call_trace_paused(true);
    }

    void start_mod();
    void play_tick();
    void release_due_keys();
    void play_events();
    void trace_tick();
    void draw_maps_of_tick();
    void note_leaks();
    void draw_map(const fs::path& file, std::uint64_t at, std::string nothing_outlined_because);
    void report_unreached();
    void show_outcome();
    void uninstall_mod();
    void trace_uninstall();
    void play_after_unload();
    void print_settings_file() const;
    bool report_broken_contract() const;
    void report_wrong_outlines() const;
    void say_closing(int code) const;

    const Plan& plan_;
    const RunOptions& options_;
    Install& install_;
    std::atomic<std::uint64_t>& current_tick_;
    World& world_;
    Host& host_;
    Game& game_;
    Scene& scene_;
    ViolationPhases phases_;
    CallRecord calls_;
    ModModel model_;
    OutcomeChecks outcomes_;
    RulesOracle oracle_;
    ModStateWatch mod_state_;
    std::optional<std::string> map_error_;                 // the first map file that could not be written
    std::optional<std::string> scenario_error_;            // a mistake of the scenario found while playing it
    std::optional<std::string> stopped_;                   // why the run, or the game after it, stopped early
    std::multimap<std::uint64_t, std::uint32_t> releases_; // the tick a pressed key is let go at
    std::set<std::uint32_t> keys_touched_;                 // let go at the end
    std::size_t next_event_ = 0;
    std::uint64_t tick_ = 0;
    std::size_t blocks_before_ = 0; // engine arrays outstanding after the tick before
    std::optional<std::uint64_t> first_leak_tick_;
    std::string end_state_; // why the mod outlined nothing as the last tick left it; empty when it may
    std::vector<const SceneExpectation*> unchecked_; // the expectations beyond the ticks played
};

Run::Run(const Plan& plan, Install& install, Stage& stage)
    : plan_(plan), options_(plan.options), install_(install), current_tick_(stage.current_tick),
      world_(stage.world), host_(stage.host), game_(stage.game), scene_(stage.scene), calls_(game_),
      model_(game_, settings_reader(install)), outcomes_(game_, scene_, plan.scenario.expectations, model_),
      oracle_(game_, scene_, plan.scenario, model_, calls_), mod_state_(settings_reader(install)) {
    phases_.mark(world_, "building the scene");
    outcomes_.set_rules_reason([this](UObject* actor) { return oracle_.rules_say(actor, tick_); });
    if (options_.trace == TraceMode::All) {
        trace_every_call(stage, options_.trace_filter);
    }
    world_.set_call_trace_paused(true);
}

bool Run::load_mod() {
    host_.set_tick_registration_fails(plan_.scenario.tick_registration_fails);
    if (options_.entry_points) {
        host_.use_entry_points(options_.entry_points->first, options_.entry_points->second);
    } else if (auto error = host_.load_mod(install_.mod_folder())) {
        complain(*error + " (installed from " + (mods_folder(options_) / "Lanternwick").string() + ")");
        return false;
    }
    return true;
}

void Run::play() {
    blocks_before_ = world_.outstanding_engine_blocks();
    host_.set_line_observer([this](std::wstring_view line) {
        outcomes_.on_log_line(line, current_tick_.load());
        mod_state_.on_log_line(line);
        model_.on_log_line(line, current_tick_.load());
    });
    RunProgress progress(options_.progress, plan_.ticks, std::cerr);
    try {
        start_mod();
        for (tick_ = 1; tick_ <= plan_.ticks; ++tick_) {
            play_tick();
            progress.at_tick(tick_);
        }
        tick_ = plan_.ticks;
    } catch (const ScenarioError& error) {
        scenario_error_ = located(plan_.source, error);
    } catch (const std::exception& error) {
        stopped_ = "the run stopped at tick " + std::to_string(tick_) + ": " + error.what();
    }
    // The end's picture tells the mod's state as the last tick left it, before the keys are let go.
    end_state_ = mod_state_.why_nothing_outlined(game_);
    for (std::uint32_t key : keys_touched_) {
        Host::set_key_down(key, false);
    }
    progress.finish(tick_);
}

// start_mod and engine init, each a part of the run of its own in the record of violations.
void Run::start_mod() {
    mod_turn([&] { host_.start_mod(); });
    phases_.mark(world_, "start_mod");
    mod_turn([&] { host_.engine_init(); });
    model_.engine_init();
    phases_.mark(world_, "engine init");
}

// One tick: the keys due let go and the events played, the mod's and the game's tick work, then the
// checks, the trace, the pictures of this tick and the count of engine arrays.
void Run::play_tick() {
    current_tick_.store(tick_);
    calls_.set_tick(tick_);
    release_due_keys();
    play_events();
    mod_turn([&] {
        host_.tick();
        game_.tick();
    });
    model_.after_tick(tick_);
    outcomes_.after_tick(tick_);
    oracle_.after_tick(tick_);
    trace_tick();
    draw_maps_of_tick();
    phases_.mark(world_, "tick " + std::to_string(tick_));
    note_leaks();
}

// Lets go the keys whose press ends at this tick.
void Run::release_due_keys() {
    for (auto due = releases_.find(tick_); due != releases_.end() && due->first == tick_;
         due = releases_.erase(due)) {
        Host::set_key_down(due->second, false);
    }
}

// The scenario's events of this tick, the oracle told before and after each.
void Run::play_events() {
    const std::vector<SceneEvent>& events = plan_.scenario.events;
    while (next_event_ < events.size() && events[next_event_].tick == tick_) {
        const SceneEvent& event = events[next_event_++];
        if (event.kind == EventKind::KeyDown || event.kind == EventKind::Press) {
            keys_touched_.insert(event.key);
        }
        oracle_.before_event(event, tick_);
        model_.before_event(event, tick_);
        if (event.kind == EventKind::RunSensor) {
            // The sensor update calls the mod's hook, whose calls into the game the trace shows.
            mod_turn([&] { scene_.apply(event, install_, releases_); });
        } else {
            scene_.apply(event, install_, releases_);
        }
        oracle_.after_event(tick_);
    }
}

// The tick's outline calls, printed when the trace shows this tick and dropped otherwise, once the outcome
// checks have seen them.
void Run::trace_tick() {
    if (options_.trace != TraceMode::Off && options_.trace_filter.shows_tick(tick_)) {
        print_trace(game_, scene_, "tick " + std::to_string(tick_), options_.trace_filter);
    } else {
        game_.clear_trace();
    }
    outcomes_.trace_cleared();
}

// The pictures asked for at this tick.
void Run::draw_maps_of_tick() {
    for (const auto& [at, file] : plan_.map_files) {
        if (at == tick_) {
            draw_map(file, tick_, mod_state_.why_nothing_outlined(game_));
        }
    }
}

// Notes the first tick that ends with more engine arrays outstanding than the tick before.
void Run::note_leaks() {
    const std::size_t blocks = world_.outstanding_engine_blocks();
    if (blocks > blocks_before_ && !first_leak_tick_) {
        first_leak_tick_ = tick_;
    }
    blocks_before_ = blocks;
}

// One picture of the scene; the first file that cannot be written is kept for the verdict.
void Run::draw_map(const fs::path& file, std::uint64_t at, std::string nothing_outlined_because) {
    const std::string title = options_.scenario ? options_.scenario->filename().string() : plan_.source;
    const MapView view{title, at, mod_range_of(install_.read_settings()),
                       std::move(nothing_outlined_because)};
    if (auto error = write_file(file, scene_map_svg(game_, scene_, view)); error && !map_error_) {
        map_error_ = error;
    } else if (!error) {
        say("map of tick " + std::to_string(at) + " written to " + file.string());
    }
}

void Run::report_end() {
    report_unreached();
    say(oracle_.summary());
    say(worst_tick_line(host_.worst_tick()));
    show_outcome();
}

// The events and expectations beyond the ticks played, unless the run stopped early.
void Run::report_unreached() {
    const std::size_t not_played = plan_.scenario.events.size() - next_event_;
    if (!scenario_error_ && !stopped_ && not_played != 0) {
        say(std::to_string(not_played) + " event(s) after tick " + std::to_string(plan_.ticks) +
            " not played");
    }
    unchecked_ = expectations_after(plan_.scenario, tick_);
    if (!scenario_error_ && !stopped_ && !unchecked_.empty()) {
        say(std::to_string(unchecked_.size()) + " expectation(s) after tick " + std::to_string(tick_) +
            " not checked: " + named_expectations(unchecked_));
    }
}

// The outline table, the end's picture and the material parameters, as asked for. The default scene shows
// its outcome without being asked; a scenario, from a file or generated, does not.
void Run::show_outcome() {
    const bool default_scene = !options_.scenario && !options_.scenario_text;
    const bool tracing = options_.trace != TraceMode::Off;
    if (tracing || default_scene) {
        print_outline_table(game_, scene_, tracing ? "[TRACE] " : "[SIM] ", tick_,
                            tracing ? options_.trace_filter : TraceFilter{});
    }
    if (options_.map_file) {
        draw_map(*options_.map_file, tick_, end_state_);
    }
    if (options_.print_parameters || default_scene) {
        print_parameters(game_, "[SIM] ");
    }
}

void Run::unload() {
    uninstall_mod();
    trace_uninstall();
    if (!stopped_) {
        play_after_unload();
    }
    if (options_.print_settings) {
        print_settings_file();
    }
    world_.set_call_trace({}, {});
}

// uninstall_mod, after which no outline of the mod's may be left.
void Run::uninstall_mod() {
    try {
        mod_turn([&] { host_.uninstall_mod(); });
    } catch (const std::exception& error) {
        stopped_ = std::string("uninstall_mod let an exception out: ") + error.what();
    }
    phases_.mark(world_, "uninstall_mod");
    host_.set_line_observer({});
    if (!stopped_) {
        outcomes_.after_uninstall();
    }
}

// The calls of the unload belong to a window that reaches the end of the run.
void Run::trace_uninstall() {
    if (options_.trace != TraceMode::Off && options_.trace_filter.to >= tick_) {
        print_trace(game_, scene_, "uninstall", options_.trace_filter);
    } else {
        game_.clear_trace();
    }
}

// The host unloads the library, but hooks the mod registered stay with the game, which goes on playing: a
// hook whose code went with the library crashes the game here.
void Run::play_after_unload() {
    try {
        const std::uint64_t after = ticks_after_unload(plan_.scenario.game.sensor_period);
        say(std::string(host_.unload_mod() ? "mod library unloaded" : "mod library still loaded") +
            "; the game plays " + std::to_string(after) + " more ticks");
        for (std::uint64_t i = 1; i <= after; ++i) {
            current_tick_.store(tick_ + i);
            mod_turn([&] {
                host_.tick();
                game_.tick();
            });
            game_.clear_trace();
        }
        phases_.mark(world_, "the ticks after the mod was unloaded");
    } catch (const std::exception& error) {
        stopped_ = "the game stopped after the mod was unloaded: " + std::string(error.what());
    }
}

// --print-settings: the settings file as the run left it.
void Run::print_settings_file() const {
    auto settings = install_.read_settings();
    say(settings ? "settings.ini at the end:" : "settings.ini at the end: (no file)");
    if (settings) {
        std::cout << *settings << (settings->empty() || settings->back() == '\n' ? "" : "\n") << std::flush;
    }
}

int Run::verdict() const {
    if (map_error_) {
        complain(*map_error_);
        return kRunSetupError;
    }
    if (scenario_error_) {
        complain(*scenario_error_);
        if (options_.reproduce) {
            complain(*options_.reproduce);
        }
        return kRunSetupError;
    }
    const bool failed = report_broken_contract();
    report_wrong_outlines();
    const bool rules_failed = !oracle_.failures().empty() || !model_.failures().empty();
    if ((failed || !outcomes_.failures().empty() || rules_failed) && options_.reproduce) {
        complain(*options_.reproduce);
    }
    const int code = failed                          ? kRunFailed
                     : !outcomes_.failures().empty() ? kRunOutcomeFailed
                     : rules_failed                  ? kRunRulesFailed
                                                     : kRunPassed;
    say_closing(code);
    return code;
}

// Says how the run broke the game's contract: stopped early, contract violations with the part of the run
// each was recorded in, engine arrays never freed; whether it did.
bool Run::report_broken_contract() const {
    bool failed = false;
    if (stopped_) {
        complain(*stopped_);
        failed = true;
    }
    const auto& violations = world_.violations();
    for (std::size_t i = 0; i < violations.size(); ++i) {
        complain("contract violation during " + phases_.phase_of(i) + ": " + violations[i]);
        failed = true;
    }
    if (std::size_t left = world_.outstanding_engine_blocks(); left != 0) {
        complain(
            std::to_string(left) + " engine array(s) handed to the mod were never freed" +
            (first_leak_tick_ ? " (first left over at tick " + std::to_string(*first_leak_tick_) + ")" : ""));
        failed = true;
    }
    return failed;
}

// Says where the outlines were not what the player should see, or not what the rules say.
void Run::report_wrong_outlines() const {
    for (const std::string& failure : outcomes_.failures()) {
        complain(failure);
    }
    for (const std::string& failure : oracle_.failures()) {
        complain(failure);
    }
    for (const std::string& failure : model_.failures()) {
        complain(failure);
    }
}

// The run's closing line: what was checked and what it found, claiming no check that was not made: the
// expectations counted as checked, not checked and failed, and the rules only when they judged a pass.
void Run::say_closing(int code) const {
    const std::size_t expectations = plan_.scenario.expectations.size();
    const std::size_t checked = expectations - unchecked_.size();
    const std::size_t failed = outcomes_.failures().size();
    std::string line = (code == kRunPassed ? "passed: " : "failed (exit " + std::to_string(code) + "): ") +
                       counted(tick_, "tick", "ticks") + ", ";
    if (code == kRunFailed) {
        line += "the contract with the host or the game broken (above)";
    } else {
        line += "no contract violation, every engine array freed";
    }
    if (expectations == 0) {
        line += "; no expectations";
    } else if (checked == 0) {
        line += "; none of the " + counted(expectations, "expectation", "expectations") + " checked";
    } else {
        line += "; " + std::to_string(checked) + " of " +
                counted(expectations, "expectation", "expectations") + " checked";
    }
    if (!unchecked_.empty()) {
        line += " (" + std::to_string(unchecked_.size()) + " after tick " + std::to_string(tick_) + ")";
    }
    if (failed != 0) {
        line += ", " + counted(failed, "outcome check", "outcome checks") + " failed (above)";
    } else if (checked != 0) {
        line += ", every one as expected";
    }
    if (!model_.failures().empty()) {
        line += "; the mod's state not as the rules make it (above)";
    }
    if (oracle_.judged_nothing()) {
        line += "; the rules judged nothing (see the rules oracle's line)";
    } else if (!oracle_.failures().empty()) {
        line += "; " + counted(oracle_.failures().size(), "outline", "outlines") +
                " not as the rules say (above)";
    } else if (!oracle_.judged_running()) {
        line += "; the rules judged only passes with every outline down, all down";
    } else {
        line += "; the outlines as the rules say in every pass judged";
    }
    say(line);
}

} // namespace

int run_scenario(const RunOptions& options) {
    std::optional<Plan> plan = make_plan(options);
    if (!plan) {
        return kRunSetupError;
    }
    if (options.check_only) {
        return check_only(*plan);
    }
    if (!prepare_outputs(*plan)) {
        return kRunSetupError;
    }
    std::optional<Install> install;
    if (!lay_out_install(*plan, install)) {
        return kRunSetupError;
    }
    const fs::path log_file = options.log_file.value_or(install->game_folder() / "UE4SS.log");
    announce(*plan, *install, log_file);

    CurrentFolder in_game_folder(install->game_folder());
    Stage stage(*plan, log_file);
    if (!build_scene(stage, *plan)) {
        return kRunSetupError;
    }
    Run run(*plan, *install, stage);
    if (!run.load_mod()) {
        return kRunSetupError;
    }
    // From here on, a fault that no guard catches is reported before the process ends.
    const CrashReport crash_report(stage.world, stage.current_tick);
    CrashReport::set_epilogue(options.reproduce ? *options.reproduce + "\n" : std::string());
    run.play();
    run.report_end();
    run.unload();
    return run.verdict();
}

} // namespace Lanternwick::Sim
