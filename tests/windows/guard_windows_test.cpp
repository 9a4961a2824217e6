// The fault guard on the Windows exception machinery: faults raised in game code of another library are
// caught and reported with their code, the codes that must travel on reach the next handler, and the
// guard acts only for the thread and the step that armed it.
#include "host/guard.h"
#include "platform/platform.h"
#include "tests/support/mod_world.h"
#include "tests/windows/outer_handler.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace Lanternwick {
namespace {

using Testing::ModWorld;
using Testing::OuterHandler;

// One page nobody may read.
struct NoAccessPage {
    NoAccessPage() : address(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS)) {}
    ~NoAccessPage() { VirtualFree(address, 0, MEM_RELEASE); }
    std::uintptr_t at() const { return reinterpret_cast<std::uintptr_t>(address); }
    void* address;
};

void read_byte(void* address) {
    (void)*static_cast<volatile char*>(address);
}

// Only faults 1 to 8 and every 512th are logged: count up to just before the next logged one.
void fault_until_next_is_logged(std::uintptr_t unreadable) {
    while (!(swallow_count() + 1 <= 8 || (swallow_count() + 1) % 512 == 0)) {
        guarded_read_u32(unreadable, nullptr);
    }
}

TEST(GuardWindows, FaultInGameCodeIsCaughtAndLoggedWithItsCode) {
    const struct {
        Sim::FaultKind kind;
        const wchar_t* code;
    } cases[] = {
        {Sim::FaultKind::AccessViolation, L"0xC0000005"},
        {Sim::FaultKind::AccessViolationAfterPartialWrite, L"0xC0000005"},
        {Sim::FaultKind::Throw, L"0x20474343"}, // a C++ exception of this runtime leaving game code
    };
    NoAccessPage page;
    for (const auto& c : cases) {
        ModWorld w;
        UObject* player = w.game.player();
        UFunction* location = w.game.function(L"/Script/Engine.Actor:K2_GetActorLocation");
        w.game.set_fault(L"/Script/Engine.Actor:K2_GetActorLocation", c.kind);
        struct {
            double x, y, z;
            std::uint8_t reserved[16];
        } block{};
        fault_until_next_is_logged(page.at());
        const std::uint32_t before = swallow_count();

        EXPECT_FALSE(call_guarded(player, location, block)) << c.code;
        EXPECT_EQ(swallow_count(), before + 1);
        ASSERT_FALSE(w.host.log().empty());
        EXPECT_EQ(w.host.log().back(),
                  fmt::format(L"[LWK] guarded game call faulted (SEH {}) at [K2_GetActorLocation] "
                              L"obj=0x{:012X} — skipped it; swallow #{}\n",
                              c.code, reinterpret_cast<std::uintptr_t>(player), before + 1));
    }
}

TEST(GuardWindows, GuardedReadOfNoAccessPageGivesZero) {
    NoAccessPage page;
    EXPECT_EQ(guarded_read_u64(page.at(), L"readiness"), 0u);
    EXPECT_EQ(guarded_read_u32(page.at() + 8, nullptr), 0);
}

TEST(GuardWindows, CodesThatMustTravelOnReachTheNextHandler) {
    const DWORD codes[] = {EXCEPTION_BREAKPOINT, EXCEPTION_SINGLE_STEP, EXCEPTION_STACK_OVERFLOW,
                           STATUS_STACK_BUFFER_OVERRUN, 0xC0000602 /* fail-fast */};
    for (DWORD code : codes) {
        OuterHandler outer(code);
        std::uint32_t caught = 0;
        const bool ran = Platform::run_guarded(
            [](void* c) { RaiseException(*static_cast<DWORD*>(c), 0, 0, nullptr); }, &code, caught);
        EXPECT_TRUE(ran) << std::hex << code << " was caught with " << caught;
        EXPECT_EQ(outer.seen(), 1) << std::hex << code;
    }
}

TEST(GuardWindows, BreakpointInstructionTravelsOn) {
    OuterHandler outer(EXCEPTION_BREAKPOINT);
    std::uint32_t caught = 0;
    EXPECT_TRUE(Platform::run_guarded([](void*) { __asm__ volatile("int3"); }, nullptr, caught));
    EXPECT_EQ(outer.seen(), 1);
}

TEST(GuardWindows, ExceptionThatGameCodeCatchesItselfIsLeftToIt) {
    bool handled = false;
    std::uint32_t caught = 0;
    EXPECT_TRUE(Platform::run_guarded(
        [](void* h) {
            try {
                throw 7;
            } catch (int) {
                *static_cast<bool*>(h) = true;
            }
        },
        &handled, caught));
    EXPECT_TRUE(handled);
}

TEST(GuardWindows, NestedGuardsEachCatchTheirOwnFault) {
    NoAccessPage page;
    struct Context {
        void* page;
        bool inner_ran = true;
        std::uint32_t inner_code = 0;
    } context{page.address};
    std::uint32_t outer_code = 0;
    const bool outer_ran = Platform::run_guarded(
        [](void* p) {
            auto* c = static_cast<Context*>(p);
            c->inner_ran = Platform::run_guarded(read_byte, c->page, c->inner_code);
            read_byte(c->page); // the outer step faults after the inner one returned
        },
        &context, outer_code);
    EXPECT_FALSE(context.inner_ran);
    EXPECT_EQ(context.inner_code, Platform::kAccessViolation);
    EXPECT_FALSE(outer_ran);
    EXPECT_EQ(outer_code, Platform::kAccessViolation);
}

// A fault with no guard active on its thread is not the guard's: not after a guarded step has faulted and
// returned, and not on another thread while this one is inside a guarded step.
TEST(GuardWindows, FaultsOutsideAnActiveGuardTravelOn) {
    NoAccessPage page;
    std::uint32_t code = 0;
    ASSERT_FALSE(Platform::run_guarded(read_byte, page.address, code));

    OuterHandler outer(EXCEPTION_ACCESS_VIOLATION);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    EXPECT_EQ(outer.seen(), 1);

    EXPECT_TRUE(Platform::run_guarded(
        [](void*) {
            std::thread other([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); });
            other.join();
        },
        nullptr, code));
    EXPECT_EQ(outer.seen(), 2);
}

// The mod library installs its own handler with its first guarded call; once the host has unloaded the
// library, an exception must not reach code that is no longer there.
TEST(GuardWindows, HandlerLeavesWithItsLibrary) {
    const std::wstring library = (std::filesystem::path(LWK_MOD_DIR) / "dlls" / "main.dll").wstring();
    {
        ModWorld w;
        ASSERT_EQ(w.host.load_mod(LWK_MOD_DIR), std::nullopt);
        w.host.start_mod();
        w.host.engine_init(); // its guarded calls install the library's handler
        w.run_ticks(60);
        w.host.uninstall_mod();
    }
    ASSERT_EQ(GetModuleHandleW(library.c_str()), nullptr) << "the library is still loaded";

    OuterHandler outer(EXCEPTION_ACCESS_VIOLATION);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    EXPECT_EQ(outer.seen(), 1);
}

} // namespace
} // namespace Lanternwick
