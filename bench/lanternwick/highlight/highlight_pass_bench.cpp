// Cost of the highlight pass and of the tick, in a steady world and in a churning one, with the time spent
// inside the engine's calls shown apart, and the floor: the irreducible work per object (one
// hash-map lookup and one hash-set insert of the same size) measured in the same run. Each runs in both
// memory modes of the engine (packed:1 lays objects out as the game's allocator does, packed:0 gives each
// its own pages).
//
//   build/bin/lanternwick-bench
//
// A pass is timed whole, over every tick it takes (ticks_per_pass). BM_HighlightPassSteadyLoose is the steady
// pass over loose items and pouches alone: the pass's own cost per object, without the container contents
// that the rules have it read in game memory for every other kind (ore veins on every pass, containers and
// bodies whenever their count is older than its freshness), whose memory lies ever further apart as the
// crowd grows.
//
// Counters: ns_per_object (whole pass), mod_ns_per_object (without the engine's calls: the game's native
// functions and the reference engine's own record keeping around each call, which the real engine does in
// its own way and which is no work of the mod's), game_ns_per_pass (the native functions),
// host_bookkeeping_ns_per_pass (the reference engine's record keeping left out), game_calls_per_pass,
// outline_calls_per_pass, character_queries_per_pass, heap_allocs_per_pass (the mod's and the game model's
// together), floor_ratio (mod_ns_per_object over the floor measured for the same object count) and
// touch_floor_ratio (over a second floor that touches what any liveness-checked visit must: each object's
// header and its slot in the object array, and one hash lookup, measured on the scene's own objects in the
// same run). BM_PassTick times every on_tick of a pass period, one by one: worst_tick_us is the slowest
// single one, frame_share_pct that tick's share of a 144 Hz frame, mod_tick_us and mod_worst_tick_us the same
// without the game's own functions. mod_typical_worst_tick_us and typical_worst_tick_cpu_us take each tick's
// place in the period by its median over the run and give the costliest place: the worst tick the design
// makes, where the plain worst also holds whatever the machine did at the time. mod_search_tick_us is the
// tick a pass starts at, whose search hands back the whole crowd: every object kept past that tick needs its
// weak handle made then, and search_floor_us is that work alone (each found object's slot in the object
// array and a handle made for it, measured on the scene's objects in the same run), search_floor_ratio the
// one over the other; mod_other_worst_tick_us is the costliest of the other ticks. On a machine shared with
// other work, wall time includes the time the thread waited for a processor: the *_cpu_* counters give the
// same figures in the thread's own processor time (the mod's share of it taken as its share of the wall
// time), with the floor measured the same way.
#include "Unreal/UObjectArray.hpp"
#include "bench/support/heap_count.h"
#include "mod/lanternwick_mod.h"
#include "sim/engine/world.h"
#include "sim/game_model/game.h"
#include "sim/reference_host/host.h"
#include "sim/reference_host/thread_time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace Lanternwick {
namespace {

using namespace Sim;

// The calling thread's processor time in nanoseconds, by the reference host's own clock for it.
double thread_cpu_ns() {
    return static_cast<double>(ThreadTime::cpu_nanoseconds());
}

struct Floor {
    double wall_ns; // per object
    double cpu_ns;  // per object
};

// Nanoseconds per object of the floor: one lookup in a hash map and one insert in a fresh hash set.
Floor floor_per_object(int objects) {
    static std::map<int, Floor> measured;
    if (auto it = measured.find(objects); it != measured.end()) {
        return it->second;
    }
    std::unordered_map<std::uintptr_t, OutlineRecord> map;
    std::vector<std::uintptr_t> keys;
    std::mt19937_64 random(7);
    for (int i = 0; i < objects; ++i) {
        keys.push_back((random() & 0x7FFFFFFF000) | 0x10000);
        map[keys.back()] = OutlineRecord{};
    }
    const int rounds = std::max(20, 200000 / objects);
    std::size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ns();
    for (int r = 0; r < rounds; ++r) {
        std::unordered_set<std::uintptr_t> set;
        for (std::uintptr_t key : keys) {
            found += map.count(key);
            set.insert(key);
        }
        benchmark::DoNotOptimize(set);
    }
    const double cpu_ns = thread_cpu_ns() - cpu_start;
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(found);
    return measured[objects] = Floor{ns / rounds / objects, cpu_ns / rounds / objects};
}

// Nanoseconds per object of one visit to each of the objects, in their order, repeated enough to be timed.
template <typename Visit>
Floor per_visit(const std::vector<UObject*>& objects, Visit&& visit) {
    const int rounds = std::max(20, 200000 / static_cast<int>(std::max<std::size_t>(objects.size(), 1)));
    std::size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ns();
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            found += visit(i, objects[i]);
        }
    }
    const double cpu_ns = thread_cpu_ns() - cpu_start;
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(found);
    const double visits = static_cast<double>(rounds) * static_cast<double>(objects.size());
    return Floor{ns / visits, cpu_ns / visits};
}

// The object's index from its header and its slot in the object array, which must still hold it, unreached.
bool live_in_slot(const UObject* object) {
    const auto* item = RC::Unreal::FUObjectArray::IndexToObject(object->GetInternalIndex());
    return item != nullptr && item->GetUObject() == object && !item->IsUnreachable();
}

// Nanoseconds per object of the floor that touches memory: the object's slot as above, and one lookup in a
// hash map keyed by address.
Floor touching_floor_per_object(const std::vector<UObject*>& objects) {
    std::unordered_map<std::uintptr_t, OutlineRecord> map;
    for (const UObject* object : objects) {
        map[reinterpret_cast<std::uintptr_t>(object)] = OutlineRecord{};
    }
    return per_visit(objects, [&](std::size_t, const UObject* object) {
        return live_in_slot(object) ? map.count(reinterpret_cast<std::uintptr_t>(object)) : 0;
    });
}

// Nanoseconds per object of what the tick a search returns must do for each object kept past it: its slot
// as above, and a weak handle made for it, since a pointer is not to be trusted once the game may have
// collected garbage.
Floor handle_floor_per_object(const std::vector<UObject*>& objects) {
    std::vector<RC::Unreal::FWeakObjectPtr> handles(objects.size());
    return per_visit(objects, [&](std::size_t i, const UObject* object) {
        if (!live_in_slot(object)) {
            return 0;
        }
        handles[i] = object;
        return 1;
    });
}

// The interactive objects of a scene: every kind in turn, or only loose items and pouches, whose decision
// reads no game memory beyond the object and its outline target (no container contents).
enum class Mix { AllKinds, Loose };

struct Scene {
    Scene(int objects, int characters, MemoryMode memory, Mix mix = Mix::AllKinds)
        : world(World::Options{5, 1, memory}), game(world, options()), host(world) {
        std::mt19937 random(1234);
        std::uniform_real_distribution<double> angle(0.0, 6.283);
        std::uniform_real_distribution<double> radius(10.0, 450.0);
        const wchar_t* kinds[] = {L"BP_Chest_C",           L"BP_WorldItem_C", L"BP_Pouch_C",
                                  L"BP_MiningSpot_Iron_C", L"BP_Bench_C",     L"BP_LootBody_Wolf_C"};
        const wchar_t* loose_kinds[] = {L"BP_WorldItem_C", L"BP_Pouch_C"};
        UObject* loot = game.spawn_item(L"ItFo_Apple_C");
        for (int i = 0; i < objects; ++i) {
            InteractiveDesc desc;
            desc.class_name = mix == Mix::AllKinds ? kinds[i % 6] : loose_kinds[i % 2];
            const double a = angle(random), r = radius(random);
            desc.location = {r * std::cos(a), r * std::sin(a), 0.0};
            desc.has_container = desc.class_name != std::wstring(L"BP_Bench_C") &&
                                 desc.class_name != std::wstring(L"BP_WorldItem_C") &&
                                 desc.class_name != std::wstring(L"BP_Pouch_C");
            if (desc.has_container) {
                desc.slots = {ContainerSlot{0, {ContainerEntry{loot, 1}}}};
            }
            actors.push_back(game.spawn_interactive(desc));
            homes.push_back(desc.location);
        }
        for (int i = 0; i < characters; ++i) {
            CharacterDesc desc;
            const double a = angle(random), r = radius(random);
            desc.location = {r * std::cos(a), r * std::sin(a), 0.0};
            desc.state = i % 2 == 0 ? LifeState::Dead : LifeState::Alive;
            desc.items = {game.spawn_item(L"ItFo_Apple_C")};
            actors.push_back(game.spawn_character(desc));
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
            functions.push_back(game.function(path));
        }
    }

    static Game::Options options() {
        Game::Options o;
        o.sensor_period = 0;
        o.record_trace = false;
        return o;
    }

    std::uint64_t calls(std::size_t first, std::size_t last) const {
        std::uint64_t total = 0;
        for (std::size_t i = first; i < last && i < functions.size(); ++i) {
            total += world.call_count(functions[i]);
        }
        return total;
    }

    // Moves a tenth of the objects out of range or back home.
    void churn(int round) {
        for (std::size_t i = round % 10; i < homes.size(); i += 10) {
            const bool away = (round / 10) % 2 == 0;
            game.move(actors[i], away ? Vec3{5000.0, 5000.0, 0.0} : homes[i]);
        }
    }

    World world;
    Game game;
    Host host;
    std::unique_ptr<LanternwickMod> mod;
    std::vector<UObject*> actors; // the interactive objects first, then the characters
    std::vector<Vec3> homes;
    std::vector<UFunction*> functions;
};

// What one run of passes measured beside the scene's own counts.
struct PassTotals {
    double wall_ns = 0;
    double cpu_ns = 0;
    std::uint64_t heap_allocations = 0;
    std::uint64_t ticks = 0;
    std::uint64_t native_before = 0;
    std::uint64_t engine_before = 0;
};

void report(benchmark::State& state, Scene& scene, int objects, std::uint64_t calls_before,
            std::uint64_t outline_before, std::uint64_t queries_before, const PassTotals& totals) {
    const double wall_ns = totals.wall_ns;
    const double cpu_ns = totals.cpu_ns;
    const double passes = static_cast<double>(state.iterations());
    const double native_ns = static_cast<double>(scene.world.native_nanoseconds() - totals.native_before);
    const double engine_ns =
        static_cast<double>(scene.world.engine_call_nanoseconds() - totals.engine_before);
    const double per_object = wall_ns / passes / objects;
    const double mod_per_object = (wall_ns - engine_ns) / passes / objects;
    state.counters["ns_per_object"] = per_object;
    state.counters["mod_ns_per_object"] = mod_per_object;
    state.counters["game_ns_per_pass"] = native_ns / passes;
    state.counters["host_bookkeeping_ns_per_pass"] = (engine_ns - native_ns) / passes;
    state.counters["ticks_per_pass"] = static_cast<double>(totals.ticks) / passes;
    state.counters["game_calls_per_pass"] = static_cast<double>(scene.calls(0, 99) - calls_before) / passes;
    state.counters["outline_calls_per_pass"] =
        static_cast<double>(scene.calls(2, 4) - outline_before) / passes;
    state.counters["character_queries_per_pass"] =
        static_cast<double>(scene.calls(4, 5) - queries_before) / passes;
    const Floor floor = floor_per_object(objects);
    state.counters["floor_ns_per_object"] = floor.wall_ns;
    state.counters["floor_ratio"] = mod_per_object / floor.wall_ns;
    const double mod_cpu_per_object = cpu_ns * (wall_ns - engine_ns) / wall_ns / passes / objects;
    state.counters["mod_cpu_ns_per_object"] = mod_cpu_per_object;
    state.counters["floor_cpu_ns_per_object"] = floor.cpu_ns;
    state.counters["cpu_floor_ratio"] = mod_cpu_per_object / floor.cpu_ns;
    const Floor touching = touching_floor_per_object(scene.actors);
    state.counters["touch_floor_ns_per_object"] = touching.wall_ns;
    state.counters["touch_floor_ratio"] = mod_per_object / touching.wall_ns;
    state.counters["heap_allocs_per_pass"] = static_cast<double>(totals.heap_allocations) / passes;
}

MemoryMode memory_of(const benchmark::State& state) {
    return state.range(2) != 0 ? MemoryMode::Packed : MemoryMode::Strict;
}

void run_pass(benchmark::State& state, bool churning, Mix mix = Mix::AllKinds) {
    const int objects = static_cast<int>(state.range(0));
    const int characters = static_cast<int>(state.range(1));
    Scene scene(objects, characters, memory_of(state), mix);
    LanternwickMod& mod = *scene.mod;
    const std::uint64_t calls_before = scene.calls(0, 99);
    const std::uint64_t outline_before = scene.calls(2, 4);
    const std::uint64_t queries_before = scene.calls(4, 5);
    PassTotals totals;
    totals.native_before = scene.world.native_nanoseconds();
    totals.engine_before = scene.world.engine_call_nanoseconds();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mod.driver.tick_count += 30; // the pass runs on every thirtieth tick; caches age accordingly
        if (churning) {
            scene.churn(round++);
        }
        state.ResumeTiming();
        const std::uint64_t allocations_before = Bench::heap_allocations();
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ns();
        mod.run_highlight_pass();
        for (++totals.ticks; mod.outlines.work.under_way(); ++totals.ticks) {
            mod.continue_highlight_pass();
        }
        totals.cpu_ns += thread_cpu_ns() - cpu_start;
        totals.wall_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        totals.heap_allocations += Bench::heap_allocations() - allocations_before;
    }
    report(state, scene, objects + characters, calls_before, outline_before, queries_before, totals);
}

void BM_HighlightPassSteady(benchmark::State& state) {
    run_pass(state, false);
}
void BM_HighlightPassChurning(benchmark::State& state) {
    run_pass(state, true);
}
void BM_HighlightPassSteadyLoose(benchmark::State& state) {
    run_pass(state, false, Mix::Loose);
}

void BM_OnTick(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int characters = static_cast<int>(state.range(1));
    Scene scene(objects, characters, memory_of(state));
    for (auto _ : state) {
        scene.mod->on_tick();
    }
    state.counters["ticks"] = static_cast<double>(state.iterations());
}

double median(std::vector<double>& times) {
    if (times.empty()) {
        return 0;
    }
    auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

// The median of each place's times, and the largest of those: the tick of the period that costs most, with
// a tick that the machine happened to hold up (a preemption, another process) left out. A place may be
// left out too.
double costliest_place(std::vector<std::vector<double>>& at, std::size_t except = kPassPeriod) {
    double costliest = 0;
    for (std::size_t place = 0; place < at.size(); ++place) {
        if (place != except) {
            costliest = std::max(costliest, median(at[place]));
        }
    }
    return costliest;
}

// The ticks of a pass period, as the game's frame feels them: each iteration plays one period, timing each
// tick on its own; the worst is the one the player would notice.
void BM_PassTick(benchmark::State& state) {
    constexpr double kFrameUs = 1e6 / 144.0;
    const int objects = static_cast<int>(state.range(0));
    const int characters = static_cast<int>(state.range(1));
    Scene scene(objects, characters, memory_of(state));
    LanternwickMod& mod = *scene.mod;
    double total_us = 0, worst_us = 0, mod_total_us = 0, mod_worst_us = 0, cpu_total_us = 0, cpu_worst_us = 0;
    double ticks = 0;
    // Each tick of the period by its place in the period, over the run: the mod's own and all in, processor
    // time.
    std::vector<std::vector<double>> mod_at(kPassPeriod), cpu_at(kPassPeriod);
    std::size_t search_place = kPassPeriod; // the place of the tick each pass starts at, with its search
    for (auto _ : state) {
        double period_us = 0;
        for (std::uint32_t i = 0; i < kPassPeriod; ++i) {
            const std::uint64_t engine_before = scene.world.engine_call_nanoseconds();
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = thread_cpu_ns();
            mod.on_tick();
            const double cpu_us = (thread_cpu_ns() - cpu_start) / 1e3;
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            const double mod_us =
                us - static_cast<double>(scene.world.engine_call_nanoseconds() - engine_before) / 1e3;
            if (mod.driver.tick_count % kPassPeriod == 0) {
                search_place = i;
            }
            period_us += us;
            mod_at[i].push_back(mod_us);
            cpu_at[i].push_back(cpu_us);
            total_us += us;
            mod_total_us += mod_us;
            worst_us = std::max(worst_us, us);
            mod_worst_us = std::max(mod_worst_us, mod_us);
            cpu_total_us += cpu_us;
            cpu_worst_us = std::max(cpu_worst_us, cpu_us);
            ++ticks;
        }
        state.SetIterationTime(period_us / 1e6);
    }
    state.counters["mod_typical_worst_tick_us"] = costliest_place(mod_at);
    state.counters["mod_other_worst_tick_us"] = costliest_place(mod_at, search_place);
    if (search_place < kPassPeriod) {
        const std::vector<UObject*> interactive(scene.actors.begin(), scene.actors.begin() + objects);
        const double search_us = median(mod_at[search_place]);
        const double floor_us = handle_floor_per_object(interactive).wall_ns * objects / 1e3;
        state.counters["mod_search_tick_us"] = search_us;
        state.counters["search_floor_us"] = floor_us;
        state.counters["search_floor_ratio"] = search_us / floor_us;
    }
    state.counters["typical_worst_tick_cpu_us"] = costliest_place(cpu_at);
    state.counters["worst_tick_us"] = worst_us;
    state.counters["frame_share_pct"] = 100.0 * worst_us / kFrameUs;
    state.counters["mod_tick_us"] = mod_total_us / ticks;
    state.counters["mod_worst_tick_us"] = mod_worst_us;
    state.counters["tick_cpu_us"] = cpu_total_us / ticks;
    state.counters["worst_tick_cpu_us"] = cpu_worst_us;
    state.counters["cpu_frame_share_pct"] = 100.0 * cpu_worst_us / kFrameUs;
    state.counters["tick_us"] = total_us / ticks;
}

// The arguments' names and the unit, and a statistic of the repetitions.
void name_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "characters", "packed"})->Unit(benchmark::kMicrosecond);
    // With --benchmark_repetitions, the fastest repetition of each figure beside the mean and the median:
    // on a shared machine the others hold whatever else ran at the time.
    b->ComputeStatistics("min", [](const std::vector<double>& runs) {
        return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
    });
}

void shapes(benchmark::internal::Benchmark* b) {
    for (int packed : {1, 0}) {
        for (int objects : {50, 500, 5000}) {
            for (int characters : {50, 500}) {
                b->Args({objects, characters, packed});
            }
        }
        // A crowded town: four times the largest shape above, to show the sliced pass keeps its costliest
        // tick where it was as the crowd grows.
        b->Args({20000, 500, packed});
    }
    name_arguments(b);
}

void loose_shapes(benchmark::internal::Benchmark* b) {
    for (int packed : {1, 0}) {
        for (int objects : {500, 5000}) {
            b->Args({objects, 50, packed});
        }
    }
    name_arguments(b);
}

BENCHMARK(BM_HighlightPassSteady)->Apply(shapes);
BENCHMARK(BM_HighlightPassChurning)->Apply(shapes);
BENCHMARK(BM_HighlightPassSteadyLoose)->Apply(loose_shapes);
BENCHMARK(BM_OnTick)->Apply(shapes);
BENCHMARK(BM_PassTick)->Apply(shapes)->UseManualTime();

} // namespace
} // namespace Lanternwick

BENCHMARK_MAIN();
