// The flat address table against a node-based map, over random inserts, erasures and clears on keys
// crowded into few slots, so that probe runs wrap round the end of the table and erasures move entries
// back across it.
#include "host/address_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace Lanternwick {
namespace {

void expect_same(const AddressTable<int>& table, const std::map<ObjectAddress, int>& model, int step) {
    ASSERT_EQ(table.size(), model.size()) << "step " << step;
    for (const auto& [key, value] : model) {
        const int* found = table.find(key);
        ASSERT_NE(found, nullptr) << "step " << step << ": key " << key << " lost";
        ASSERT_EQ(*found, value) << "step " << step;
    }
    std::size_t visited = 0;
    for (const auto& [key, value] : table) {
        ASSERT_EQ(model.count(key), 1u) << "step " << step << ": key " << key << " kept after its erasure";
        ++visited;
    }
    ASSERT_EQ(visited, model.size()) << "step " << step;
}

TEST(AddressTable, AgreesWithAMapOverRandomChanges) {
    std::mt19937 random(11);
    AddressTable<int> table;
    std::map<ObjectAddress, int> model;
    // Aligned addresses in a narrow band, some with the ownership relation's bit 0 set.
    const auto key = [&] { return ObjectAddress{0x10000} + (random() % 300) * 8 + random() % 2; };
    for (int step = 0; step < 5000; ++step) {
        const ObjectAddress k = key();
        switch (random() % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            table.insert_or_assign(k, step);
            model[k] = step;
            break;
        case 4:
            table.try_emplace(k, step);
            model.try_emplace(k, step);
            break;
        case 5:
        case 6:
            table.erase(k);
            model.erase(k);
            break;
        case 7: {
            const int below = step - static_cast<int>(random() % 2000);
            table.erase_if([&](ObjectAddress, int value) { return value < below; });
            std::erase_if(model, [&](const auto& entry) { return entry.second < below; });
            break;
        }
        case 8:
            EXPECT_EQ(table.contains(k), model.count(k) == 1) << "step " << step;
            break;
        case 9:
            if (random() % 50 == 0) {
                table.clear();
                model.clear();
            }
            break;
        }
        expect_same(table, model, step);
    }
}

// The slot order of a table follows from its seed and its keys alone, not from how many tables the process
// made before it, so that two worlds in one process replay alike; tables of different seeds order the same
// keys differently, which keeps one filled in the other's order from crowding its probe runs.
TEST(AddressTable, SlotOrderFollowsTheSeedAlone) {
    const auto slot_order = [](std::uint64_t seed, std::size_t tables_before) {
        std::vector<AddressTable<int>> before(tables_before);
        AddressTable<int> table(seed);
        for (ObjectAddress key = 0x10000; key < 0x10000 + 8 * 200; key += 8) {
            table.insert_or_assign(key, 0);
        }
        std::vector<ObjectAddress> keys;
        for (const auto& [key, value] : table) {
            keys.push_back(key);
        }
        return keys;
    };
    EXPECT_EQ(slot_order(0, 0), slot_order(0, 7));
    EXPECT_EQ(slot_order(2, 1), slot_order(2, 3));
    EXPECT_NE(slot_order(0, 0), slot_order(1, 0));
}

} // namespace
} // namespace Lanternwick
