// The sim's random source gives the same numbers on every build: its sequence is pinned here (splitmix64's
// published first outputs, xoshiro256**'s from them), and the derived draws stay in their ranges.
#include "sim/scenario/format/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace Lanternwick::Sim {
namespace {

TEST(SeededRandom, SequenceIsPinned) {
    std::uint64_t state = 0;
    EXPECT_EQ(splitmix64(state), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(splitmix64(state), 0x6E789E6AA1B965F4u);
    EXPECT_EQ(splitmix64(state), 0x06C45D188009454Fu);
    SeededRandom random(1);
    EXPECT_EQ(random.next(), 0xB3F2AF6D0FC710C5u);
    EXPECT_EQ(random.next(), 0x853B559647364CEAu);
    EXPECT_EQ(random.next(), 0x92F89756082A4514u);
}

TEST(SeededRandom, DrawsStayInTheirRanges) {
    SeededRandom random(7);
    for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{1000},
                                  std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
        for (int i = 0; i < 200; ++i) {
            EXPECT_LE(random.below(n), n == 0 ? 0 : n - 1) << n;
        }
    }
    for (int i = 0; i < 1000; ++i) {
        const double x = random.uniform(-5.0, 5.0);
        EXPECT_TRUE(x >= -5.0 && x < 5.0) << x;
    }
    EXPECT_FALSE(random.chance(0.0));
    EXPECT_TRUE(random.chance(1.0));
    std::vector<int> order(52);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> deck = order;
    random.shuffle(deck);
    EXPECT_NE(deck, order);
    std::sort(deck.begin(), deck.end());
    EXPECT_EQ(deck, order);
}

} // namespace
} // namespace Lanternwick::Sim
