/*
 * Hands out memory by moving a cursor through a reserved range and making pages usable as the
 * cursor reaches them. The constructor tries the fixed places first and otherwise settles for any
 * range. Single blocks are never given back; the destructor releases whole ranges, so everything
 * taken lives as long as the AddressSpace.
 */
#include "sim/engine/address_space.h"

#include "sim/engine/page_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Lanternwick::Sim {

namespace {

// Far from where the system puts programs, heaps, libraries and stacks. On Linux also clear of the address
// sanitizer's shadow memory; on Windows below the 8 TiB that older systems give a process.
#if defined(_WIN32)
constexpr std::uintptr_t kFixedBase = 0x0400'0000'0000;
#else
constexpr std::uintptr_t kFixedBase = 0x2000'0000'0000;
#endif
// 64 GiB of addresses, not of memory: pages are committed only as take needs them, in steps of at
// least 1 MiB. The second fixed slot thus begins at 0x2010'0000'0000.
constexpr std::size_t kRangeSize = std::size_t{64} << 30;
constexpr int kFixedRanges = 16;
constexpr std::size_t kCommitStep = std::size_t{1} << 20;

std::byte* align_up(std::byte* at, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    // The outer remainder keeps an aligned address where it is. With an alignment of 16, 0x1008
    // moves up 8 bytes to 0x1010, while 0x1010 moves by 16 % 16 = 0.
    return at + ((alignment - address % alignment) % alignment);
}

void say_once(const char* what) {
    // Shared by all AddressSpace objects of the process, so only the first reason is printed.
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr,
                     "lanternwick-sim: note: %s; engine memory goes where the system puts it, so "
                     "object addresses differ from run to run\n",
                     what);
    }
}

} // namespace

AddressSpace::AddressSpace() {
    reserve_fixed();
    if (!fixed_) {
        say_once("the fixed address range for engine memory is taken");
        reserve_anywhere(kRangeSize);
    }
}

AddressSpace::~AddressSpace() {
    for (const Range& range : ranges_) {
        PageMemory::release(range.base, range.size);
    }
}

void AddressSpace::reserve_fixed() {
    for (int slot = 0; slot < kFixedRanges; ++slot) {
        auto* wanted = reinterpret_cast<void*>(kFixedBase + static_cast<std::uintptr_t>(slot) * kRangeSize);
        // A refused slot, such as one held by another living world, just leads to the next.
        if (void* got = PageMemory::reserve_at(wanted, kRangeSize)) {
            ranges_.push_back(Range{static_cast<std::byte*>(got), kRangeSize});
            fixed_ = true;
            cursor_ = committed_ = ranges_.back().base;
            end_ = cursor_ + kRangeSize;
            return;
        }
    }
}

void AddressSpace::reserve_anywhere(std::size_t at_least) {
    const std::size_t size = std::max(kRangeSize, at_least + PageMemory::page_size());
    void* got = PageMemory::reserve_at(nullptr, size);
    if (got == nullptr) {
        std::fprintf(stderr, "lanternwick-sim: engine memory: no address space left\n");
        std::abort();
    }
    ranges_.push_back(Range{static_cast<std::byte*>(got), size});
    cursor_ = committed_ = ranges_.back().base;
    end_ = cursor_ + size;
}

std::byte* AddressSpace::take(std::size_t size, std::size_t alignment) {
    std::byte* at = align_up(cursor_, alignment);
    // The first test must come before the subtraction: aligning can carry the address past end_,
    // and the negative difference would turn into a huge size.
    if (at > end_ || static_cast<std::size_t>(end_ - at) < size) {
        say_once("the run outgrew its fixed address range for engine memory");
        // The alignment is added so that the block still fits after the new cursor is aligned. The
        // rest of the old range stays unused, but the range is kept until the destructor because
        // earlier blocks lie in it.
        reserve_anywhere(size + alignment);
        at = align_up(cursor_, alignment);
    }
    cursor_ = at + size;
    if (cursor_ > committed_) {
        const std::size_t step = std::max(kCommitStep, PageMemory::page_size());
        const std::size_t wanted = static_cast<std::size_t>(cursor_ - committed_);
        // Rounds up to whole steps: with a step of 1 MiB, a cursor 1.5 MiB past the committed part
        // commits 2 MiB. The cap keeps the last step from running past the range.
        const std::size_t grow =
            std::min((wanted + step - 1) / step * step, static_cast<std::size_t>(end_ - committed_));
        PageMemory::commit(committed_, grow);
        committed_ += grow;
    }
    return at;
}

} // namespace Lanternwick::Sim
