// lanternwick-sim: runs the mod in the reference host and game, in a scenario or in the default scene.
#include "mod/version.h"
#include "settings/settings_docs.h"
#include "sim/scenario/format/default_scene.h"
#include "sim/scenario/format/format_words.h"
#include "sim/scenario/format/random_world.h"
#include "sim/scenario/format/text.h"
#include "sim/scenario/run/runner.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The folder of this executable, where the build puts Mods/Lanternwick beside it.
fs::path runner_folder(const char* argv0) {
    // main calls this outside its try block, so the filesystem calls take an error_code and report
    // failure without throwing.
    std::error_code error;
#if defined(_WIN32)
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    // GetModuleFileNameW returns 0 on failure and the full buffer size when the path was cut
    // short; both cases drop to the argv0 fallback instead of using a wrong path.
    if (length != 0 && length < std::size(buffer)) {
        return fs::path(std::wstring(buffer, length)).parent_path();
    }
#else
    // On Linux this link points at the running executable, however it was started. Where it cannot
    // be read, argv0 is used.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.parent_path();
    }
#endif
    return fs::absolute(fs::path(argv0), error).parent_path();
}

// A whole number of plain digits within [min, max], read in full: CLI11 would read "-1" into an unsigned
// number as its two's complement, cut a number past 2^64-1 to 2^64-1, and answer "abc" with a range.
std::optional<std::uint64_t> whole_number(const std::string& text, std::uint64_t min, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no minus sign for an unsigned type and reports overflow instead of
    // clamping. The check that stop reached the end turns away "12x", which would otherwise read
    // as 12.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '+' || error != std::errc() || stop != end || value < min ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

// CLI11 takes an empty string from a validator as success and any other text as the error message.
// The check sees the raw text, before CLI11 converts it. It is shared by --seed and
// --random-world.
const CLI::Validator kSeedText(
    [](std::string& text) {
        return whole_number(text, 0, std::numeric_limits<std::uint64_t>::max())
                   ? std::string()
                   : text + " is not a seed: a seed is a whole number from 0 to 18446744073709551615";
    },
    "");

// Equal to kMaxScenarioTicks in the scenario reader; the two have to change together, or the
// command line and the scenario file would accept different lengths.
constexpr std::uint64_t kMostTicks = 100'000'000;
const CLI::Validator kTicksText(
    [](std::string& text) {
        return whole_number(text, 1, kMostTicks)
                   ? std::string()
                   : text + " is not a number of ticks: a whole number from 1 to " +
                         std::to_string(kMostTicks);
    },
    "");

// The help shows options as they are typed: --trace[=outline|all], not CLI11's --trace{outline}.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool is_positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, is_positional);
        // CLI11 shows a flag's implied value in braces, which is what is cut off here. The
        // replacement text is fixed and fits just --trace, so another flag declared with braces
        // would be shown with the wrong choices.
        const auto brace = name.find('{');
        return brace == std::string::npos ? name : name.substr(0, brace) + "[=outline|all]";
    }
};

// The options that print something and exit take none of a run's options, which they would leave unused
// without a word; --print-scenario takes only what makes the world it prints.
std::optional<std::string> lone_print_option(const CLI::App& app) {
    // Each printing option is paired with the options it tolerates. The sentence about
    // --random-world and --ticks further down is written by hand, so it must follow any change to
    // these sets.
    const std::pair<const char*, std::set<std::string>> printing[] = {
        {"--print-default-scene", {}},
        {"--print-settings-example", {}},
        {"--print-settings-shipped", {}},
        {"--print-settings-table", {}},
        {"--print-scenario", {"--random-world", "--ticks"}},
    };
    for (const auto& [name, companions] : printing) {
        if (app.count(name) == 0) {
            continue;
        }
        for (const CLI::Option* option : app.get_options()) {
            const std::string other = option->get_name();
            // Options not given, the printing option itself and its companions pass; the first
            // other one is named in the refusal. Two printing options together are refused as
            // well, since neither lists the other: --print-default-scene with --ticks 5 answers
            // that it takes no --ticks.
            if (option->count() == 0 || other == name || companions.contains(other)) {
                continue;
            }
            return std::string(name) + " prints and exits; it takes no " + other +
                   (companions.empty() ? "" : " (only --random-world and --ticks)");
        }
    }
    return std::nullopt;
}

// The number of single-character edits that turn one text into the other.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // One row of the usual edit distance table is enough. After round i, row[j] holds the edits
    // from the first i characters of a to the first j of b; at the start that is j insertions into
    // an empty text.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] is still the previous round's value here. It is kept because the next column
            // needs it as its diagonal, after this column has been overwritten.
            const std::size_t above = row[j];
            // The cheapest of dropping a character of a, adding one of b, or pairing the two,
            // which is free when they match. A swap of neighbours therefore costs two: "tarce" to
            // "trace" is 2.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option a mistyped one most likely meant (--tarce: --trace), when one is near enough.
std::optional<std::string> nearest_option(const CLI::App& app, std::string typed) {
    typed = typed.substr(0, typed.find('='));
    if (!typed.starts_with("--")) {
        return std::nullopt;
    }
    typed = typed.substr(2);
    std::optional<std::string> nearest;
    // The bound is exclusive, since a candidate must be below it. Up to 8 letters it is 3, so two
    // edits pass; with 13 letters it is 13 / 3 + 1 = 5, so four do.
    std::size_t best = std::max<std::size_t>(2, typed.size() / 3) + 1; // at most two edits in a short name
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            const std::string known = name.substr(0, name.find('{'));
            // The comparison is strict, so among equally near names the one registered first wins.
            if (const std::size_t distance = edit_distance(typed, known); distance < best) {
                best = distance;
                nearest = "--" + known;
            }
        }
    }
    return nearest;
}

// Whether standard error goes to a terminal, where a long run shows its progress.
bool error_is_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// The end of --help: what the exit code of a run says.
std::string exit_codes() {
    using namespace Lanternwick::Sim;
    // The codes are filled in from the kRun constants, so the help follows them if they change.
    // Just the shell's 139 is written out: 128 plus 11, the number of SIGSEGV.
    return "\nExit codes:\n  " + std::to_string(kRunPassed) +
           "  passed (or --check found the scenario well formed); the closing line says what was checked\n "
           " " +
           std::to_string(kRunSetupError) +
           "  the command line, the scenario or the mod library is wrong; nothing was judged\n  " +
           std::to_string(kRunFailed) +
           "  the mod broke a contract of the host or the game, or left engine arrays unfreed\n  " +
           std::to_string(kRunOutcomeFailed) +
           "  the outlines are not what the player should see (an expectation, a report, or an outline left "
           "after unloading)\n  " +
           std::to_string(kRunRulesFailed) +
           "  the outlines are not what the rules say for the objects around the player; every other check "
           "passed\n  killed by a signal: a fault no guard caught (a crash report on standard error first) "
           "or an interrupt; a shell shows 128 + the signal's number, 139 for SIGSEGV\n";
}

// What the command line gives, as CLI11 reads it, before it is checked and turned into RunOptions.
struct CommandLine {
    // CLI11 keeps references to these fields from the add_ functions until parsing ends, so the
    // object must stay in place between the two.
    std::string scenario;
    // A value of 0 does not show whether the option was given; that is asked of ticks_option. The
    // seeds work the same way.
    std::uint64_t ticks = 0;
    std::uint64_t seed = 0;
    std::string mods_dir;
    std::string log_file;
    std::string game_dir;
    // "off" stands for no trace; a plain --trace replaces it with "outline".
    std::string trace = "off";
    std::vector<std::string> trace_ids;
    std::string trace_ticks;
    bool progress = false;
    std::string map_file;
    // Kept as text so that read_maps can check the numbers and word the refusal itself.
    std::vector<std::string> map_ticks;
    std::string memory;
    bool print_default_scene = false;
    bool print_settings_example = false;
    bool print_settings_table = false;
    bool print_settings_shipped = false;
    std::uint64_t random_seed = 0;
    bool print_scenario = false;

    // These pointers are set by the add_ functions and belong to the CLI::App. The readers below
    // use them without a null check, so all three add_ functions must have run first. Their
    // count() tells an option left out from one given with its default value, such as --seed 0.
    CLI::Option* ticks_option = nullptr;
    CLI::Option* trace_ticks_option = nullptr;
    CLI::Option* map_option = nullptr;
    CLI::Option* mods_option = nullptr;
    CLI::Option* log_option = nullptr;
    CLI::Option* game_option = nullptr;
    CLI::Option* seed_option = nullptr;
    CLI::Option* memory_option = nullptr;
    CLI::Option* random_option = nullptr;
};

// What to play and how far, and the trace.
void add_run_options(CLI::App& app, CommandLine& c, Lanternwick::Sim::RunOptions& options) {
    app.add_option("scenario", c.scenario, "scenario file (JSON); the default scene when left out");
    // This flag writes straight into RunOptions because it needs no further check; options that do
    // are held in CommandLine first.
    app.add_flag("--check", options.check_only,
                 "read and check the scenario, and build its scene to check its names against the game, "
                 "then exit without running it");
    c.ticks_option =
        app.add_option("--ticks", c.ticks, "number of engine ticks to run (overrides the scenario)")
            ->check(kTicksText)
            ->type_name("N");
    // The braces name the value a plain --trace stands for. Any other value must be attached with
    // "=": in "--trace all" the second word goes to the scenario positional, a slip read_trace
    // looks for.
    app.add_flag("--trace{outline}", c.trace,
                 "--trace or --trace=outline: print every call that reaches the game's "
                 "AddOutline/QueueRemoveOutline, and the outline table at the end; --trace=all: also every "
                 "other call the host passes into the game ([CALL] lines: the function or read, the object "
                 "by its scenario id and address, and the result or the fault)");
    // A vector option would otherwise take every word that follows it. With extra arguments off,
    // each --trace-id takes one value, and in "--trace-id chest run.json" the file is left for the
    // scenario.
    app.add_option("--trace-id", c.trace_ids,
                   "with --trace or --trace=all: only the lines about the object or character with this "
                   "scenario id (repeatable; a group's id also follows its copies)")
        ->type_name("ID")
        ->allow_extra_args(false);
    c.trace_ticks_option =
        app.add_option(
               "--trace-ticks", c.trace_ticks,
               "with --trace or --trace=all: only the lines of ticks FROM to TO (0 is the mod's start; "
               "the unload's calls come with a window that reaches the last tick)")
            ->type_name("FROM-TO");
    app.add_flag("--progress", c.progress,
                 "print the run's progress on standard error every second, and at its end (without it, only "
                 "on a terminal and once a run takes more than a few seconds)");
    app.add_flag("--tick-stamps", options.tick_stamps,
                 "start each log line on standard output with the tick it was written at, as \"[tick N] \"");
}

// The pictures, the folders and files of the run, what it prints at the end, its seed and memory.
void add_output_options(CLI::App& app, CommandLine& c, Lanternwick::Sim::RunOptions& options) {
    c.map_option =
        app.add_option(
               "--map", c.map_file,
               "draw the scene from above into this SVG file (its name ends in .svg) at the end of the "
               "run (the "
               "player, the camera's view target, the mod's range, the sensor's radius, "
               "every object coloured by its outline, and why the mod left it)")
            ->type_name("FILE.svg");
    // One value for each use, for the same reason as --trace-id: a scenario file after the tick
    // must not be taken for a second tick.
    app.add_option(
           "--map-at", c.map_ticks,
           "with --map, also draw the scene at this tick (repeatable), each into its own file named "
           "after the --map file with \"-tick<N>\" before the extension: --map scene.svg --map-at 300 "
           "writes scene-tick300.svg")
        ->type_name("TICK")
        ->allow_extra_args(false);
    c.mods_option = app.add_option("--mods-dir", c.mods_dir,
                                   "folder holding Lanternwick/dlls/ with the mod library (default: "
                                   "the Mods folder beside this program)");
    c.log_option = app.add_option("--log", c.log_file, "log file (default: UE4SS.log in the game folder)");
    c.game_option = app.add_option("--game-dir", c.game_dir,
                                   "game folder to lay the install out in, kept afterwards (default: "
                                   "a temporary folder, removed afterwards)");
    app.add_flag("--print-settings", options.print_settings, "print settings.ini as it is at the end");
    app.add_flag("--print-parameters", options.print_parameters,
                 "print the outline parameters of the game's material collections at the end");
    c.seed_option = app.add_option("--seed", c.seed, "seed of every random choice (overrides the scenario)")
                        ->check(kSeedText)
                        ->type_name("SEED");
    // The validator admits just these two words, and read_run depends on it: there, whatever is
    // not "packed" counts as strict. A third mode needs a change in both places.
    c.memory_option =
        app.add_option(
               "--memory", c.memory,
               "memory of the engine: packed (freed blocks keep their bytes and are reused, as in the "
               "game) or strict (freed objects become unreadable); overrides the scenario")
            ->check(CLI::IsMember({"packed", "strict"}));
}

// The options that print something and exit, and the random world.
void add_print_options(CLI::App& app, CommandLine& c) {
    // The printing flags are merely recorded here. Nothing is printed until parsing is over and
    // read_command_line has ruled out conflicting options.
    app.add_flag("--print-default-scene", c.print_default_scene, "print the default scene's JSON and exit");
    app.add_flag(
        "--print-settings-example", c.print_settings_example,
        "print the example settings file written from the mod's key table (docs/settings.ini.example) "
        "and exit");
    app.add_flag(
        "--print-settings-shipped", c.print_settings_shipped,
        "print the settings file players get, every key at its default (package/settings.ini.default), "
        "and exit");
    app.add_flag("--print-settings-table", c.print_settings_table,
                 "print the README's table of settings keys, written from the mod's key table, and exit");
    // The default of 20000 ticks named in this help text is set in read_random_world; the two must
    // agree.
    c.random_option = app.add_option("--random-world", c.random_seed,
                                     "play a random world generated from this seed (any unsigned 64-bit "
                                     "number), with every check on; --ticks defaults to 20000")
                          ->check(kSeedText)
                          ->type_name("SEED");
    app.add_flag("--print-scenario", c.print_scenario,
                 "with --random-world: print the generated scenario as JSON and exit (to keep it as a "
                 "regression scenario)");
}

// The exit code when the command line does not parse (with the option a mistyped one likely meant) or
// asks for help or the version; nothing when it parsed.
std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        std::string hint;
        // The exception does not hand over the mistyped word by itself, so the arguments are
        // searched again for a double-dash name the app does not know. One without a near match is
        // passed over, and the search goes on with the next.
        for (int i = 1; i < argc; ++i) {
            const std::string given(argv[i]);
            // The value is cut off before the lookup, so --trace=all is recognised as the known
            // option --trace.
            const std::string name = given.substr(0, given.find('='));
            if (!name.starts_with("--") || app.get_option_no_throw(name) != nullptr) {
                continue;
            }
            if (auto nearest = nearest_option(app, name)) {
                hint = "; did you mean " + *nearest + "?";
                break;
            }
        }
        // Written here instead of through app.exit(), so that the message has the same form as
        // refuse() gives and the exit code is kRunSetupError rather than one of CLI11's own.
        std::cerr << "lanternwick-sim: " << error.what() << hint
                  << " (lanternwick-sim --help lists the options)\n";
        return Lanternwick::Sim::kRunSetupError;
    }
    return std::nullopt;
}

// A failure of the command line, said on standard error: the exit code that goes with it.
int refuse(const std::string& why) {
    // Returning the code lets a caller report and leave in one statement, whether it returns an
    // int or an optional.
    std::cerr << "lanternwick-sim: " << why << "\n";
    return Lanternwick::Sim::kRunSetupError;
}

// The trace's mode, ids and window; an exit code when they do not fit together.
std::optional<int> read_trace(const CommandLine& c, Lanternwick::Sim::RunOptions& options) {
    using namespace Lanternwick::Sim;
    // "--trace all" hands "all" over as the scenario file.
    if ((c.scenario == "all" || c.scenario == "outline") && !fs::exists(c.scenario)) {
        return refuse("no scenario file " + c.scenario + "; for the trace write --trace=" + c.scenario);
    }
    if (c.trace == "outline") {
        options.trace = TraceMode::Outline;
    } else if (c.trace == "all") {
        options.trace = TraceMode::All;
    } else if (c.trace != "off") {
        return refuse("--trace=" + c.trace +
                      ": the trace is --trace=outline (also plain --trace) or --trace=all");
    }
    // This needs options.trace, so it has to come after the mode is settled above.
    if ((!c.trace_ids.empty() || c.trace_ticks_option->count() != 0) && options.trace == TraceMode::Off) {
        return refuse("--trace-id and --trace-ticks narrow a trace; they go with --trace or --trace=all");
    }
    options.trace_filter.ids = c.trace_ids;
    if (c.trace_ticks_option->count() != 0) {
        const auto window = parse_tick_window(c.trace_ticks);
        // parse_tick_window answers with a variant: the first alternative holds the two ends of
        // the window, the second the text of what is wrong.
        if (window.index() == 1) {
            return refuse(std::get<1>(window));
        }
        std::tie(options.trace_filter.from, options.trace_filter.to) = std::get<0>(window);
    }
    return std::nullopt;
}

// The map's file and its ticks; an exit code when they are wrong.
std::optional<int> read_maps(const CommandLine& c, Lanternwick::Sim::RunOptions& options) {
    if (!c.map_ticks.empty() && c.map_option->count() == 0) {
        return refuse("--map-at goes with --map FILE.svg");
    }
    for (const std::string& text : c.map_ticks) {
        std::uint64_t at = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), at);
        // The whole text must be digits, so "300x" and an empty text are refused, and so is 0,
        // since ticks here count from 1. No upper limit is applied at this point.
        if (error != std::errc() || end != text.data() + text.size() || at == 0) {
            return refuse("--map-at " + text + ": a tick of the run is a whole number from 1");
        }
        options.map_ticks.push_back(at);
    }
    if (c.map_option->count() != 0) {
        std::string extension = fs::path(c.map_file).extension().string();
        // Lower-casing lets "scene.SVG" pass. The lambda takes an unsigned char because tolower is
        // undefined for negative values, which a plain char can hold. The file name itself keeps
        // its case.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (extension != ".svg") {
            return refuse("--map " + c.map_file +
                          ": the map is an SVG picture; give a file name that ends in .svg");
        }
        // A relative name is tied to the current folder now, before the run begins.
        options.map_file = fs::absolute(c.map_file);
    }
    return std::nullopt;
}

// --random-world: the generated scenario to play, or printed with --print-scenario; an exit code when the
// run ends here.
std::optional<int> read_random_world(const CommandLine& c, Lanternwick::Sim::RunOptions& options) {
    using namespace Lanternwick::Sim;
    // The option's count is tested rather than the seed, because 0 is a valid seed.
    if (c.random_option->count() == 0) {
        if (c.print_scenario) {
            return refuse("--print-scenario goes with --random-world");
        }
        return std::nullopt;
    }
    // The generated text takes the place of a scenario file, so both together would leave one of
    // them unused.
    if (!c.scenario.empty()) {
        return refuse("--random-world plays a generated world; it takes no scenario file");
    }
    if (c.seed_option->count() != 0) {
        return refuse("--random-world SEED is the world's seed; it takes no --seed");
    }
    // The length goes into the generator as well as the run, so it must be settled before the
    // world is made.
    const std::uint64_t world_ticks = c.ticks_option->count() != 0 ? c.ticks : 20'000;
    std::string text = random_world_scenario(c.random_seed, world_ticks);
    // Printing ends the program before any run option is set. Just the scenario goes to standard
    // output, so it can be redirected into a file as it is.
    if (c.print_scenario) {
        std::cout << text;
        return kRunPassed;
    }
    options.scenario_text = std::move(text);
    options.scenario_name = "random world " + std::to_string(c.random_seed);
    options.random_world_seed = c.random_seed;
    // The ticks are spelled out even when the default applied: --random-world 5 alone is reported
    // with --ticks 20000.
    options.reproduce = "reproduce with: lanternwick-sim --random-world " + std::to_string(c.random_seed) +
                        " --ticks " + std::to_string(world_ticks);
    return std::nullopt;
}

// The default scene or a settings file printed; an exit code when one was.
std::optional<int> print_asked(const CommandLine& c) {
    if (c.print_default_scene) {
        std::cout << Lanternwick::Sim::default_scene_text();
        return Lanternwick::Sim::kRunPassed;
    }
    // The order of these three does not matter, as lone_print_option has already refused more than
    // one of them.
    if (c.print_settings_example || c.print_settings_shipped || c.print_settings_table) {
        std::cout << (c.print_settings_example   ? Lanternwick::example_settings_text()
                      : c.print_settings_shipped ? Lanternwick::shipped_settings_text()
                                                 : Lanternwick::settings_key_table());
        return Lanternwick::Sim::kRunPassed;
    }
    return std::nullopt;
}

// The scenario, the overrides of its ticks, memory and seed, and the folders and files of the run.
void read_run(const CommandLine& c, Lanternwick::Sim::RunOptions& options) {
    using namespace Lanternwick::Sim;
    // Each setting is copied when it was given and otherwise left as RunOptions has it, so the
    // scenario's own ticks, memory and seed are overridden only on request.
    if (!c.scenario.empty()) {
        options.scenario = c.scenario;
    }
    if (c.ticks_option->count() != 0) {
        options.ticks = c.ticks;
    }
    if (c.memory_option->count() != 0) {
        options.memory = c.memory == "packed" ? MemoryMode::Packed : MemoryMode::Strict;
    }
    // Tested by count, so --seed 0 is an override like any other.
    if (c.seed_option->count() != 0) {
        options.seed = c.seed;
    }
    if (c.mods_option->count() != 0) {
        // The folders and the log file are made absolute against the current folder, so they no
        // longer depend on it later.
        options.mods_dir = fs::absolute(c.mods_dir);
    }
    if (c.log_option->count() != 0) {
        options.log_file = fs::absolute(c.log_file);
    }
    if (c.game_option->count() != 0) {
        options.game_dir = fs::absolute(c.game_dir);
    }
}

// The checks of the command line in the order it is answered; an exit code when one ends the program.
std::optional<int> read_command_line(const CLI::App& app, const CommandLine& c,
                                     Lanternwick::Sim::RunOptions& options) {
    using namespace Lanternwick::Sim;
    // Comes first so that a printing option with stray companions gets this answer, rather than a
    // complaint about the trace or the map.
    if (auto error = lone_print_option(app)) {
        return refuse(*error);
    }
    // What counts is whether a code is present, not its value, so a code of zero ends the program
    // too.
    if (auto code = read_trace(c, options)) {
        return code;
    }
    // An explicit --progress wins. Without it, a terminal gets the cautious mode and redirected
    // output gets none.
    options.progress = c.progress            ? ProgressMode::Always
                       : error_is_terminal() ? ProgressMode::Terminal
                                             : ProgressMode::Off;
    if (auto code = read_maps(c, options)) {
        return code;
    }
    if (auto code = read_random_world(c, options)) {
        return code;
    }
    if (auto code = print_asked(c)) {
        return code;
    }
    // Last, because it cannot refuse anything: by now the program is certain to go on to a run.
    read_run(c, options);
    return std::nullopt;
}

} // namespace

// Control passes through three stages: the options are declared, the command line is parsed, and
// the result is checked and moved into RunOptions. Either of the last two may end the program with
// a code; otherwise run_scenario decides it.
int main(int argc, char** argv) {
    using namespace Lanternwick::Sim;
#if defined(_WIN32)
    // Lines go out byte for byte as on Linux, each ending in a line feed, as the log file has them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif

    CLI::App app{"Runs the Lanternwick mod in the reference host and game model, in a scenario (JSON, see "
                 "docs/scenarios.md) or, without one, in the default scene."};
    // Options are spelled --name everywhere; "/path" is a scenario file, not a Windows-style option.
    app.allow_windows_style_options(false);
    // The version is a wide string, so it is converted to UTF-8 for CLI11.
    app.set_version_flag("--version", "lanternwick-sim " + narrow(Lanternwick::kModVersion),
                         "print the version and exit");
    app.footer(format_summary() + exit_codes());
    app.formatter(std::make_shared<HelpFormatter>());
    CommandLine command_line;
    RunOptions options;
    // All options must be declared before parsing, which also fills the option pointers that
    // read_command_line uses.
    add_run_options(app, command_line, options);
    add_output_options(app, command_line, options);
    add_print_options(app, command_line);
    if (auto code = parse_command_line(app, argc, argv)) {
        return *code;
    }
    if (auto code = read_command_line(app, command_line, options)) {
        return *code;
    }
    // Looked up only once a run is certain; printing and refusals do not need it.
    options.runner_folder = runner_folder(argv[0]);
    try {
        return run_scenario(options);
    } catch (const std::exception& error) {
        // An exception that escapes the run is reported like a bad command line and gives the
        // setup error code, not one of the codes that judge the mod.
        return refuse(error.what());
    }
}
