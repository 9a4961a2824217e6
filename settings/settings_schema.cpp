#include "settings/settings_schema.h"

#include "settings/ascii.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Lanternwick {
namespace {

// Edits (insert, delete, replace one character) that turn one text into the other, letters compared
// without case.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]);
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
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
    // Longer than any key by more than the allowance: nothing is near, and the table stays cheap.
    constexpr std::size_t kLongest = 40;
    if (name.empty() || name.size() > kLongest) {
        return std::nullopt;
    }
    std::optional<std::string_view> best;
    std::size_t best_distance = 0;
    for (const SettingKey& key : kSettingKeys) {
        const std::size_t allowed = 1 + key.name.size() / 8;
        const std::size_t distance = edit_distance(name, key.name);
        if (distance <= allowed && (!best || distance < best_distance)) {
            best = key.name;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace Lanternwick
