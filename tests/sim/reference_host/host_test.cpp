// The reference host: tick callbacks, log devices, keys and loading a mod library.
#include "DynamicOutput/Output.hpp"
#include "sim/game_model/game.h"
#include "sim/reference_host/host.h"
#include "sim/reference_host/thread_time.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

extern "C" short GetAsyncKeyState(int virtual_key);

namespace Lanternwick::Sim {
namespace {

namespace fs = std::filesystem;
using RC::Unreal::Hook::FCallbackOptions;
using RC::Unreal::Hook::RegisterEngineTickPostCallback;
using RC::Unreal::Hook::UnregisterCallback;

class SimHost : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(folder); }

    World world;
    Host host{world};
    fs::path folder = fs::temp_directory_path() / ("sim_host_test_" + std::to_string(getpid()));
};

TEST_F(SimHost, TickRunsCallbacksInRegistrationOrderUntilUnregistered) {
    std::string order;
    std::uint64_t second = 0;
    const auto first = RegisterEngineTickPostCallback([&](auto&, auto*, float, bool) { order += 'a'; }, {});
    second = RegisterEngineTickPostCallback(
        [&](auto&, auto*, float, bool) {
            order += 'b';
            UnregisterCallback(second); // from inside its own run
        },
        {});
    RegisterEngineTickPostCallback([&](auto&, auto*, float, bool) { order += 'c'; },
                                   FCallbackOptions{true, true, L"Test", L"Once"});
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);

    host.tick();
    host.tick();
    EXPECT_EQ(order, "abca");
    EXPECT_EQ(host.tick_callback_count(), 1u);
    EXPECT_TRUE(UnregisterCallback(first));
    EXPECT_FALSE(UnregisterCallback(first));
    EXPECT_EQ(host.registered_options()[2].HookName, L"Once");
}

TEST_F(SimHost, FailingRegistrationReturnsZeroAndNeverTicks) {
    host.set_tick_registration_fails(true);
    bool ran = false;
    EXPECT_EQ(RegisterEngineTickPostCallback([&](auto&, auto*, float, bool) { ran = true; }, {}), 0u);
    host.tick();
    EXPECT_FALSE(ran);
}

// Spins until the calling thread has used this much more processor time.
void burn_processor_time(std::uint64_t ns) {
    const std::uint64_t until = ThreadTime::cpu_nanoseconds() + ns;
    while (ThreadTime::cpu_nanoseconds() < until) {
    }
}

// The worst tick is the one whose callbacks took the most of the mod's own processor time, named by the
// host's count of its ticks: the game's functions its callbacks called are shown beside it, not counted in
// it, and nothing the game ran between ticks is either. The times are tens of milliseconds apart, since
// some thread clocks (Windows's, under wine) count in scheduler slices of about ten.
TEST_F(SimHost, WorstTickIsTheCostliestOfTheModsOwnWithTheGamesPartBeside) {
    constexpr std::uint64_t kMs = 1'000'000;
    UClass* character = world.define_class(L"/Script/G1R.GothicCharacter", nullptr);
    UFunction* slow = world.define_function(
        character, FunctionDesc{L"Slow", 8, 0, [](Call&) { burn_processor_time(20 * kMs); }});
    UObject* npc = world.spawn(character, L"Npc");
    std::byte block[8]{};

    host.tick(); // no callback yet: counted, not measured
    EXPECT_FALSE(host.worst_tick().has_value());
    std::uint64_t tick = 1;
    RegisterEngineTickPostCallback(
        [&](auto&, auto*, float, bool) {
            ++tick;
            if (tick == 3) {
                burn_processor_time(80 * kMs); // the mod's own work
            } else if (tick == 4) {
                npc->ProcessEvent(slow, block); // mostly the game's
                burn_processor_time(15 * kMs);
            } else if (tick == 5) {
                burn_processor_time(120 * kMs);
            } else if (tick == 6) {
                npc->ProcessEvent(slow, block);
                burn_processor_time(200 * kMs);
            }
        },
        {});
    for (int i = 0; i < 3; ++i) {
        host.tick();
    }
    ASSERT_TRUE(host.worst_tick().has_value());
    EXPECT_EQ(host.worst_tick()->tick, 3u);
    EXPECT_GE(host.worst_tick()->own_ns(), 80 * kMs);
    EXPECT_EQ(host.worst_tick()->game_ns, 0u);

    world.call_from_game(npc, slow, block); // between ticks: not the mod's
    host.tick();
    EXPECT_EQ(host.worst_tick()->tick, 5u);
    EXPECT_EQ(host.worst_tick()->game_ns, 0u);

    host.tick();
    EXPECT_EQ(host.worst_tick()->tick, 6u);
    EXPECT_GE(host.worst_tick()->game_ns, 10 * kMs); // a slice less, for the coarse clocks
    EXPECT_GE(host.worst_tick()->engine_ns, host.worst_tick()->game_ns);
}

TEST_F(SimHost, LogLinesReachTheFileAsUtf8) {
    fs::create_directories(folder);
    const fs::path file = folder / "UE4SS.log";
    {
        Host logging(world, Host::Options{false, file});
        RC::Output::send(L"[LWK] Lanternwick \u2014 {} {}\n", 7, L"\u00e9");
        EXPECT_EQ(logging.count_lines_containing(L"\u2014 7"), 1u);
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[LWK] Lanternwick \xE2\x80\x94 7 \xC3\xA9\n");
    EXPECT_EQ(host.count_lines_containing(L"Lanternwick"), 0u) << "the inner host had the output meanwhile";
}

TEST_F(SimHost, KeyStateHasBit15WhileDown) {
    Host::set_key_down(0x70, true);
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(0x70)) & 0x8000u, 0x8000u);
    Host::set_key_down(0x70, false);
    EXPECT_EQ(GetAsyncKeyState(0x70), 0);
}

TEST_F(SimHost, LoadModReportsWhatIsWrongWithTheLibrary) {
    const fs::path library = folder / "dlls" / "main.so";
    fs::create_directories(library.parent_path());

    EXPECT_EQ(host.load_mod(folder / "elsewhere"),
              "mod library not found: " + (folder / "elsewhere/dlls/main.so").string());

    std::ofstream(library) << "not a library";
    const auto not_loadable = host.load_mod(folder);
    ASSERT_TRUE(not_loadable.has_value());
    EXPECT_EQ(not_loadable->rfind("mod library " + library.string() + " could not be loaded: ", 0), 0u)
        << *not_loadable;

    // A real library without the entry points: the host library itself.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&GetAsyncKeyState), &info), 0);
    fs::remove(library);
    fs::create_symlink(fs::absolute(info.dli_fname), library);
    EXPECT_EQ(host.load_mod(folder), "mod library " + library.string() + " does not export start_mod");
    EXPECT_EQ(host.mod(), nullptr);
}

TEST_F(SimHost, LoadsTheBuiltModAndDrivesItsLife) {
    ASSERT_EQ(host.load_mod(LWK_MOD_DIR), std::nullopt);
    host.start_mod();
    ASSERT_NE(host.mod(), nullptr);
    EXPECT_EQ(host.mod()->ModName, L"Lanternwick");
    host.uninstall_mod();
    EXPECT_EQ(host.mod(), nullptr);
}

#if defined(LWK_UNPINNED_MODS_DIR)
// A mod library that really leaves the process (one that does not pin itself) puts the fault handlers back
// as they were before it, and the host tells the world where its code was, for the crash report of a hook
// that runs it later.
TEST(SimHostUnload, LibraryThatLeavesPutsTheFaultHandlersBack) {
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    World world;
    Game game(world, Game::Options{});
    Host host(world);
    ASSERT_EQ(host.load_mod(fs::path(LWK_UNPINNED_MODS_DIR) / "Lanternwick"), std::nullopt);
    host.start_mod();
    host.engine_init();
    for (int i = 0; i < 60; ++i) { // finds the player through the guard
        host.tick();
        game.tick();
    }
    struct sigaction during {};
    sigaction(SIGSEGV, nullptr, &during);
    ASSERT_NE(during.sa_sigaction, before.sa_sigaction) << "the mod's guard was never installed";

    host.uninstall_mod();
    EXPECT_TRUE(host.unload_mod());
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    EXPECT_TRUE(world.in_unloaded_code(reinterpret_cast<const void*>(during.sa_sigaction)));
    EXPECT_FALSE(world.in_unloaded_code(reinterpret_cast<const void*>(&GetAsyncKeyState)));
}
#endif

} // namespace
} // namespace Lanternwick::Sim
