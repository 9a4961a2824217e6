/*
 * Fills the typed setting values from parsed settings text, going through the key table row by row
 * at compile time. The defaults take the same path: they are written out as settings text, parsed
 * and taken like a player's file. Start from default_setting_values and then apply a file with
 * take_setting_values, since a key the file leaves out keeps what the record held before.
 */
#include "settings/setting_record.h"

#include "platform/contract.h"

#include <string>

namespace Lanternwick {

namespace {

template <std::size_t... I>
void take_each(SettingValues& values, const SettingsText& text, std::index_sequence<I...>) {
    const auto take = [&]<SettingId Id>(SettingValue<Id>& value) {
        if (auto given = setting_in<Id>(text)) {
            value = *given;
        } else if constexpr (setting(Id).default_value.empty()) {
            // Only a key without a default is an optional, so this assignment compiles for no
            // other. It makes a value vanish once its line is gone from the file.
            value = std::nullopt;
        }
    };
    (take.template operator()<static_cast<SettingId>(I)>(std::get<I>(values)), ...);
}

} // namespace

void take_setting_values(SettingValues& values, const SettingsText& text) {
    take_each(values, text, std::make_index_sequence<kSettingKeys.size()>{});
}

SettingValues default_setting_values() {
    // The table's defaults as a settings file, read by the same syntax as the player's.
    std::string defaults;
    for (const SettingKey& row : kSettingKeys) {
        // A row without a default is left out, so its value starts empty.
        if (!row.default_value.empty()) {
            defaults.append(row.name).append("=").append(row.default_value).append("\n");
        }
    }
    const SettingsText text = parse_settings_text(defaults);
    LWK_ASSERT(text.mistakes.empty() && text.unlisted_mistakes == 0 &&
               "every default in the key table reads");
    SettingValues values{};
    take_setting_values(values, text);
    return values;
}

} // namespace Lanternwick
