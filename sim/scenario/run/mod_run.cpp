// The mod's run on the stage, from loading the library to the verdict.
#include "sim/scenario/run/mod_run.h"

#include "sim/scenario/run/run_lines.h"
#include "sim/scenario/run/run_printouts.h"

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

int run_mod(const Plan& plan, Install& install, Stage& stage) {
    Run run(plan, install, stage);
    if (!run.load_mod()) {
        return kRunSetupError;
    }
    // From here on, a fault that no guard catches is reported before the process ends.
    const CrashReport crash_report(stage.world, stage.current_tick);
    CrashReport::set_epilogue(plan.options.reproduce ? *plan.options.reproduce + "\n" : std::string());
    run.play();
    run.report_end();
    run.unload();
    return run.verdict();
}

} // namespace Lanternwick::Sim
