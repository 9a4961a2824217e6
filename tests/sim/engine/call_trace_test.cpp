// The engine's call trace: the liveness test names the object it asks about and what its slot holds, says
// so when the object's memory faults, and nothing is formatted while the trace is off or paused.
#include "host/guard.h"
#include "sim/engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lanternwick::Sim {
namespace {

// Captures the text the engine's call trace produces when is_live is asked about an object, and
// compares it with the state that object was put in. The fixture gives the world two callbacks:
// one stores each finished line, the other supplies a label and counts how often it is asked. It
// answers for the crate alone, so the lid, spawned inside the crate, shows how an unlabelled part
// is described. The tests change an object's state first, call is_live, then read the stored
// lines.
class SimCallTrace : public ::testing::Test {
protected:
    SimCallTrace() {
        world.set_call_trace([this](const std::string& line) { lines.push_back(line); },
                             [this](const void* object) {
                                 ++labels_asked;
                                 return object == crate ? std::string("crate") : std::string();
                             });
    }

    // Members are built in this order, so the world exists before it is bound and before anything
    // is spawned in it. Teardown runs in reverse and drops the binding before the world.
    World world{World::Options{5, 1, MemoryMode::Strict}};
    ScopedWorld binding{world};
    UClass* chest = world.define_class(L"/Script/G1R.BP_Chest_C", nullptr);
    UObject* crate = world.spawn(chest, L"BP_Chest_C_0");
    UObject* lid = world.spawn(chest, L"Lid", crate);
    std::vector<std::string> lines;
    int labels_asked = 0;

    std::string address(const void* object) const {
        char text[32];
        std::snprintf(text, sizeof text, "0x%012llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
        return text;
    }
};

TEST_F(SimCallTrace, LivenessNamesTheObjectAndWhatItsSlotHolds) {
    EXPECT_TRUE(is_live(crate));
    world.set_unreachable(crate, true);
    EXPECT_FALSE(is_live(crate));
    ASSERT_EQ(lines.size(), 2u);
    const std::string crate_at = "crate " + address(crate);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // that leaves the index after it open.
    EXPECT_EQ(lines[0].rfind("liveness of " + crate_at + ": IndexToObject ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" -> " + crate_at + ", serial "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(", unreachable"), std::string::npos) << lines[1];
}

TEST_F(SimCallTrace, PartsAreNamedAfterTheirOwnerAndDestroyedMemoryFaults) {
    world.destroy(lid);
    EXPECT_FALSE(is_live(lid));
    ASSERT_EQ(lines.size(), 1u);
    // The whole line is compared here: the lid has no label of its own, so it appears as its
    // owner's label and its own name.
    EXPECT_EQ(lines[0], "liveness of crate's Lid (destroyed) " + address(lid) +
                            ": reads InternalIndex -> fault: the object's memory is unreadable");
}

TEST_F(SimCallTrace, NothingIsFormattedWhilePausedOrOff) {
    world.set_call_trace_paused(true);
    EXPECT_TRUE(is_live(crate));
    world.set_call_trace_paused(false);
    world.set_call_trace({}, {});
    EXPECT_TRUE(is_live(crate));
    EXPECT_TRUE(lines.empty());
    // A zero count shows that the label callback was not even asked, which an empty list of lines
    // alone would not prove.
    EXPECT_EQ(labels_asked, 0);
}

} // namespace
} // namespace Lanternwick::Sim
