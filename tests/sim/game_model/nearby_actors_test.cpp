// The nearby-actors search: only tracked classes, only within the radius (the boundary included), the
// wanted class and its subclasses, per subsystem instance, in an engine block the caller must free.
#include "tests/sim/game_model/game_fixture.h"

#include <set>

namespace Lanternwick::Testing {
namespace {

// Drives one subsystem through three calls: one registers a class for tracking, one asks whether
// it is registered, and one searches. The fixture wraps each call in a method that fills the
// parameter block by byte offset, and the tracking state lives in the subsystem between calls. The
// class or a base of it has to be tracked before the search, or the answer is an empty set.
constexpr const wchar_t* kFind = L"/Script/G1R.NearbyActorsSubsystem:FindActorsOfClassInRadius";
constexpr const wchar_t* kTrack = L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass";
constexpr const wchar_t* kIsTracking = L"/Script/G1R.NearbyActorsSubsystem:IsTrackingActorClass";

class GameNearbyActors : public ::testing::Test {
protected:
    // Fetched again for each call, because one test removes the subsystem and creates another. A
    // pointer kept in the fixture would go on naming the removed instance.
    UObject* nearby() const { return w.game.subsystem(Sim::Subsystem::NearbyActors); }

    // The class goes in at 0, the coordinates at 8, 16 and 24, and the radius as a float at 32.
    // The answer is read as a pointer at 40, a count at 48 and a capacity at 52.
    std::set<UObject*> find(UClass* cls, Sim::Vec3 at, float radius) {
        Block parms = w.block(kFind);
        parms.put(0, cls).put(8, at.x).put(16, at.y).put(24, at.z).put(32, radius);
        w.call(nearby(), kFind, parms);
        auto** data = parms.get<UObject**>(40);
        const auto count = parms.get<std::int32_t>(48);
        EXPECT_LE(count, parms.get<std::int32_t>(52));
        // Copied out before the block is freed, so the result outlives it. A set also keeps the
        // comparisons independent of the order of the answer.
        std::set<UObject*> found(data, data + count);
        // Exactly one block can be expected because each earlier find has freed its own.
        EXPECT_EQ(w.world.outstanding_engine_blocks(), 1u)
            << "the answer is an engine block, even when empty";
        w.world.engine_free(data);
        return found;
    }

    void track(UClass* cls) {
        Block parms = w.block(kTrack);
        parms.put(0, cls);
        w.call(nearby(), kTrack, parms);
    }

    bool is_tracking(UClass* cls) {
        Block parms = w.block(kIsTracking);
        parms.put(0, cls);
        w.call(nearby(), kIsTracking, parms);
        return parms.get<std::uint8_t>(8) != 0;
    }

    UObject* chest_at(Sim::Vec3 at) {
        return w.game.spawn_interactive({.class_name = L"BP_Chest_C", .location = at});
    }

    // Must stay above the two classes: members are initialised in order of declaration, and both
    // initialisers use w.
    GameWorld w;
    UClass* interactive = w.game.klass(L"/Script/G1R.InteractiveObjectActor");
    UClass* character = w.game.klass(L"/Script/G1R.GothicCharacter");
};

TEST_F(GameNearbyActors, RadiusBoundaryAndClass) {
    // A distance of exactly 500 is inside and 500.5 is outside. For {300, 400, 1} the squares add
    // up to 250001, just above 500 * 500 = 250000, so the height of 1 alone pushes it out.
    const struct {
        Sim::Vec3 at;
        bool found;
    } cases[] = {
        {{300, 0, 0}, true},    {{0, 400, 0}, true},    {{500, 0, 0}, true},    {{0, 0, -500}, true},
        {{0, 0, 500.5}, false}, {{300, 400, 1}, false}, {{-2000, 0, 0}, false},
    };
    std::vector<UObject*> chests;
    for (const auto& c : cases) {
        chests.push_back(chest_at(c.at));
    }
    UObject* pouch = w.game.spawn_interactive({.class_name = L"BP_Pouch_C", .location = {10, 0, 0}});
    UObject* npc = w.game.spawn_character({.class_name = L"BP_Npc_C", .location = {20, 0, 0}});
    track(interactive);

    const std::set<UObject*> found = find(interactive, {0, 0, 0}, 500.0f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(found.contains(chests[i]), cases[i].found) << "case " << i;
    }
    EXPECT_TRUE(found.contains(pouch));
    EXPECT_FALSE(found.contains(npc)) << "not an interactive object";

    // Only the base class was tracked, yet a search for the chest class has to work and leave out
    // the pouch, which is in range too.
    const std::set<UObject*> only_chests = find(w.game.interactive_class(L"BP_Chest_C"), {0, 0, 0}, 500.0f);
    EXPECT_FALSE(only_chests.contains(pouch));
    EXPECT_TRUE(only_chests.contains(chests[0]));

    w.game.destroy(chests[0]);
    EXPECT_FALSE(find(interactive, {0, 0, 0}, 500.0f).contains(chests[0]));
    EXPECT_TRUE(w.world.violations().empty());
}

TEST_F(GameNearbyActors, OnlyTrackedClassesPerInstance) {
    UObject* chest = chest_at({10, 0, 0});
    UObject* npc = w.game.spawn_character({.location = {10, 0, 0}});

    EXPECT_FALSE(is_tracking(interactive));
    EXPECT_TRUE(find(interactive, {0, 0, 0}, 500.0f).empty());

    track(interactive);
    EXPECT_TRUE(is_tracking(interactive));
    EXPECT_FALSE(is_tracking(character));
    EXPECT_EQ(find(interactive, {0, 0, 0}, 500.0f), std::set<UObject*>{chest});
    EXPECT_TRUE(find(character, {0, 0, 0}, 500.0f).empty());

    track(character);
    // The player is a character as well and stands within the radius, so it belongs in the answer
    // next to the spawned one.
    EXPECT_EQ(find(character, {0, 0, 0}, 500.0f), (std::set<UObject*>{npc, w.game.player()}));

    // A new instance of the subsystem starts without tracking.
    w.game.remove_subsystem(Sim::Subsystem::NearbyActors);
    w.game.create_subsystem(Sim::Subsystem::NearbyActors);
    EXPECT_FALSE(is_tracking(interactive));
    EXPECT_TRUE(find(interactive, {0, 0, 0}, 500.0f).empty());
    EXPECT_TRUE(w.world.violations().empty());
}

} // namespace
} // namespace Lanternwick::Testing
