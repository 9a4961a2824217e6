// What an object holds that counts as loot, as far as the mod knows: the answer of the loot counts.
#pragma once

#include <cstdint>

namespace Lanternwick {

enum class Contents {
    Unknown,  // could not be read: no container data module, an unreadable link, a faulted call
    Empty,    // read, and nothing in it counts as loot
    Loot,     // read, and `count` items count
    NotAsked, // no answer yet and the pass's query budget is spent: asked on a later pass
};

struct LootCount {
    Contents contents = Contents::Unknown;
    std::int32_t count = 0; // above 0 exactly for Loot

    static LootCount of(std::int32_t count) {
        return count > 0 ? LootCount{Contents::Loot, count} : LootCount{Contents::Empty, 0};
    }
    bool operator==(const LootCount&) const = default;
};

inline constexpr LootCount kUnknownContents{Contents::Unknown, 0};
inline constexpr LootCount kNotAsked{Contents::NotAsked, 0};

// The number the report prints for it: -1 unknown, 0 empty or not asked, else the count.
inline std::int32_t printed_count(LootCount loot) {
    return loot.contents == Contents::Unknown ? -1 : loot.count;
}

} // namespace Lanternwick
