// Reading the largest settings file the mod accepts (1 MiB) on the game thread: a file of clean lines and a
// file whose every line is a misspelt key (the worst case: each asks for the nearest key until the listed
// mistakes are full). The floor is a split of the same text into lines with a look for "=" on each,
// measured in the same run; floor_ratio is the parse's time over the floor's.
#include "settings/settings_docs.h"
#include "settings/settings_read.h"
#include "settings/settings_text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

namespace {

std::string fill_to_limit(std::string_view unit) {
    std::string text;
    while (text.size() + unit.size() <= Lanternwick::kMaxSettingsSize) {
        text += unit;
    }
    return text;
}

// Nanoseconds of the floor for the text.
double floor_ns(const std::string& text) {
    constexpr int kRounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        std::size_t keys = 0;
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            keys += rest.substr(0, end).find('=') != std::string_view::npos;
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        benchmark::DoNotOptimize(keys);
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           kRounds;
}

void parse(benchmark::State& state, const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Lanternwick::SettingsText settings = Lanternwick::parse_settings_text(text);
        benchmark::DoNotOptimize(settings);
    }
    const double parse_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    const double floor = floor_ns(text);
    state.counters["floor_ms"] = floor / 1e6;
    state.counters["floor_ratio"] = parse_ns / floor;
}

void BM_ParseCleanFileOf1MiB(benchmark::State& state) {
    static const std::string text = fill_to_limit(Lanternwick::example_settings_text());
    parse(state, text);
}

void BM_ParseMisspeltKeysOf1MiB(benchmark::State& state) {
    static const std::string text = fill_to_limit("HighlightItemz=1\n");
    parse(state, text);
}

BENCHMARK(BM_ParseCleanFileOf1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMisspeltKeysOf1MiB)->Unit(benchmark::kMillisecond);

} // namespace
