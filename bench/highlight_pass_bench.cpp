// Cost of the highlight pass and of the tick, in a steady world and in a churning one, with the time spent
// inside the game model's own functions shown apart, and the floor: the irreducible work per object (one
// hash-map lookup and one hash-set insert of the same size) measured in the same run.
//
//   build/bin/lanternwick-bench
//
// Counters: ns_per_object (whole pass), mod_ns_per_object (without the game's own functions),
// game_ns_per_pass, game_calls_per_pass, outline_calls_per_pass, character_queries_per_pass, and
// floor_ratio (mod_ns_per_object over the floor measured for the same object count).
#include "mod/lanternwick_mod.h"
#include "sim/engine/world.h"
#include "sim/game/game.h"
#include "sim/host/host.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace Lanternwick {
namespace {

using namespace Sim;

// Nanoseconds per object of the floor: one lookup in a hash map and one insert in a fresh hash set.
double floor_ns_per_object(int objects) {
    // Kept for the life of the process, keyed by object count: a later call with the same count
    // returns the first figure instead of timing again, so benchmarks with equal counts are
    // compared against one floor.
    static std::map<int, double> measured;
    if (auto it = measured.find(objects); it != measured.end()) {
        return it->second;
    }
    std::unordered_map<std::uintptr_t, OutlineRecord> map;
    std::vector<std::uintptr_t> keys;
    std::mt19937_64 random(7);
    for (int i = 0; i < objects; ++i) {
        // The mask clears the low twelve bits, so keys are multiples of 4096, and the OR keeps
        // each at 0x10000 or above. Should a key repeat, the map holds one entry fewer, but each
        // lookup still hits.
        keys.push_back((random() & 0x7FFFFFFF000) | 0x10000);
        map[keys.back()] = OutlineRecord{};
    }
    // Fewer objects get more rounds, so that small counts still run long enough to time: 100
    // objects give 2000 rounds, 5500 give 36, and above 10000 the minimum of 20 holds. The count
    // must not be zero, because it divides here and again in the result.
    const int rounds = std::max(20, 200000 / objects);
    std::size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        // Built anew in every round, so the set's growth, allocations and destruction are part of
        // the floor, as is the lookup in the map that was filled before the clock started.
        std::unordered_set<std::uintptr_t> set;
        for (std::uintptr_t key : keys) {
            found += map.count(key);
            set.insert(key);
        }
        benchmark::DoNotOptimize(set);
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(found);
    return measured[objects] = ns / rounds / objects;
}

struct Scene {
    Scene(int objects, int characters) : world(), game(world, options()), host(world) {
        // The fixed seed gives the same layout for the same counts, which keeps one run comparable
        // with the next.
        std::mt19937 random(1234);
        std::uniform_real_distribution<double> angle(0.0, 6.283);
        std::uniform_real_distribution<double> radius(10.0, 450.0);
        const wchar_t* kinds[] = {L"BP_Chest_C",           L"BP_WorldItem_C", L"BP_Pouch_C",
                                  L"BP_MiningSpot_Iron_C", L"BP_Bench_C",     L"BP_LootBody_Wolf_C"};
        UObject* loot = game.spawn_item(L"ItFo_Apple_C");
        for (int i = 0; i < objects; ++i) {
            InteractiveSpec desc;
            // The kinds take turns: 50 objects make nine each of the first two kinds and eight
            // each of the other four, 25 of them with a container.
            desc.class_name = kinds[i % 6];
            const double a = angle(random), r = radius(random);
            desc.location = {r * std::cos(a), r * std::sin(a), 0.0};
            // Wrapping the literal in std::wstring makes this a comparison of text, not of pointer
            // values.
            desc.has_container = desc.class_name != std::wstring(L"BP_Bench_C") &&
                                 desc.class_name != std::wstring(L"BP_WorldItem_C") &&
                                 desc.class_name != std::wstring(L"BP_Pouch_C");
            if (desc.has_container) {
                // Every container refers to the same loot object, so more containers do not mean
                // more item objects.
                desc.slots = {ContainerSlot{0, {ContainerEntry{loot, 1}}}};
            }
            // Pushed in step with homes: index i in both must mean the same object, since churn
            // sends actors[i] back to homes[i].
            actors.push_back(game.spawn_interactive(desc));
            homes.push_back(desc.location);
        }
        for (int i = 0; i < characters; ++i) {
            CharacterSpec desc;
            const double a = angle(random), r = radius(random);
            desc.location = {r * std::cos(a), r * std::sin(a), 0.0};
            desc.state = i % 2 == 0 ? LifeState::Dead : LifeState::Alive;
            desc.items = {game.spawn_item(L"ItFo_Apple_C")};
            // The character is not added to actors, so churn never moves it.
            game.spawn_character(desc);
        }
        mod = std::make_unique<LanternwickMod>();
        mod->on_unreal_init();
        for (int i = 0; i < 240; ++i) { // finds everything and runs the first passes
            host.tick();
            game.tick();
        }
        for (const wchar_t* path :
             {L"/Script/Engine.Actor:K2_GetActorLocation",
              L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius",
              L"/Script/G1R.OutlineSubsystem:AddOutline", L"/Script/G1R.OutlineSubsystem:QueueRemoveOutline",
              L"/Script/G1R.GothicCharacter:IsDead", L"/Script/G1R.GothicCharacter:IsDefeated",
              L"/Script/G1R.GothicCharacter:GetInventory", L"/Script/G1R.InventoryComponent:GetItems",
              L"/Script/G1R.ItemDefinition:GetItemType"}) {
            // The position in this list is what calls() is given: 2 and 3 are the outline calls
            // and 4 is IsDead, the only one counted as a character query. A path added anywhere
            // but at the end shifts the ranges used in run_pass and report.
            functions.push_back(game.function(path));
        }
    }

    // Static because the constructor calls it in its initializer list, before game exists.
    static Game::Options options() {
        Game::Options o;
        o.sensor_period = 0;
        o.record_trace = false;
        return o;
    }

    // Sums the half-open range from first up to last, cut off at the end of the list, so calls(0,
    // 99) covers all nine functions. The totals include the setup ticks, which is why callers
    // subtract an earlier reading.
    std::uint64_t calls(std::size_t first, std::size_t last) const {
        std::uint64_t total = 0;
        for (std::size_t i = first; i < last && i < functions.size(); ++i) {
            total += world.call_count(functions[i]);
        }
        return total;
    }

    // Moves a tenth of the objects out of range or back home.
    void churn(int round) {
        // Round 3 moves objects 3, 13, 23 and so on. Rounds 0 to 9 take each tenth away in turn,
        // rounds 10 to 19 bring them home, and round 20 starts over.
        for (std::size_t i = round % 10; i < actors.size(); i += 10) {
            const bool away = (round / 10) % 2 == 0;
            game.move(actors[i], away ? Vec3{5000.0, 5000.0, 0.0} : homes[i]);
        }
    }

    // Members are constructed in this order: game and host take world in their constructors, so it
    // must stay first. Destruction runs in reverse, so mod goes while all three still exist.
    World world;
    Game game;
    Host host;
    std::unique_ptr<LanternwickMod> mod;
    std::vector<UObject*> actors;
    std::vector<Vec3> homes;
    std::vector<UFunction*> functions;
};

void report(benchmark::State& state, Scene& scene, int objects, std::uint64_t native_before,
            std::uint64_t calls_before, std::uint64_t outline_before, std::uint64_t queries_before,
            double wall_ns) {
    const double passes = static_cast<double>(state.iterations());
    const double native_ns = static_cast<double>(scene.world.native_nanoseconds() - native_before);
    const double per_object = wall_ns / passes / objects;
    // With 1000 objects and one pass of 500000 ns, 200000 of them in the game's functions, this
    // gives 300 ns per object where per_object gives 500.
    const double mod_per_object = (wall_ns - native_ns) / passes / objects;
    state.counters["ns_per_object"] = per_object;
    state.counters["mod_ns_per_object"] = mod_per_object;
    state.counters["game_ns_per_pass"] = native_ns / passes;
    state.counters["game_calls_per_pass"] = static_cast<double>(scene.calls(0, 99) - calls_before) / passes;
    state.counters["outline_calls_per_pass"] =
        static_cast<double>(scene.calls(2, 4) - outline_before) / passes;
    state.counters["character_queries_per_pass"] =
        static_cast<double>(scene.calls(4, 5) - queries_before) / passes;
    state.counters["floor_ns_per_object"] = floor_ns_per_object(objects);
    state.counters["floor_ratio"] = mod_per_object / floor_ns_per_object(objects);
}

void run_pass(benchmark::State& state, bool churning) {
    const int objects = static_cast<int>(state.range(0));
    const int characters = static_cast<int>(state.range(1));
    Scene scene(objects, characters);
    LanternwickMod& mod = *scene.mod;
    // These readings come after the Scene constructor, so its 240 warm-up ticks stay out of the
    // per-pass figures.
    const std::uint64_t native_before = scene.world.native_nanoseconds();
    const std::uint64_t calls_before = scene.calls(0, 99);
    const std::uint64_t outline_before = scene.calls(2, 4);
    const std::uint64_t queries_before = scene.calls(4, 5);
    double wall_ns = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mod.tick_count += 30; // the pass runs on every thirtieth tick; caches age accordingly
        if (churning) {
            scene.churn(round++);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        mod.run_highlight_pass();
        wall_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    // Characters count as objects here, so the per-object figures and the floor use the sum: 50
    // and 50 are reported as 100.
    report(state, scene, objects + characters, native_before, calls_before, outline_before, queries_before,
           wall_ns);
}

void BM_HighlightPassSteady(benchmark::State& state) {
    run_pass(state, false);
}
void BM_HighlightPassChurning(benchmark::State& state) {
    run_pass(state, true);
}

void BM_OnTick(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int characters = static_cast<int>(state.range(1));
    Scene scene(objects, characters);
    for (auto _ : state) {
        // Only the mod ticks here, not host or game, and the reported time is an average over
        // ticks with and without a pass.
        scene.mod->on_tick();
    }
    state.counters["ticks"] = static_cast<double>(state.iterations());
}

void shapes(benchmark::internal::Benchmark* b) {
    for (int objects : {50, 500, 5000}) {
        for (int characters : {50, 500}) {
            // The order matters: run_pass and BM_OnTick read range(0) as objects and range(1) as
            // characters.
            b->Args({objects, characters});
        }
    }
    b->ArgNames({"objects", "characters"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_HighlightPassSteady)->Apply(shapes);
BENCHMARK(BM_HighlightPassChurning)->Apply(shapes);
BENCHMARK(BM_OnTick)->Apply(shapes);

} // namespace
} // namespace Lanternwick

// Stands outside the namespaces because it defines main, which must be global.
BENCHMARK_MAIN();
