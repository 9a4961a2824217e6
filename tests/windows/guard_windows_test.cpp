// The fault guard on the Windows exception machinery: faults and software-raised exceptions in game code of
// another library are caught and reported with their code, the codes that must travel on reach the top of
// the thread, and the guard acts only for the thread and the step that armed it.
#include "host/guard.h"
#include "platform/platform.h"
#include "tests/support/mod_world.h"
#include "tests/support/recurse_forever.h"
#include "tests/windows/outer_handler.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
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
        w.game.set_fault(L"/Script/Engine.Actor:K2_GetActorLocation", c.kind);
        struct Block {
            double x, y, z;
            std::uint8_t reserved[16];
        } block{};
        const TypedFunction<Block> location{w.game.function(L"/Script/Engine.Actor:K2_GetActorLocation")};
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

// Exceptions raised by software are caught like faults: an application's own code, and a C++ exception
// thrown by code built with Microsoft's compiler (the game's), which no catch of this runtime would see.
TEST(GuardWindows, SoftwareRaisedExceptionsAreCaughtWithTheirCode) {
    struct Raised {
        DWORD code;
        DWORD flags;
    } cases[] = {
        {0xE0001234, 0},
        {0xE06D7363, EXCEPTION_NONCONTINUABLE}, // as Microsoft's runtime throws
        {EXCEPTION_ACCESS_VIOLATION, 0},
    };
    for (Raised& c : cases) {
        std::uint32_t caught = 0;
        const bool ran = Platform::run_guarded(
            [](void* p) {
                const auto* raised = static_cast<Raised*>(p);
                RaiseException(raised->code, raised->flags, 0, nullptr);
            },
            &c, caught);
        EXPECT_FALSE(ran) << std::hex << c.code;
        EXPECT_EQ(caught, c.code) << std::hex << c.code;
    }
}

// Clears every register the caller may keep a value in across a call, then faults. The compiler saves
// them on entry; the guard's unwind must put them back.
[[gnu::noinline]] void clobber_registers_and_fault(void* unreadable) {
    __asm__ volatile("xorl %%ebx, %%ebx\n\txorl %%esi, %%esi\n\txorl %%edi, %%edi\n\t"
                     "xorl %%r12d, %%r12d\n\txorl %%r13d, %%r13d\n\txorl %%r14d, %%r14d\n\t"
                     "xorl %%r15d, %%r15d\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7"
                     :
                     :
                     : "rbx", "rsi", "rdi", "r12", "r13", "r14", "r15", "xmm6", "xmm7");
    read_byte(unreadable);
}

TEST(GuardWindows, CallerKeepsItsRegistersAfterACaughtFault) {
    NoAccessPage page;
    volatile std::uint64_t seed = 0x0123456789ABCDEF; // unknown to the compiler, so nothing is folded
    std::uint64_t kept[7];
    for (std::uint64_t& k : kept) {
        seed = seed * 3 + 1;
        k = seed;
    }
    // Live across the calls, so the compiler keeps them in registers that the step must not change.
    std::uint64_t a = kept[0], b = kept[1], c = kept[2], d = kept[3], e = kept[4], f = kept[5], g = kept[6];
    for (int round = 0; round < 3; ++round) {
        std::uint32_t code = 0;
        EXPECT_FALSE(Platform::run_guarded(clobber_registers_and_fault, page.address, code));
        a += round, b += round, c += round, d += round, e += round, f += round, g += round;
    }
    const std::uint64_t after[] = {a - 3, b - 3, c - 3, d - 3, e - 3, f - 3, g - 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(after[i], kept[i]) << i;
    }
}

void raise_code(void* code) {
    RaiseException(*static_cast<DWORD*>(code), 0, 0, nullptr);
}

// Exit code of a child process that got past the guard.
constexpr int kGotPastTheGuard = 3;

void guard_and_exit(void (*step)(void*), void* context) {
    std::uint32_t code = 0;
    Platform::run_guarded(step, context, code);
    std::exit(kGotPastTheGuard);
}

// A code the guard passes on reaches the top of the thread, where the system ends the process with it as
// the exit code. No handler in this process may take it first, so each case runs in a child process.
using GuardWindowsDeathTest = ::testing::Test;

TEST_F(GuardWindowsDeathTest, CodesThatMustTravelOnEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(guard_and_exit([](void*) { __asm__ volatile("int3"); }, nullptr),
                ::testing::ExitedWithCode(static_cast<int>(EXCEPTION_BREAKPOINT)), "");
    DWORD raised[] = {EXCEPTION_BREAKPOINT, EXCEPTION_SINGLE_STEP, EXCEPTION_STACK_OVERFLOW,
                      STATUS_STACK_BUFFER_OVERRUN, 0xC0000602 /* fail-fast */};
    for (DWORD& code : raised) {
        EXPECT_EXIT(guard_and_exit(raise_code, &code), ::testing::ExitedWithCode(static_cast<int>(code)), "")
            << std::hex << code;
    }
    // A real overflow. Wine ends the process with its own code, and does so even when a handler takes the
    // exception, as it has no stack left to unwind on; Windows ends it with the overflow's code.
    long depth = 0;
    EXPECT_EXIT(
        guard_and_exit(Testing::recurse_forever, &depth),
        [](int status) { return status != kGotPastTheGuard; }, "");
}

// A fault with no guard active on its thread is not the guard's: not after a guarded step has faulted and
// returned, and not on another thread while this one is inside a guarded step.
TEST_F(GuardWindowsDeathTest, FaultsOutsideAnActiveGuardEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int access_violation = static_cast<int>(EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EXIT(
        {
            NoAccessPage page;
            std::uint32_t code = 0;
            if (!Platform::run_guarded(read_byte, page.address, code)) {
                read_byte(page.address);
            }
            std::exit(kGotPastTheGuard);
        },
        ::testing::ExitedWithCode(access_violation), "");
    EXPECT_EXIT(guard_and_exit(
                    [](void*) {
                        std::thread other([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); });
                        other.join();
                    },
                    nullptr),
                ::testing::ExitedWithCode(access_violation), "");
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

// Once the host has unloaded the mod library, nothing of it is left in an exception's way, and the guard
// of code still loaded goes on working.
TEST(GuardWindows, NothingOfTheGuardOutlivesItsLibrary) {
    const std::wstring library = (std::filesystem::path(LWK_MOD_DIR) / "dlls" / "main.dll").wstring();
    {
        ModWorld w;
        ASSERT_EQ(w.host.load_mod(LWK_MOD_DIR), std::nullopt);
        w.host.start_mod();
        w.host.engine_init(); // makes guarded calls
        // No tick: the first pass step installs the sensor hook, which pins the library for good.
        w.host.uninstall_mod();
    }
    ASSERT_EQ(GetModuleHandleW(library.c_str()), nullptr) << "the library is still loaded";
    {
        OuterHandler outer(EXCEPTION_ACCESS_VIOLATION);
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
        EXPECT_EQ(outer.seen(), 1);
    }

    NoAccessPage page;
    std::uint32_t code = 0;
    EXPECT_FALSE(Platform::run_guarded(read_byte, page.address, code));
    EXPECT_EQ(code, Platform::kAccessViolation);
}

} // namespace
} // namespace Lanternwick
