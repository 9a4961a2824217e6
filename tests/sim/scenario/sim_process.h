// Runs the lanternwick-sim executable of this build as a user would, with a scenario written to a
// temporary folder, and collects its exit code and both output streams.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace Lanternwick::Testing {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device entropy;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("lwk-scenario-test-" + std::to_string(entropy()) + std::to_string(entropy()));
            if (std::filesystem::create_directory(path_)) {
                break;
            }
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

struct SimRun {
    int exit_code = -1;
    std::string out;
    std::string err;

    bool says(const std::string& text) const { return out.find(text) != std::string::npos; }
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) {
            ++n;
        }
        return n;
    }
};

// The runner's line of the mod's worst tick: its figures differ from run to run, so comparisons of whole
// outputs leave it out.
inline constexpr const char* kWorstTickLine = "[SIM] mod's worst tick: ";

inline std::string without_worst_tick(const std::string& out) {
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kWorstTickLine)) {
            kept += line + "\n";
        }
    }
    return kept;
}

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the runner with these arguments (each quoted) in the scratch folder's keeping.
inline SimRun run_sim(const ScratchFolder& scratch, const std::vector<std::string>& arguments) {
    std::string command = std::string("\"") + LWK_SIM_EXE + "\"";
#if !defined(_WIN32)
    // The runner checks its own engine arrays; LeakSanitizer's exit-time tracer was seen to crash in a child
    // run on a loaded machine, so sanitizer builds leave leak checking to the in-process tests.
    command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + command;
#endif
    for (const std::string& argument : arguments) {
        command += " \"" + argument + "\"";
    }
    const auto out = scratch.path() / "stdout.txt";
    const auto err = scratch.path() / "stderr.txt";
    command += " >\"" + out.string() + "\" 2>\"" + err.string() + "\"";
#if defined(_WIN32)
    // cmd.exe drops the first and last quote of a command line that begins with one.
    command = "\"" + command + "\"";
#endif
    SimRun run;
    const int status = std::system(command.c_str());
#if defined(_WIN32)
    run.exit_code = status;
#else
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

} // namespace Lanternwick::Testing
