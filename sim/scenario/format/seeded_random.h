// The sim's one source of random choices: xoshiro256** seeded through splitmix64, with whole numbers, reals,
// coin flips and shuffles derived from it by fixed arithmetic. The standard distributions are not used: their
// output differs between library versions, and a seed must give the same world on every build.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Lanternwick::Sim {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed);

    // The next 64 bits of the sequence.
    std::uint64_t next();
    // A whole number from 0 to n - 1, every one equally likely; 0 when n is 0.
    std::uint64_t below(std::uint64_t n);
    // A real number in [0, 1), from the top 53 bits of one draw.
    double unit();
    // A real number in [low, high).
    double uniform(double low, double high);
    // True with probability p.
    bool chance(double p);

    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[static_cast<std::size_t>(below(i))]);
        }
    }

private:
    std::uint64_t state_[4];
};

// One step of splitmix64: the mix that spreads a seed over xoshiro's state, also handy to derive a seed.
std::uint64_t splitmix64(std::uint64_t& state);

} // namespace Lanternwick::Sim
