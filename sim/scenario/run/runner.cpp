#include "sim/scenario/run/runner.h"

#include "settings/settings_notes.h"
#include "settings/settings_text.h"
#include "sim/game/game.h"
#include "sim/host/host.h"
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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <variant>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

namespace {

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
    std::cout << prefix << "outline table at tick " << tick << ": " << table.size()
              << (table.size() == 1 ? " outline\n" : " outlines\n");
    for (const OutlineEntry& entry : table) {
        if (!filter.follows(id_in(actor_of(game, scene, entry.target, entry.actor_name)))) {
            continue;
        }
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
// write_settings event, as "[SIM] settings..." lines; how many there are.
std::size_t print_settings_notes(const Scenario& scenario) {
    std::vector<std::pair<std::string, const std::string*>> texts;
    if (scenario.settings) {
        texts.emplace_back("settings", &*scenario.settings);
    }
    for (const SceneEvent& event : scenario.events) {
        if (event.kind == EventKind::WriteSettings && event.settings_text) {
            texts.emplace_back("settings written at tick " + std::to_string(event.tick) + " (line " +
                                   std::to_string(event.line) + ")",
                               &*event.settings_text);
        }
    }
    std::size_t notes = 0;
    for (const auto& [what, text] : texts) {
        for (const std::wstring& note : settings_note_lines(parse_settings_text(*text))) {
            std::string line = narrow(note);
            line = line.substr(line.starts_with("[LWK] ") ? 6 : 0);
            while (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            say(what + ": the mod will log: " + line);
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

} // namespace

int run_scenario(const RunOptions& options) {
    // --- the scenario
    std::string source = "default scene";
    std::string text(default_scene_text());
    if (options.scenario_text) {
        source = options.scenario_name;
        text = *options.scenario_text;
    } else if (options.scenario) {
        source = options.scenario->string();
        auto read = read_scenario_file(*options.scenario);
        if (read.index() == 1) {
            complain(std::get<1>(read));
            return kRunSetupError;
        }
        text = std::move(std::get<0>(read));
    }
    Scenario scenario;
    try {
        scenario = parse_scenario(text);
        Scene::check_paths(scenario);
    } catch (const ScenarioError& error) {
        complain(located(source, error));
        return kRunSetupError;
    }
    if (auto error = unknown_trace_id(scenario, options.trace_filter)) {
        complain(*error);
        return kRunSetupError;
    }
    const std::uint64_t ticks = options.ticks.value_or(scenario.ticks);
    const std::optional<std::uint64_t> seed = options.seed ? options.seed : scenario.seed;
    const MemoryMode memory = options.memory.value_or(scenario.memory.value_or(MemoryMode::Packed));
    if (options.check_only) {
        if (auto error = check_scene(scenario, seed, memory)) {
            complain(located(source, *error));
            return kRunSetupError;
        }
        const std::size_t notes = print_settings_notes(scenario);
        say("checked: " + source + " is well formed and fits the game (" +
            std::to_string(scenario.events.size()) + " events, " +
            std::to_string(scenario.expectations.size()) + " expectations" +
            (notes != 0 ? ", " + std::to_string(notes) + " settings notes above" : "") + "); not run");
        return kRunPassed;
    }
    if (options.log_file) {
        if (auto error = check_log_file(*options.log_file)) {
            complain(*error);
            return kRunSetupError;
        }
    }
    for (std::uint64_t at : options.map_ticks) {
        if (at < 1 || at > ticks) {
            complain("--map-at " + std::to_string(at) + ": the run has ticks 1 to " + std::to_string(ticks));
            return kRunSetupError;
        }
    }
    // Every map file is written once now, so that one that cannot be stops the run before it starts.
    std::vector<std::pair<std::uint64_t, fs::path>> map_files;
    if (options.map_file) {
        std::vector<fs::path> files{*options.map_file};
        for (std::uint64_t at : options.map_ticks) {
            map_files.emplace_back(at, map_file_at(*options.map_file, at));
            files.push_back(map_files.back().second);
        }
        for (const fs::path& file : files) {
            if (auto error = write_file(file, "")) {
                complain(*error);
                return kRunSetupError;
            }
        }
    }

    // --- the install
    std::optional<Install> install;
    try {
        install.emplace(options.game_dir);
    } catch (const std::exception& error) {
        complain(std::string("cannot lay out the game folder: ") + error.what());
        return kRunSetupError;
    }
    const fs::path mods = options.mods_dir.value_or(options.runner_folder / "Mods");
    if (!options.entry_points) {
        if (auto error = install->place_library(mods / "Lanternwick")) {
            complain(*error);
            return kRunSetupError;
        }
    }
    if (scenario.settings) {
        install->write_settings(*scenario.settings);
    }
    const fs::path log_file = options.log_file.value_or(install->game_folder() / "UE4SS.log");

    if (seed) {
        say("seed " + std::to_string(*seed));
    }
    say("scenario: " + source + (scenario.description.empty() ? "" : " — " + scenario.description));
    say("options: ticks " + std::to_string(ticks) + ", trace " +
        (options.trace == TraceMode::Off       ? "off"
         : options.trace == TraceMode::Outline ? "on"
                                               : "all") +
        ", engine " + std::to_string(scenario.engine_major) + "." + std::to_string(scenario.engine_minor) +
        ", memory " + (memory == MemoryMode::Packed ? "packed" : "strict") + ", game folder " +
        install->game_folder().string() + ", log " + log_file.string());

    CurrentFolder in_game_folder(install->game_folder());

    // --- the game and the host
    World world(World::Options{scenario.engine_major, scenario.engine_minor, memory});
    Host::Options host_options;
    host_options.echo_stdout = true;
    host_options.log_file = log_file;
    std::atomic<std::uint64_t> current_tick{0};
    if (options.tick_stamps) {
        host_options.echo_stamp = [&current_tick] {
            return "[tick " + std::to_string(current_tick.load()) + "] ";
        };
    }
    Host host(world, host_options);

    Game::Options game_options = game_options_for(scenario);
    // The trace feeds the outcome checks too; without --trace it is dropped after every tick.
    game_options.record_trace = true;
    Game game(world, game_options);
    Scene scene(game, seed.value_or(1));
    try {
        scene.build(scenario);
    } catch (const ScenarioError& error) {
        complain(located(source, error));
        return kRunSetupError;
    }
    ViolationPhases phases;
    phases.mark(world, "building the scene");
    OutcomeChecks outcomes(game, scene, scenario.expectations,
                           [&install] { return install->read_settings(); });
    RulesOracle oracle(game, scene, scenario, [&install] { return install->read_settings(); });

    if (options.trace == TraceMode::All) {
        // A line is about a followed id when the id was asked for while the line was put together.
        auto followed_named = std::make_shared<bool>(false);
        const TraceFilter& filter = options.trace_filter;
        world.set_call_trace(
            [&current_tick, &filter, followed_named](const std::string& line) {
                const bool about_followed = *followed_named || filter.ids.empty();
                *followed_named = false;
                if (about_followed && filter.shows_tick(current_tick.load())) {
                    std::cout << "[CALL] tick " << current_tick.load() << ": " << line << "\n";
                }
            },
            [&scene, &filter, followed_named](const void* object) {
                std::string id = scene.id_of(static_cast<const UObject*>(object));
                if (!id.empty() && !filter.ids.empty() && filter.follows(id)) {
                    *followed_named = true;
                }
                return id;
            });
    }
    // The game's state between the mod's turns (scene events, checks, pictures) stays out of the call trace.
    const auto mod_turn = [&](auto&& step) {
        world.set_call_trace_paused(false);
        try {
            step();
        } catch (...) {
            world.set_call_trace_paused(true);
            throw;
        }
        world.set_call_trace_paused(true);
    };
    world.set_call_trace_paused(true);
    ModStateWatch mod_state([&install] { return install->read_settings(); });
    std::optional<std::string> map_error;
    const auto draw_map = [&](const fs::path& file, std::uint64_t at, std::string nothing_outlined_because) {
        const std::string title = options.scenario ? options.scenario->filename().string() : source;
        const MapView view{title, at, mod_range_of(install->read_settings()),
                           std::move(nothing_outlined_because)};
        if (auto error = write_file(file, scene_map_svg(game, scene, view)); error && !map_error) {
            map_error = error;
        } else if (!error) {
            say("map of tick " + std::to_string(at) + " written to " + file.string());
        }
    };

    host.set_tick_registration_fails(scenario.tick_registration_fails);
    if (options.entry_points) {
        host.use_entry_points(options.entry_points->first, options.entry_points->second);
    } else if (auto error = host.load_mod(install->mod_folder())) {
        complain(*error + " (installed from " + (mods / "Lanternwick").string() + ")");
        return kRunSetupError;
    }

    // --- the run
    std::optional<std::string> scenario_error;
    std::optional<std::string> stopped;
    std::multimap<std::uint64_t, std::uint32_t> releases;
    std::set<std::uint32_t> keys_touched;
    std::size_t next_event = 0;
    std::uint64_t tick = 0;
    std::size_t blocks_before = world.outstanding_engine_blocks();
    std::optional<std::uint64_t> first_leak_tick;
    const CrashReport crash_report(world, current_tick);
    CrashReport::set_epilogue(options.reproduce ? *options.reproduce + "\n" : std::string());
    host.set_line_observer([&](std::wstring_view line) {
        outcomes.on_log_line(line, current_tick.load());
        mod_state.on_log_line(line);
        oracle.on_log_line(line, current_tick.load());
    });
    RunProgress progress(options.progress, ticks, std::cerr);
    try {
        mod_turn([&] { host.start_mod(); });
        phases.mark(world, "start_mod");
        mod_turn([&] { host.engine_init(); });
        phases.mark(world, "engine init");
        for (tick = 1; tick <= ticks; ++tick) {
            current_tick.store(tick);
            for (auto due = releases.find(tick); due != releases.end() && due->first == tick;
                 due = releases.erase(due)) {
                Host::set_key_down(due->second, false);
            }
            while (next_event < scenario.events.size() && scenario.events[next_event].tick == tick) {
                const SceneEvent& event = scenario.events[next_event++];
                if (event.kind == EventKind::KeyDown || event.kind == EventKind::Press) {
                    keys_touched.insert(event.key);
                }
                oracle.before_event(event, tick);
                if (event.kind == EventKind::RunSensor) {
                    // The sensor update calls the mod's hook, whose calls into the game the trace shows.
                    mod_turn([&] { scene.apply(event, *install, releases); });
                } else {
                    scene.apply(event, *install, releases);
                }
                oracle.after_event(tick);
            }
            mod_turn([&] {
                host.tick();
                game.tick();
            });
            outcomes.after_tick(tick);
            oracle.after_tick(tick);
            if (options.trace != TraceMode::Off && options.trace_filter.shows_tick(tick)) {
                print_trace(game, scene, "tick " + std::to_string(tick), options.trace_filter);
            } else {
                game.clear_trace();
            }
            outcomes.trace_cleared();
            for (const auto& [at, file] : map_files) {
                if (at == tick) {
                    draw_map(file, tick, mod_state.why_nothing_outlined(game));
                }
            }
            phases.mark(world, "tick " + std::to_string(tick));
            const std::size_t blocks = world.outstanding_engine_blocks();
            if (blocks > blocks_before && !first_leak_tick) {
                first_leak_tick = tick;
            }
            blocks_before = blocks;
            progress.at_tick(tick);
        }
        tick = ticks;
    } catch (const ScenarioError& error) {
        scenario_error = located(source, error);
    } catch (const std::exception& error) {
        stopped = "the run stopped at tick " + std::to_string(tick) + ": " + error.what();
    }
    // The end's picture tells the mod's state as the last tick left it, before the keys are let go.
    const std::string end_state = mod_state.why_nothing_outlined(game);
    for (std::uint32_t key : keys_touched) {
        Host::set_key_down(key, false);
    }
    progress.finish(tick);
    const std::size_t not_played = scenario.events.size() - next_event;
    if (!scenario_error && !stopped && not_played != 0) {
        say(std::to_string(not_played) + " event(s) after tick " + std::to_string(ticks) + " not played");
    }
    const std::vector<const SceneExpectation*> unchecked = expectations_after(scenario, tick);
    if (!scenario_error && !stopped && !unchecked.empty()) {
        say(std::to_string(unchecked.size()) + " expectation(s) after tick " + std::to_string(tick) +
            " not checked: " + named_expectations(unchecked));
    }
    say(oracle.summary());

    // The default scene shows its outcome without being asked; a scenario, from a file or generated, does
    // not.
    const bool default_scene = !options.scenario && !options.scenario_text;
    if (options.trace != TraceMode::Off || default_scene) {
        print_outline_table(game, scene, options.trace != TraceMode::Off ? "[TRACE] " : "[SIM] ", tick,
                            options.trace != TraceMode::Off ? options.trace_filter : TraceFilter{});
    }
    if (options.map_file) {
        draw_map(*options.map_file, tick, end_state);
    }
    if (options.print_parameters || default_scene) {
        print_parameters(game, "[SIM] ");
    }
    try {
        mod_turn([&] { host.uninstall_mod(); });
    } catch (const std::exception& error) {
        stopped = std::string("uninstall_mod let an exception out: ") + error.what();
    }
    phases.mark(world, "uninstall_mod");
    host.set_line_observer({});
    if (!stopped) {
        outcomes.after_uninstall();
    }
    // The calls of the unload belong to a window that reaches the end of the run.
    if (options.trace != TraceMode::Off && options.trace_filter.to >= tick) {
        print_trace(game, scene, "uninstall", options.trace_filter);
    } else {
        game.clear_trace();
    }
    // The host unloads the library, but hooks the mod registered stay with the game, which goes on playing:
    // a hook whose code went with the library crashes the game here.
    if (!stopped) {
        try {
            const std::uint64_t after = ticks_after_unload(scenario.game.sensor_period);
            say(std::string(host.unload_mod() ? "mod library unloaded" : "mod library still loaded") +
                "; the game plays " + std::to_string(after) + " more ticks");
            for (std::uint64_t i = 1; i <= after; ++i) {
                current_tick.store(tick + i);
                mod_turn([&] {
                    host.tick();
                    game.tick();
                });
                game.clear_trace();
            }
            phases.mark(world, "the ticks after the mod was unloaded");
        } catch (const std::exception& error) {
            stopped = "the game stopped after the mod was unloaded: " + std::string(error.what());
        }
    }
    if (options.print_settings) {
        auto settings = install->read_settings();
        say(settings ? "settings.ini at the end:" : "settings.ini at the end: (no file)");
        if (settings) {
            std::cout << *settings << (settings->empty() || settings->back() == '\n' ? "" : "\n")
                      << std::flush;
        }
    }

    // --- the checks
    world.set_call_trace({}, {});
    if (map_error) {
        complain(*map_error);
        return kRunSetupError;
    }
    if (scenario_error) {
        complain(*scenario_error);
        if (options.reproduce) {
            complain(*options.reproduce);
        }
        return kRunSetupError;
    }
    bool failed = false;
    if (stopped) {
        complain(*stopped);
        failed = true;
    }
    const auto& violations = world.violations();
    for (std::size_t i = 0; i < violations.size(); ++i) {
        complain("contract violation during " + phases.phase_of(i) + ": " + violations[i]);
        failed = true;
    }
    if (std::size_t left = world.outstanding_engine_blocks(); left != 0) {
        complain(
            std::to_string(left) + " engine array(s) handed to the mod were never freed" +
            (first_leak_tick ? " (first left over at tick " + std::to_string(*first_leak_tick) + ")" : ""));
        failed = true;
    }
    for (const std::string& failure : outcomes.failures()) {
        complain(failure);
    }
    for (const std::string& failure : oracle.failures()) {
        complain(failure);
    }
    if ((failed || !outcomes.failures().empty() || !oracle.failures().empty()) && options.reproduce) {
        complain(*options.reproduce);
    }
    if (failed) {
        return kRunFailed;
    }
    if (!outcomes.failures().empty()) {
        return kRunOutcomeFailed;
    }
    if (!oracle.failures().empty()) {
        return kRunRulesFailed;
    }
    if (!unchecked.empty()) {
        say("passed: " + std::to_string(ticks) + " ticks, no contract violation, every engine array freed, " +
            std::to_string(scenario.expectations.size() - unchecked.size()) + " of " +
            std::to_string(scenario.expectations.size()) + " expectations checked; " +
            std::to_string(unchecked.size()) + " after tick " + std::to_string(tick) +
            " not checked; the outlines as the rules say");
        return kRunPassed;
    }
    say("passed: " + std::to_string(ticks) +
        " ticks, no contract violation, every engine array freed, the outlines as expected and as the "
        "rules say");
    return kRunPassed;
}

} // namespace Lanternwick::Sim
