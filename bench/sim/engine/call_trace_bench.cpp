// Cost of the call trace while it is off: the mod's liveness test (a guarded step through the host's index
// read and object-array lookup, both of which test the trace's flag) with no sink, and with a sink that is
// paused as between the mod's turns, against the floor of the same guarded step reading the engine's object
// array straight, measured in the same run. The trace on, its lines thrown away, shows what it costs.
#include "host/guard.h"
#include "platform/platform.h"
#include "sim/engine/world.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Lanternwick {
namespace {

using namespace Sim;

enum class Trace { Off, Paused, On };

struct TraceScene {
    explicit TraceScene(Trace trace) {
        UClass* cls = world.define_class(L"/Script/Bench.Thing", nullptr);
        object = world.spawn(cls, L"Thing");
        if (trace != Trace::Off) {
            world.set_call_trace([this](const std::string& line) { kept += line.size(); },
                                 [](const void*) { return std::string("thing"); });
            world.set_call_trace_paused(trace == Trace::Paused);
        }
    }
    World world;
    ScopedWorld binding{world};
    UObject* object = nullptr;
    std::size_t kept = 0;
};

struct FloorStep {
    const World* world;
    const UObject* object;
    bool live;
};

// The liveness test without the host's views: the index read and the slot compared by hand.
bool floor_is_live(const World& world, const UObject* object) {
    FloorStep step{&world, object, false};
    std::uint32_t code = 0;
    Platform::run_guarded(
        [](void* context) {
            auto* s = static_cast<FloorStep*>(context);
            auto* world = const_cast<World*>(s->world);
            const ObjectItem* item =
                world->item(world->read<std::int32_t>(s->object, Layout::kInternalIndex));
            s->live =
                item != nullptr && item->object == s->object && (item->flags & Layout::kUnreachableFlag) == 0;
        },
        &step, code);
    return step.live;
}

void BM_LivenessTestTraceOff(benchmark::State& state) {
    TraceScene scene(Trace::Off);
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_live(scene.object));
    }
}

void BM_LivenessTestTracePaused(benchmark::State& state) {
    TraceScene scene(Trace::Paused);
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_live(scene.object));
    }
}

void BM_LivenessTestTraceOn(benchmark::State& state) {
    TraceScene scene(Trace::On);
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_live(scene.object));
    }
    state.counters["bytes_per_test"] =
        static_cast<double>(scene.kept) / static_cast<double>(state.iterations());
}

void BM_LivenessTestFloor(benchmark::State& state) {
    TraceScene scene(Trace::Off);
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor_is_live(scene.world, scene.object));
    }
}

BENCHMARK(BM_LivenessTestFloor);
BENCHMARK(BM_LivenessTestTraceOff);
BENCHMARK(BM_LivenessTestTracePaused);
BENCHMARK(BM_LivenessTestTraceOn);

} // namespace
} // namespace Lanternwick
