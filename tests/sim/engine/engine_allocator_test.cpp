// The engine allocator the mod frees returned arrays through.
#include "Unreal/FMemory.hpp"
#include "sim/engine/world.h"

#include <gtest/gtest.h>

namespace Lanternwick::Sim {
namespace {

using RC::Unreal::GMalloc;

// Follows blocks handed out by engine_alloc through the global GMalloc pointer, which is set while
// a ScopedWorld is in scope and null again after it. The world keeps the count of blocks still out
// and a list of wrong frees, and the tests compare both after each group of calls.
TEST(SimEngineAllocator, ReachableOnlyWhileAWorldIsBound) {
    EXPECT_EQ(GMalloc, nullptr);
    World world;
    {
        ScopedWorld bound(world);
        ASSERT_NE(GMalloc, nullptr);
        ASSERT_NE(*GMalloc, nullptr);
        void* data = world.engine_alloc(64);
        EXPECT_EQ(world.outstanding_engine_blocks(), 1u);
        (*GMalloc)->Free(data);
        EXPECT_EQ(world.outstanding_engine_blocks(), 0u);
    }
    EXPECT_EQ(GMalloc, nullptr);
    EXPECT_TRUE(world.violations().empty());
}

TEST(SimEngineAllocator, WrongFreesAreViolationsAndLeaksAreCounted) {
    World world;
    ScopedWorld bound(world);
    void* returned = world.engine_alloc(32);
    void* kept = world.engine_alloc(32);
    int not_engine_memory = 0;

    (*GMalloc)->Free(returned);
    (*GMalloc)->Free(returned);
    (*GMalloc)->Free(&not_engine_memory);
    (*GMalloc)->Free(nullptr);

    // Of the four frees, the first is valid, the repeated one and the stack address are each
    // recorded, and null is ignored, which leaves two. The block in kept is still out.
    ASSERT_EQ(world.violations().size(), 2u);
    EXPECT_NE(world.violations()[0].find("already freed"), std::string::npos);
    EXPECT_NE(world.violations()[1].find("never handed out"), std::string::npos);
    EXPECT_EQ(world.outstanding_engine_blocks(), 1u);
    world.engine_free(kept);
    EXPECT_EQ(world.outstanding_engine_blocks(), 0u);
}

} // namespace
} // namespace Lanternwick::Sim
