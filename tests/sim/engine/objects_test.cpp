// Engine objects as the mod meets them: memory that faults once destroyed (strict) or keeps its old bytes
// until reused (packed), weak handles, object search.
#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObjectGlobals.hpp"
#include "sim/engine/world.h"
#include "tests/sim/engine/fault_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace Lanternwick::Sim {
namespace {

using RC::Unreal::FUObjectArray;
using RC::Unreal::FWeakObjectPtr;
using Testing::raises_fault;

// Exercises the life of engine objects: creation, destruction, reuse of their memory, and the ways
// to find them again by index, weak handle, class or path. Most tests build on one bound world
// with a small class tree, in which character derives from actor and item stands apart. The
// packed-memory test makes its own world, because the memory mode is chosen at construction. Tests
// usually destroy or mark an object first and then compare what raw memory, the object array and
// the world's own records say about it.
class SimObjects : public ::testing::Test {
protected:
    World world;
    ScopedWorld bound{world};
    UClass* actor = world.define_class(L"/Script/Engine.Actor", nullptr);
    UClass* character = world.define_class(L"/Script/G1R.GothicCharacter", actor);
    UClass* item = world.define_class(L"/Script/G1R.ItemDefinition", nullptr);
};

TEST_F(SimObjects, DestroyedObjectFaultsOnReadUntilANewObjectIsBuiltThere) {
    UObject* hero = world.spawn(character, L"Hero");
    const std::int32_t old_index = hero->GetInternalIndex();
    world.destroy(hero);

    EXPECT_TRUE(raises_fault([&] { (void)hero->GetInternalIndex(); }));
    EXPECT_TRUE(world.was_destroyed(hero));
    EXPECT_FALSE(world.is_alive(hero));
    EXPECT_EQ(world.object_name(hero), L"Hero");
    // The slot itself outlives the object: the lookup still returns an entry, and it is the object
    // pointer inside it that becomes null.
    EXPECT_EQ(FUObjectArray::IndexToObject(old_index)->GetUObject(), nullptr);

    // The new object takes the same address but has another class and name, so the checks below
    // would notice anything left over from the hero.
    UObject* sword = world.spawn_at(hero, item, L"Sword");
    ASSERT_EQ(sword, hero);
    EXPECT_FALSE(raises_fault([&] { (void)sword->GetInternalIndex(); }));
    EXPECT_EQ(sword->GetName(), L"Sword");
    EXPECT_EQ(sword->GetClassPrivate(), item);
    EXPECT_EQ(FUObjectArray::IndexToObject(sword->GetInternalIndex())->GetUObject(), sword);
}

TEST_F(SimObjects, ReusingALiveAddressOrDestroyingTwiceIsAViolation) {
    UObject* hero = world.spawn(character, L"Hero");
    // The hero is still alive, so the request is refused with null and recorded. The second
    // destroy below adds the other violation.
    EXPECT_EQ(world.spawn_at(hero, item, L"Sword"), nullptr);
    world.destroy(hero);
    world.destroy(hero);
    EXPECT_EQ(world.violations().size(), 2u);
}

// Packed memory, as the game's allocator keeps it: objects side by side, a destroyed object's bytes readable
// until the next object of its size takes the block (the one freed last first), and the world's records
// still telling what is alive.
TEST(SimPackedMemory, FreedBlockKeepsItsBytesUntilTheNextObjectOfItsSizeTakesIt) {
    World world(World::Options{5, 1, MemoryMode::Packed});
    ScopedWorld bound{world};
    UClass* thing = world.define_class(L"/Script/G1R.Thing", nullptr);
    UObject* first = world.spawn(thing, L"First");
    UObject* second = world.spawn(thing, L"Second");
    // Two objects spawned one after the other lie exactly one default object size apart, which
    // shows that no gap is left between blocks.
    EXPECT_EQ(reinterpret_cast<std::byte*>(second) - reinterpret_cast<std::byte*>(first),
              static_cast<std::ptrdiff_t>(kDefaultObjectSize));
    // This value marks the block, so that later reads can tell old bytes from a block that was
    // cleared for a new object.
    world.write<std::uint64_t>(second, 0x100, 0xABCD);
    const std::int32_t second_index = second->GetInternalIndex();
    world.destroy(first);
    world.destroy(second);

    EXPECT_FALSE(raises_fault([&] { (void)second->GetInternalIndex(); }));
    EXPECT_EQ(world.read<std::uint64_t>(second, 0x100), 0xABCDu);
    EXPECT_EQ(FUObjectArray::IndexToObject(second_index)->GetUObject(), nullptr);
    EXPECT_TRUE(world.was_destroyed(second));
    EXPECT_FALSE(world.check_object(second, "test"));
    // The one violation comes from check_object. Reading the freed block directly, or through the
    // world's read, recorded nothing.
    EXPECT_EQ(world.violations().size(), 1u);

    // At 256 bytes this object is not of the freed blocks' size, so it must leave both of them
    // free for the spawns that follow.
    UObject* small = world.spawn(thing, L"Small", nullptr, 256);
    EXPECT_NE(small, first);
    EXPECT_NE(small, second);
    UObject* third = world.spawn(thing, L"Third");
    // The block of second was freed after that of first, so it is the one handed out next.
    ASSERT_EQ(third, second);
    // The marker 0xABCD is gone, so a new object starts from cleared memory and does not inherit
    // its predecessor's bytes.
    EXPECT_EQ(world.read<std::uint64_t>(third, 0x100), 0u);
    EXPECT_EQ(third->GetName(), L"Third");
    EXPECT_FALSE(world.was_destroyed(second));

    // A block the allocator handed out again cannot be asked for; one still free can, and only once.
    EXPECT_EQ(world.spawn_at(second, thing, L"Late"), nullptr);
    // The refused request for the block now held by third is the second violation, after the one
    // from check_object.
    EXPECT_EQ(world.violations().size(), 2u);
    EXPECT_EQ(world.spawn_at(first, thing, L"Fourth"), first);
    // Fourth has taken the block of first off the free list, so an ordinary spawn must not hand it
    // out a second time.
    EXPECT_NE(world.spawn(thing, L"Fifth"), first);
}

TEST_F(SimObjects, IndexToObjectIsNullOutsideTheArray) {
    EXPECT_EQ(FUObjectArray::IndexToObject(-1), nullptr);
    // Valid indices run from 0 to the count less one, so the count itself is the first index past
    // the end.
    EXPECT_EQ(FUObjectArray::IndexToObject(world.object_count()), nullptr);
    EXPECT_NE(FUObjectArray::IndexToObject(world.object_count() - 1), nullptr);
}

enum class Fate { Kept, Destroyed, DestroyedAndAddressReused, Unreachable, UnreachableThenCleared };

// One row of the table: what happens to the object after the handle is made, and whether the
// handle should still lead to it.
struct WeakCase {
    const char* name;
    Fate fate;
    bool resolves;
};

// SimObjects is already a googletest fixture, so the parameter comes in through the interface
// class. TestWithParam would bring in a second Test base.
class SimWeakHandle : public SimObjects, public ::testing::WithParamInterface<WeakCase> {};

TEST_P(SimWeakHandle, ResolvesOnlyWhileTheSameObjectLives) {
    UObject* hero = world.spawn(character, L"Hero");
    FWeakObjectPtr handle = hero;
    switch (GetParam().fate) {
    case Fate::Kept:
        break;
    case Fate::Destroyed:
        world.destroy(hero);
        break;
    case Fate::DestroyedAndAddressReused:
        world.destroy(hero);
        // The replacement has the same address, class and name, so comparing any of these could
        // not reveal that the handle's object is gone.
        ASSERT_EQ(world.spawn_at(hero, character, L"Hero"), hero);
        break;
    case Fate::Unreachable:
        world.set_unreachable(hero, true);
        break;
    case Fate::UnreachableThenCleared:
        world.set_unreachable(hero, true);
        // Being unreachable can be undone: once the mark is cleared, the same handle must give the
        // object again.
        world.set_unreachable(hero, false);
        break;
    }
    EXPECT_EQ(handle.Get(), GetParam().resolves ? hero : nullptr);
}

// The last argument names each test after its row. Googletest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , SimWeakHandle,
    ::testing::Values(WeakCase{"Kept", Fate::Kept, true}, WeakCase{"Destroyed", Fate::Destroyed, false},
                      WeakCase{"AddressReused", Fate::DestroyedAndAddressReused, false},
                      WeakCase{"Unreachable", Fate::Unreachable, false},
                      WeakCase{"UnreachableCleared", Fate::UnreachableThenCleared, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimObjects, WeakHandleFromNullOrWithoutAWorldReadsNull) {
    UObject* hero = world.spawn(character, L"Hero");
    FWeakObjectPtr handle = hero;
    handle = static_cast<UObject*>(nullptr);
    EXPECT_EQ(handle.Get(), nullptr);
    // Assigning null must wipe the index and serial number taken from the hero, leaving the handle
    // equal to one that was never set.
    EXPECT_EQ(handle.ObjectIndex, FWeakObjectPtr().ObjectIndex);
    EXPECT_EQ(handle.ObjectSerialNumber, 0);

    handle = hero;
    World other;
    {
        // The inner binding makes the other world current until the block ends. The handle
        // resolves again afterwards, so the outer binding has been restored.
        ScopedWorld elsewhere(other);
        EXPECT_EQ(handle.Get(), nullptr) << "an index of one world means nothing in another";
    }
    EXPECT_EQ(handle.Get(), hero);
}

TEST_F(SimObjects, FindAllOfListsLiveInstancesOfTheClassAndItsSubclassesInArrayOrder) {
    // The class's default object is an instance too, but it must not show up in the lists below.
    world.define_default_object(character);
    UObject* crate = world.spawn(actor, L"Crate");
    UObject* hero = world.spawn(character, L"Hero");
    UObject* dying = world.spawn(character, L"Dying");
    UObject* gone = world.spawn(character, L"Gone");
    world.spawn(item, L"Sword");
    world.set_unreachable(dying, true);
    world.destroy(gone);

    std::vector<UObject*> found;
    RC::Unreal::UObjectGlobals::FindAllOf(L"Actor", found);
    // Hero is listed because its class derives from Actor, and it follows the crate because it was
    // spawned later. The unreachable, the destroyed and the default object are left out, as is the
    // sword, whose class is unrelated.
    EXPECT_EQ(found, (std::vector<UObject*>{crate, hero}));

    found.clear();
    RC::Unreal::UObjectGlobals::FindAllOf(L"GothicCharacter", found);
    EXPECT_EQ(found, std::vector<UObject*>{hero});

    found.clear();
    RC::Unreal::UObjectGlobals::FindAllOf(L"NoSuchClass", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(SimObjects, FindObjectMapsFullPathsOfReflectedObjects) {
    UFunction* is_dead = world.define_function(character, FunctionDesc{L"IsDead", 1, 0, nullptr});
    UObject* cdo = world.define_default_object(character);
    // The class's outer is the package, so objects spawned with it as their outer get paths that
    // start with /Script/G1R.
    UObject* package = character->GetOuterPrivate();
    UObject* collection = world.spawn(item, L"MPC_StencilColor", package);
    UObject* hero = world.spawn(character, L"Hero");
    UObject* gone = world.spawn(item, L"Gone", package);
    world.destroy(gone);

    // A dot joins a package to its object and a colon joins a class to its function. The null rows
    // cover a destroyed object, one spawned without the package as its outer, wrong letter case, a
    // function that was not defined and a short name without its package.
    const struct {
        const wchar_t* path;
        UObject* expected;
    } cases[] = {
        {L"/Script/G1R.GothicCharacter", character},
        {L"/Script/Engine.Actor", actor},
        {L"/Script/G1R.GothicCharacter:IsDead", is_dead},
        {L"/Script/G1R.Default__GothicCharacter", cdo},
        {L"/Script/G1R.MPC_StencilColor", collection},
        {L"/Script/G1R", package},
        {L"/Script/G1R.Gone", nullptr},
        {L"/Script/G1R.Hero", nullptr},
        {L"/Script/G1R.gothiccharacter", nullptr},
        {L"/Script/G1R.GothicCharacter:IsDefeated", nullptr},
        {L"GothicCharacter", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RC::Unreal::UObjectGlobals::FindObject(nullptr, nullptr, c.path), c.expected)
            << std::string(c.path, c.path + std::wcslen(c.path));
    }
    EXPECT_EQ(world.object_path(hero), L"Hero");
    EXPECT_EQ(package->GetName(), L"/Script/G1R");
}

TEST_F(SimObjects, ClassesWalkTheirSuperChain) {
    UObject* hero = world.spawn(character, L"Hero");
    EXPECT_TRUE(hero->IsA(actor));
    EXPECT_TRUE(hero->IsA(character));
    EXPECT_FALSE(hero->IsA(item));
    EXPECT_EQ(character->GetSuperStruct(), actor);
    EXPECT_EQ(actor->GetSuperStruct(), nullptr);
    EXPECT_EQ(world.find_class(L"GothicCharacter"), character);
}

TEST(SimNames, FindNeverAddsAndToStringGivesTheText) {
    using RC::Unreal::FName;
    const FName unknown(L"SimNames_NeverDefined", RC::Unreal::FNAME_Find);
    EXPECT_TRUE(unknown.IsNone());
    // The lookup is repeated because a first one that added the name would make this one succeed.
    EXPECT_TRUE(FName(L"SimNames_NeverDefined", RC::Unreal::FNAME_Find).IsNone());

    const FName added = World::name(L"Outline Action");
    EXPECT_EQ(FName(L"Outline Action", RC::Unreal::FNAME_Find), added);
    EXPECT_EQ(added.ToString(), L"Outline Action");
    // Names that differ only in letter case are distinct here, so the lower-case text does not
    // find the name added above.
    EXPECT_NE(FName(L"outline action", RC::Unreal::FNAME_Find), added);
    EXPECT_EQ(FName().ToString(), L"None");
}

} // namespace
} // namespace Lanternwick::Sim
