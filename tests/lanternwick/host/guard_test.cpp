// The fault guard and the guarded primitives: faults become neutral results, counted and reported with
// the throttle; faults the guard must not swallow travel on.
#include "host/fault_log.h"
#include "host/guard.h"
#include "host/object_list.h"
#include "platform/platform.h"
#include "tests/support/mod_world.h"
#include "tests/support/recurse_forever.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sys/mman.h>

#include <stdexcept>
#include <vector>

namespace Lanternwick {
namespace {

using Testing::ModWorld;

// One page nobody may read.
struct UnreadablePage {
    UnreadablePage() : address(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~UnreadablePage() { munmap(address, 4096); }
    std::uintptr_t at() const { return reinterpret_cast<std::uintptr_t>(address); }
    void* address;
};

TEST(Guard, PlausibleAddresses) {
    const struct {
        std::uintptr_t value;
        bool plausible;
    } cases[] = {
        {0, false},
        {0xFFFF, false},
        {0x10000, true},
        {0x10004, false},
        {0x800000000000, false},
        {0x7FFFFFFFFFF8, true},
        {0x7FFFFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_plausible_object(c.value), c.plausible) << std::hex << c.value;
    }
}

TEST(Guard, AccessViolationIsCaughtWithItsCode) {
    UnreadablePage page;
    std::uint32_t code = 0;
    const bool ran =
        Platform::run_guarded([](void* p) { (void)*static_cast<volatile int*>(p); }, page.address, code);
    EXPECT_FALSE(ran);
    EXPECT_EQ(code, Platform::kAccessViolation);
}

TEST(Guard, NestedGuardsEachCatchTheirOwnFault) {
    UnreadablePage page;
    struct Context {
        void* page;
        bool inner_ran = true;
        std::uint32_t inner_code = 0;
    } context{page.address};
    std::uint32_t outer_code = 0;
    const bool outer_ran = Platform::run_guarded(
        [](void* p) {
            auto* c = static_cast<Context*>(p);
            c->inner_ran = Platform::run_guarded([](void* q) { (void)*static_cast<volatile int*>(q); },
                                                 c->page, c->inner_code);
            (void)*static_cast<volatile int*>(c->page); // and the outer one faults after it
        },
        &context, outer_code);
    EXPECT_FALSE(context.inner_ran);
    EXPECT_EQ(context.inner_code, Platform::kAccessViolation);
    EXPECT_FALSE(outer_ran);
    EXPECT_EQ(outer_code, Platform::kAccessViolation);
}

TEST(Guard, ExceptionLeavingGameCodeIsCaught) {
    std::uint32_t code = 0;
    EXPECT_FALSE(Platform::run_guarded([](void*) { throw std::runtime_error("game"); }, nullptr, code));
    EXPECT_NE(code, 0u);
}

using GuardDeathTest = ::testing::Test;

TEST_F(GuardDeathTest, BreakpointAndStackOverflowTravelOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::uint32_t code = 0;
            Platform::run_guarded([](void*) { __asm__ volatile("int3"); }, nullptr, code);
        },
        "");
    EXPECT_DEATH(
        {
            long depth = 0;
            std::uint32_t code = 0;
            Platform::run_guarded(Testing::recurse_forever, &depth, code);
        },
        "");
}

// A broken contract of the mod's own code stops a test build at once, with the mistake in its message.
TEST_F(GuardDeathTest, BrokenContractsNameTheMistake) {
    ModWorld w;
    UObject* player = w.game.player();
    using Block = std::array<std::uint8_t, 64>;
    Block block{};
    EXPECT_DEATH(call_guarded(player, TypedFunction<Block>{}, block), "may be missing from the build");
    EXPECT_DEATH(
        call_guarded(nullptr,
                     TypedFunction<Block>{w.game.function(L"/Script/Engine.Actor:K2_GetActorLocation")},
                     block),
        "called on an object");
    EXPECT_DEATH((void)ObjectList()[0], "list element index outside");
}

// Faults are logged only while the count is at most 8 or a multiple of 512: count up to just
// before the next logged one, so that the next fault shows.
void fault_until_next_is_logged(std::uintptr_t unreadable) {
    while (!(swallow_count() + 1 <= 8 || (swallow_count() + 1) % 512 == 0)) {
        guarded_read_u32(unreadable, nullptr);
    }
}

TEST(Guard, GuardedReadsReportTheirLabel) {
    ModWorld w;
    UnreadablePage page;
    fault_until_next_is_logged(page.at());
    EXPECT_EQ(guarded_read_u64(page.at(), L"readiness"), 0u);
    fault_until_next_is_logged(page.at());
    EXPECT_EQ(guarded_read_u32(page.at(), nullptr), 0);
    const auto& log = w.host.log();
    const std::wstring address = fmt::format(L"obj=0x{:012X}", page.at());
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 2].find(L"at [readiness] " + address), std::wstring::npos)
        << log[log.size() - 2];
    EXPECT_NE(log.back().find(L"at [rawread] " + address), std::wstring::npos) << log.back();
}

TEST(Guard, FaultingCallKeepsWhatWasWrittenAndIsReportedWithThrottle) {
    ModWorld w;
    UObject* player = w.game.player();
    UFunction* function = w.game.function(L"/Script/Engine.Actor:K2_GetActorLocation");
    w.game.move(player, {1.5, 2.5, 3.5});
    w.game.set_fault(L"/Script/Engine.Actor:K2_GetActorLocation",
                     Sim::FaultKind::AccessViolationAfterPartialWrite);

    struct Block {
        double x, y, z;
        std::uint8_t reserved[16];
    };
    const TypedFunction<Block> location{function};
    UnreadablePage page;
    fault_until_next_is_logged(page.at());
    Block block{};
    const std::uint32_t before = swallow_count();
    EXPECT_FALSE(call_guarded(player, location, block));
    EXPECT_EQ(block.x, 1.5);
    EXPECT_EQ(block.y, 0.0);
    EXPECT_EQ(block.z, 0.0);
    EXPECT_EQ(swallow_count(), before + 1);
    EXPECT_EQ(w.host.log().back(),
              fmt::format(
                  L"[LWK] guarded game call faulted (SEH 0xC0000005) at [K2_GetActorLocation] obj=0x{:012X} "
                  L"— skipped it; swallow #{}\n",
                  reinterpret_cast<std::uintptr_t>(player), before + 1));

    // Faults 1 to 8 and every 512th are logged; the rest are only counted.
    const std::size_t lines_before = w.lines_containing(L"guarded game call faulted");
    std::size_t expected = 0;
    for (std::uint32_t i = 0; i < 1100; ++i) {
        const std::uint32_t number = swallow_count() + 1;
        expected += (number <= 8 || number % 512 == 0) ? 1 : 0;
        Block b{};
        call_guarded(player, location, b);
    }
    EXPECT_EQ(w.lines_containing(L"guarded game call faulted") - lines_before, expected);
    EXPECT_GE(expected, 2u);
}

TEST(Guard, DestroyedObjectIsNotLive) {
    ModWorld w;
    UObject* actor = w.game.spawn_interactive({});
    EXPECT_TRUE(is_usable(actor));
    w.game.destroy(actor);
    EXPECT_FALSE(is_usable(actor));
}

// In the game freed memory stays mapped: a stale object still holds its old index, whose slot now belongs
// to another object. Its header copied elsewhere stands in for it.
TEST(Guard, ObjectWhoseSlotHoldsAnotherObjectIsNotLive) {
    ModWorld w;
    UObject* actor = w.game.spawn_interactive({});
    alignas(16) std::array<std::byte, 0x50> stale{};
    std::memcpy(stale.data(), actor, stale.size());
    EXPECT_TRUE(is_live(actor));
    EXPECT_FALSE(is_live(reinterpret_cast<const UObject*>(stale.data())));
}

// Handles for a whole list in one guarded step: an object whose memory faults (an unreadable page, an object
// destroyed in strict memory) is dropped and its fault counted and reported in the list's order, and the
// objects after it still get theirs. Headers are read ahead of the visits, so the faulting objects stand both
// within the first look-ahead and behind a crowd.
TEST(Guard, LiveHandlesGoOnPastAFault) {
    for (const std::size_t crowd_before : {0, 30}) {
        SCOPED_TRACE(crowd_before);
        ModWorld w;
        FaultLog faults; // a fresh log: its first reports are not throttled
        const GuardScope scope(faults);
        UnreadablePage page;
        UObject* destroyed = w.game.spawn_interactive({});
        w.game.destroy(destroyed);
        std::vector<const void*> seen;
        for (std::size_t i = 0; i < crowd_before; ++i) {
            seen.push_back(w.game.spawn_interactive({}));
        }
        UObject* first = w.game.spawn_interactive({});
        UObject* last = w.game.spawn_interactive({});
        const std::size_t faulting = seen.size() + 1;
        seen.insert(seen.end(), {first, reinterpret_cast<const void*>(page.at()), nullptr,
                                 reinterpret_cast<const void*>(0x10004), destroyed, last});
        std::vector<HeldObject> held(seen.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            held[i].seen = seen[i];
        }
        const std::size_t lines_before = w.host.log().size();
        const std::uint32_t faults_before = swallow_count();
        take_live_handles(held);
        EXPECT_EQ(swallow_count() - faults_before, 2u)
            << "the unreadable page and the destroyed object fault";
        std::vector<std::wstring> reports;
        for (std::size_t i = lines_before; i < w.host.log().size(); ++i) {
            reports.push_back(w.host.log()[i]);
        }
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_NE(reports[0].find(fmt::format(L"obj=0x{:012X}", page.at())), std::wstring::npos)
            << reports[0];
        EXPECT_NE(reports[1].find(fmt::format(L"obj=0x{:012X}", address_of(destroyed))), std::wstring::npos)
            << reports[1];
        for (std::size_t i = 0; i < held.size(); ++i) {
            const bool dropped = i >= faulting && i < faulting + 4;
            EXPECT_EQ(held[i].seen, dropped ? nullptr : seen[i]) << i;
            if (!dropped) {
                EXPECT_EQ(held[i].handle.Get(), seen[i]) << i;
            }
        }
    }
}

} // namespace
} // namespace Lanternwick
