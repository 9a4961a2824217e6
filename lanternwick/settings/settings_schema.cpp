#include "settings/settings_schema.h"

#include "settings/ascii.h"

#include <algorithm>
#include <array>

namespace Lanternwick {
namespace {

// Longer than any key by more than the allowance: nothing is near.
constexpr std::size_t kLongestName = 40;

// The number of edits (insert, delete, replace one character, letters compared without case) that turn
// one text into the other, when it is at most `limit`; limit + 1 otherwise. Only the cells within `limit`
// of the table's diagonal are worked out, and the work stops at the first row that is all beyond it: an
// unknown key costs a few hundred steps per known one, not a whole table, so that a file full of unknown
// keys stays cheap to read.
std::size_t edit_distance_within(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t over = limit + 1;
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > limit || b.size() > kLongestName) {
        return over;
    }
    std::array<std::size_t, kLongestName + 1> previous{};
    std::array<std::size_t, kLongestName + 1> current{};
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = std::min(j, over);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t low = i > limit ? i - limit : 0;
        const std::size_t high = std::min(b.size(), i + limit);
        std::size_t row_best = over;
        for (std::size_t j = low; j <= high; ++j) {
            std::size_t cell = std::min(i, over);
            if (j > 0) {
                const bool same = ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]);
                const std::size_t left = j > low ? current[j - 1] : over;
                cell = std::min({previous[j] + 1, left + 1, previous[j - 1] + (same ? 0 : 1), over});
            }
            current[j] = cell;
            row_best = std::min(row_best, cell);
        }
        if (row_best > limit) {
            return over;
        }
        // The cell just past the band is beyond the limit for the next row.
        if (high < b.size()) {
            current[high + 1] = over;
        }
        previous = current;
    }
    return previous[b.size()];
}

} // namespace

const SettingKey* find_setting(std::string_view name) {
    for (const SettingKey& key : kSettingKeys) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

std::optional<std::string_view> closest_setting(std::string_view name) {
    if (name.empty() || name.size() > kLongestName) {
        return std::nullopt;
    }
    std::optional<std::string_view> best;
    std::size_t best_distance = 0;
    for (const SettingKey& key : kSettingKeys) {
        const std::size_t allowed = 1 + key.name.size() / 8;
        const std::size_t distance = edit_distance_within(name, key.name, allowed);
        if (distance <= allowed && (!best || distance < best_distance)) {
            best = key.name;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace Lanternwick
