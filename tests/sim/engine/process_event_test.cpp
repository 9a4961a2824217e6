// Game function calls: injected faults, calls on destroyed objects, post-hooks.
#include "Unreal/FFrame.hpp"
#include "sim/engine/world.h"
#include "sim/reference_host/host.h"
#include "tests/sim/engine/fault_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace Lanternwick::Sim {
namespace {

using Testing::raises_fault;

// IsDead's block: the character asked about, then the answer.
struct IsDeadBlock {
    UObject* character;
    // The function's result starts here. Its offset is passed to define_function, which tells the
    // world which part of the block is the answer.
    std::uint64_t dead;
    // Placed after the result, this field shows whether a call that failed midway copied back more
    // than the answer.
    std::uint64_t untouched;
};

// The world comes first because the host and all the objects below are made from it. The native
// function captures the fixture, so its run count can be read after a call, even one that ended in
// a fault.
class SimCalls : public ::testing::Test {
protected:
    World world;
    Host host{world};
    UClass* character = world.define_class(L"/Script/G1R.GothicCharacter", nullptr);
    int native_runs = 0;
    UFunction* is_dead =
        world.define_function(character, FunctionDesc{L"IsDead", sizeof(IsDeadBlock),
                                                      offsetof(IsDeadBlock, dead), [this](Call& call) {
                                                          ++native_runs;
                                                          IsDeadBlock block;
                                                          // The parameters arrive as raw memory, so the block
                                                          // is copied out, changed and copied back whole.
                                                          std::memcpy(&block, call.params, sizeof block);
                                                          // Both written values are non-zero, so they stand
                                                          // out from the zeroed blocks the tests pass in.
                                                          block.dead = 0x1111111111111111;
                                                          block.untouched = 0x2222222222222222;
                                                          std::memcpy(call.params, &block, sizeof block);
                                                      }});
    UObject* hero = world.spawn(character, L"Hero");
};

TEST_F(SimCalls, NativeWritesItsResultAndIsCounted) {
    IsDeadBlock block{hero, 0, 0};
    hero->ProcessEvent(is_dead, &block);
    EXPECT_EQ(block.dead, 0x1111111111111111u);
    EXPECT_EQ(world.call_count(is_dead), 1u);
    EXPECT_TRUE(world.violations().empty());
}

struct FaultCase {
    const char* name;
    FaultKind kind;
    // Tells a signal from a C++ exception: raises_fault reports the former, while the test catches
    // the latter itself.
    bool hardware_fault;
    int native_runs;
    // What the result field should hold after the call; 0 means that nothing was written to it.
    std::uint64_t dead_after;
};

class SimInjectedFault : public SimCalls, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimInjectedFault, LeavesTheBlockAsTheGameWouldHave) {
    const FaultCase& c = GetParam();
    world.set_fault(is_dead, c.kind);
    IsDeadBlock block{hero, 0, 0};
    bool threw = false;
    // The exception is caught inside the step, because one that passed through raises_fault would
    // skip the lines that put the old signal handlers back.
    const bool faulted = raises_fault([&] {
        try {
            hero->ProcessEvent(is_dead, &block);
        } catch (const std::runtime_error&) {
            threw = true;
        }
    });
    EXPECT_EQ(faulted, c.hardware_fault);
    EXPECT_EQ(threw, c.kind == FaultKind::Throw);
    // The count separates a fault raised before the native function from one raised after it: the
    // partial write needs one run, the other kinds none.
    EXPECT_EQ(native_runs, c.native_runs);
    EXPECT_EQ(block.character, hero);
    EXPECT_EQ(block.dead, c.dead_after);
    EXPECT_EQ(block.untouched, 0u) << "only the first result bytes may reach the block";

    // The world is still usable after the fault.
    world.set_fault(is_dead, FaultKind::None);
    EXPECT_FALSE(raises_fault([&] { hero->ProcessEvent(is_dead, &block); }));
    // With the fault removed, the same block receives everything the native function writes,
    // including the field that stayed 0 before.
    EXPECT_EQ(block.untouched, 0x2222222222222222u);
}

// In the partial-write row the native function runs once and its answer 0x1111111111111111 reaches
// the block, yet the call still ends in a hardware fault. The other two rows stop before the
// function runs, so their answer stays 0.
INSTANTIATE_TEST_SUITE_P(
    , SimInjectedFault,
    ::testing::Values(FaultCase{"AccessViolation", FaultKind::AccessViolation, true, 0, 0},
                      FaultCase{"AfterPartialWrite", FaultKind::AccessViolationAfterPartialWrite, true, 1,
                                0x1111111111111111},
                      FaultCase{"Throw", FaultKind::Throw, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimCalls, CallOnADestroyedObjectIsAViolationNamingTheFunctionAndFaults) {
    world.destroy(hero);
    IsDeadBlock block{hero, 0, 0};
    EXPECT_TRUE(raises_fault([&] { hero->ProcessEvent(is_dead, &block); }));
    EXPECT_EQ(native_runs, 0);
    // The violation is recorded even though the call ends in a fault, so the report is there to
    // read afterwards.
    ASSERT_EQ(world.violations().size(), 1u);
    EXPECT_NE(world.violations()[0].find("/Script/G1R.GothicCharacter:IsDead"), std::string::npos);
    EXPECT_NE(world.violations()[0].find("destroyed"), std::string::npos);
}

// In packed memory the engine's read of a destroyed object's header finds the old bytes: no fault, but the
// world's own records still report the call.
TEST(SimCallsPacked, CallOnADestroyedObjectIsAViolationWithoutAFault) {
    World world(World::Options{5, 1, MemoryMode::Packed});
    Host host{world};
    UClass* character = world.define_class(L"/Script/G1R.GothicCharacter", nullptr);
    int native_runs = 0;
    UFunction* is_dead = world.define_function(
        character, FunctionDesc{L"IsDead", sizeof(IsDeadBlock), 0, [&](Call&) { ++native_runs; }});
    UObject* hero = world.spawn(character, L"Hero");
    world.destroy(hero);
    IsDeadBlock block{hero, 0, 0};
    // Nothing faults in this mode, so the unchanged run count and the violation are the signs that
    // the call was stopped.
    EXPECT_FALSE(raises_fault([&] { hero->ProcessEvent(is_dead, &block); }));
    EXPECT_EQ(native_runs, 0);
    ASSERT_EQ(world.violations().size(), 1u);
    EXPECT_NE(world.violations()[0].find("destroyed"), std::string::npos);
}

TEST_F(SimCalls, PostHooksSeeTheFinishedBlockFromEitherSide) {
    // The hook copies what it sees into this struct, and the checks run after the call has
    // returned.
    struct Seen {
        UObject* context = nullptr;
        UFunction* node = nullptr;
        std::uint64_t dead = 0;
        void* custom = nullptr;
        int calls = 0;
    } seen;
    int custom_value = 0;
    const auto id = is_dead->RegisterPostHook(
        [&](RC::Unreal::UnrealScriptFunctionCallableContext& context, void* custom) {
            seen.context = context.Context;
            seen.node = context.TheStack.Node();
            // Locals points at the start of the parameter block, so the answer lies at the same
            // offset as in the struct. Finding it filled in shows that the hook runs after the
            // native function.
            std::memcpy(&seen.dead, context.TheStack.Locals() + offsetof(IsDeadBlock, dead),
                        sizeof seen.dead);
            seen.custom = custom;
            ++seen.calls;
        },
        &custom_value);
    EXPECT_GT(id, 0);

    IsDeadBlock block{hero, 0, 0};
    hero->ProcessEvent(is_dead, &block);
    EXPECT_EQ(seen.context, hero);
    EXPECT_EQ(seen.node, is_dead);
    EXPECT_EQ(seen.dead, 0x1111111111111111u);
    // The pointer given at registration comes back unchanged, which is how a hook can reach its
    // own data.
    EXPECT_EQ(seen.custom, &custom_value);

    IsDeadBlock game_block{hero, 0, 0};
    world.call_from_game(hero, is_dead, &game_block);
    // One call came through ProcessEvent and one from the game's side, and each must run the hook
    // exactly once.
    EXPECT_EQ(seen.calls, 2);
}

TEST_F(SimCalls, ExceptionFromAPostHookStopsAtTheHost) {
    is_dead->RegisterPostHook(
        [](auto&, void*) {
            throw std::runtime_error("Array index out of bounds: 3 from an array of size 2");
        },
        nullptr);
    IsDeadBlock block{hero, 0, 0};
    // The exception must not reach the caller. The host catches it and logs its message, which the
    // next check finds once.
    EXPECT_NO_THROW(world.call_from_game(hero, is_dead, &block));
    EXPECT_EQ(host.count_lines_containing(L"Array index out of bounds: 3 from an array of size 2"), 1u);
}

} // namespace
} // namespace Lanternwick::Sim
