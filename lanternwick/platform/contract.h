// Checks of the mod's own contracts: a condition a caller inside the mod must keep (an index within its
// list, a function looked up before it is called), never a fault of the game. In test builds and builds for
// the reference host a broken one stops the process with the file, the line and the condition, whose text
// names the mistake:
//
//   LWK_ASSERT(index < size() && "element index past the end of the list");
//
// The player's build (the library built for the real host, which defines LWK_PLAYER_BUILD) compiles them
// out: there the mod's answer to the unexpected is the guard and its neutral results.
#pragma once

#if defined(LWK_PLAYER_BUILD)

#define LWK_ASSERT(condition) ((void)0)

#else

#include <cstdio>
#include <cstdlib>

namespace Lanternwick {

[[noreturn]] inline void contract_broken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "[LWK] contract broken at %s:%d: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace Lanternwick

#define LWK_ASSERT(condition)                                                                                \
    ((condition) ? (void)0 : ::Lanternwick::contract_broken(#condition, __FILE__, __LINE__))

#endif
