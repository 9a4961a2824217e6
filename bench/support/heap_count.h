// How many heap allocations the program has made: the benchmarks replace the global operator new to count
// them, so that a benchmark can report how many one pass makes.
#pragma once

#include <cstdint>

namespace Lanternwick::Bench {

std::uint64_t heap_allocations();

} // namespace Lanternwick::Bench
