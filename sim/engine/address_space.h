// A world's memory at fixed addresses: one large range of address space, reserved at the same place in every
// run, from which objects, engine arrays and game records are carved in the order the run asks for them. One
// seed then builds every object at the same address each time, so that tables keyed by address (the mod's
// among them) iterate alike and traces repeat byte for byte. Worlds alive at once take the next ranges along.
// When the system refuses every fixed range, or a run outgrows its range, memory comes from a range wherever
// the system puts it, and the run says so once on standard error: its addresses then differ between runs.
#pragma once

#include <cstddef>
#include <vector>

namespace Lanternwick::Sim {

class AddressSpace {
public:
    AddressSpace();
    ~AddressSpace();
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;

    // `size` bytes aligned to `alignment` (a power of two), readable, writable and zeroed.
    std::byte* take(std::size_t size, std::size_t alignment);
    // The first byte of the fixed range, or null when the system refused it.
    const std::byte* fixed_base() const { return fixed_ ? ranges_.front().base : nullptr; }

private:
    struct Range {
        std::byte* base = nullptr;
        std::size_t size = 0;
    };
    void reserve_fixed();
    void reserve_anywhere(std::size_t at_least);

    std::vector<Range> ranges_; // the last one is carved from
    bool fixed_ = false;
    std::byte* cursor_ = nullptr;
    std::byte* committed_ = nullptr; // pages below this (in the last range) are readable
    std::byte* end_ = nullptr;
};

} // namespace Lanternwick::Sim
