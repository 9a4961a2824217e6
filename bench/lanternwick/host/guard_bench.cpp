// Cost of the fault guard: a guarded read that faults (a destroyed object's unreadable memory, through the
// mod's own guarded read, so the whole path from the fault to the neutral result is timed) against the
// same read of a live object, measured in the same run. The world holds `objects` more objects, every other
// one destroyed, so that the process has that many separate mappings: the fault path must not depend on
// how many there are (reading the process's memory map on each fault did). The floor is the system's own
// cost of a fault: delivered to a bare handler that only jumps back, measured in the same run.
#include "host/guard.h"
#include "sim/engine/world.h"
#include "sim/reference_host/host.h"

#include <benchmark/benchmark.h>

#include <chrono>
#if !defined(_WIN32)
#include <setjmp.h>
#include <signal.h>
#endif

namespace Lanternwick {
namespace {

using namespace Sim;

struct GuardScene {
    explicit GuardScene(int objects) : host(world) {
        UClass* cls = world.define_class(L"/Script/Bench.Thing", nullptr);
        for (int i = 0; i < objects; ++i) {
            UObject* object = world.spawn(cls, L"Filler");
            if (i % 2 == 0) {
                world.destroy(object);
            }
        }
        live = world.spawn(cls, L"Live");
        UObject* gone = world.spawn(cls, L"Gone");
        world.destroy(gone); // strict memory (the world's default): its pages are unreadable now
        destroyed = gone;
    }
    World world;
    Host host;
    UObject* live = nullptr;
    UObject* destroyed = nullptr;
};

#if !defined(_WIN32)
sigjmp_buf g_floor_resume;

// Microseconds per fault of an unreadable address, caught by a handler that does nothing but jump back; the
// guard's handler is put back afterwards.
double floor_us_per_fault(const void* unreadable) {
    struct sigaction bare {
    }, previous{};
    bare.sa_sigaction = [](int, siginfo_t*, void*) { siglongjmp(g_floor_resume, 1); };
    bare.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&bare.sa_mask);
    sigaction(SIGSEGV, &bare, &previous);
    constexpr int kFaults = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFaults; ++i) {
        if (sigsetjmp(g_floor_resume, 0) == 0) {
            (void)*static_cast<const volatile std::uint64_t*>(unreadable);
        }
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    sigaction(SIGSEGV, &previous, nullptr);
    return us / kFaults;
}
#endif

void read_in_a_loop(benchmark::State& state, bool faults) {
    GuardScene scene(static_cast<int>(state.range(0)));
    const auto address = reinterpret_cast<std::uintptr_t>(faults ? scene.destroyed : scene.live) + 0x10;
    std::uint64_t caught = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto value = try_guarded_read_u64(address, L"bench");
        caught += value ? 0 : 1;
        benchmark::DoNotOptimize(value);
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["faults_caught"] = static_cast<double>(caught);
#if !defined(_WIN32)
    if (faults) {
        const double floor = floor_us_per_fault(reinterpret_cast<const void*>(address));
        state.counters["floor_us"] = floor;
        state.counters["floor_ratio"] = us / static_cast<double>(state.iterations()) / floor;
    }
#endif
}

void BM_GuardedReadFaulting(benchmark::State& state) {
    read_in_a_loop(state, true);
}
void BM_GuardedReadLive(benchmark::State& state) {
    read_in_a_loop(state, false);
}

BENCHMARK(BM_GuardedReadFaulting)->ArgName("objects")->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuardedReadLive)->ArgName("objects")->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Lanternwick
