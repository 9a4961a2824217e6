/*
 * Expands one 64-bit seed into four state words and steps them to give a repeatable sequence. The
 * other draws are built on next(), so each call moves the shared state on, and changing the number
 * or order of calls changes what follows.
 */
#include "sim/scenario/format/seeded_random.h"

namespace Lanternwick::Sim {

namespace {
// k must stay within 1 to 63: a shift by 64 is undefined.
std::uint64_t rotate_left(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

SeededRandom::SeededRandom(std::uint64_t seed) {
    // Each call advances the local copy of seed, so the four words differ and cannot all be zero,
    // a state xoshiro would never leave.
    for (std::uint64_t& word : state_) {
        word = splitmix64(seed);
    }
}

std::uint64_t SeededRandom::next() {
    const std::uint64_t result = rotate_left(state_[1] * 5, 7) * 9;
    // Saved before state_[1] changes below; the order of these steps defines the sequence.
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotate_left(state_[3], 45);
    return result;
}

std::uint64_t SeededRandom::below(std::uint64_t n) {
    if (n == 0) {
        return 0;
    }
    // Draws below this threshold would make the low remainders more likely; they are drawn again.
    const std::uint64_t threshold = (0 - n) % n;
    // For n = 10 the threshold is 6: draws 0 to 5 are repeated, and the rest split evenly over ten
    // remainders.
    for (;;) {
        const std::uint64_t r = next();
        if (r >= threshold) {
            return r % n;
        }
    }
}

double SeededRandom::unit() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double SeededRandom::uniform(double low, double high) {
    return low + (high - low) * unit();
}

bool SeededRandom::chance(double p) {
    return unit() < p;
}

} // namespace Lanternwick::Sim
