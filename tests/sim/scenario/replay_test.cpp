// A seed replays its whole run: two runs of one random world print the same call trace byte for byte (the
// temporary game folder's name aside), in both memory modes, and the scenario that --print-scenario writes
// plays that same run again.
#include "sim/scenario/run/runner.h"
#include "tests/sim/scenario/sim_process.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Lanternwick::Sim {
namespace {

using Testing::run_sim;
using Testing::ScratchFolder;
using Testing::SimRun;

constexpr const char* kTicks = "1500";

// The output with the run's temporary game folder named "<game>", and the line naming the scenario's source
// and the worst tick's line left out.
std::string comparable(const SimRun& run) {
    const std::string from = "game folder ";
    const auto start = run.out.find(from);
    const auto end = start == std::string::npos ? start : run.out.find(", log ", start);
    std::string folder =
        end == std::string::npos ? "" : run.out.substr(start + from.size(), end - start - from.size());
    std::istringstream lines(run.out);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[SIM] scenario: ") || line.starts_with(Testing::kWorstTickLine)) {
            continue;
        }
        for (auto at = folder.empty() ? std::string::npos : line.find(folder); at != std::string::npos;
             at = line.find(folder, at)) {
            line.replace(at, folder.size(), "<game>");
        }
        out += line + "\n";
    }
    return out;
}

// The first line where two outputs part, for a readable failure.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    for (int line = 1;; ++line) {
        std::string l;
        std::string r;
        const bool more_left = static_cast<bool>(std::getline(left, l));
        const bool more_right = static_cast<bool>(std::getline(right, r));
        if (!more_left && !more_right) {
            return "none";
        }
        if (l != r || more_left != more_right) {
            return "line " + std::to_string(line) + ":\n  " + l + "\n  " + r;
        }
    }
}

struct Replay {
    const char* seed;
    const char* memory;
};

class SeedReplay : public testing::TestWithParam<Replay> {};

TEST_P(SeedReplay, TwoRunsPrintTheSameTrace) {
    ScratchFolder scratch;
    const std::vector<std::string> arguments{"--random-world", GetParam().seed,   "--ticks",    kTicks,
                                             "--memory",       GetParam().memory, "--trace=all"};
    const SimRun first = run_sim(scratch, arguments);
    const SimRun second = run_sim(scratch, arguments);
    EXPECT_EQ(first.exit_code, second.exit_code);
    EXPECT_EQ(first.err, second.err);
    ASSERT_TRUE(first.out.find("[CALL] tick 1") != std::string::npos) << first.err;
    const std::string a = comparable(first);
    const std::string b = comparable(second);
    EXPECT_TRUE(a == b) << "the runs part at " << first_difference(a, b);
}

INSTANTIATE_TEST_SUITE_P(Memory, SeedReplay, testing::Values(Replay{"11", "packed"}, Replay{"12", "strict"}),
                         [](const auto& info) { return std::string(info.param.memory); });

TEST(SeedReplay, PrintedScenarioPlaysTheSameRun) {
    ScratchFolder scratch;
    const SimRun printed = run_sim(scratch, {"--random-world", "13", "--ticks", kTicks, "--print-scenario"});
    ASSERT_EQ(printed.exit_code, kRunPassed) << printed.err;
    EXPECT_NE(printed.out.find("\"seed\": 13"), std::string::npos);
    const std::string kept = scratch.write("kept.json", printed.out).string();
    const SimRun generated = run_sim(scratch, {"--random-world", "13", "--ticks", kTicks, "--trace=all"});
    const SimRun replayed = run_sim(scratch, {kept, "--trace=all"});
    EXPECT_EQ(generated.exit_code, replayed.exit_code) << replayed.err;
    const std::string a = comparable(generated);
    const std::string b = comparable(replayed);
    EXPECT_TRUE(a == b) << "the runs part at " << first_difference(a, b);
}

} // namespace
} // namespace Lanternwick::Sim
