// A guarded step that overflows the stack, for the tests that check a stack overflow is never swallowed.
#pragma once

namespace Lanternwick::Testing {

// Recurses with half a kilobyte a frame until the stack runs out; `depth` points to a volatile long.
inline void recurse_forever(void* depth) {
    volatile char pad[512];
    pad[0] = 1;
    auto* counter = static_cast<volatile long*>(depth);
    *counter = *counter + 1;
    if (*counter > 0) { // always: keeps the compiler from proving the recursion endless
        recurse_forever(depth);
    }
    (void)pad[0];
}

} // namespace Lanternwick::Testing
