// The options of settings.ini as typed values, one per row of the key table and indexed by its id: a switch
// is a bool, a number a float, a hotkey a key code (0 for none), the mode a HotkeyMode. A key the table gives
// a default starts at that default, read by the file's own syntax, so that the defaults are written only in
// the table; a key without one holds a value only while the file sets it.
#pragma once

#include "settings/settings_schema.h"
#include "settings/settings_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace Lanternwick {

template <SettingType Type>
struct SettingTypeOf;
template <>
struct SettingTypeOf<SettingType::Switch> {
    using type = bool;
};
template <>
struct SettingTypeOf<SettingType::Number> {
    using type = float;
};
template <>
struct SettingTypeOf<SettingType::Hotkey> {
    using type = std::uint32_t;
};
template <>
struct SettingTypeOf<SettingType::Mode> {
    using type = HotkeyMode;
};

template <SettingId Id>
using SettingValue = std::conditional_t<setting(Id).default_value.empty(),
                                        std::optional<typename SettingTypeOf<setting(Id).type>::type>,
                                        typename SettingTypeOf<setting(Id).type>::type>;

// What the text sets the key to, when it sets it.
template <SettingId Id>
std::optional<typename SettingTypeOf<setting(Id).type>::type> setting_in(const SettingsText& text) {
    constexpr SettingType type = setting(Id).type;
    if constexpr (type == SettingType::Hotkey) {
        static_assert(Id == SettingId::ToggleKey || Id == SettingId::DumpKey, "the text keeps two hotkeys");
        return Id == SettingId::ToggleKey ? text.toggle_key : text.report_key;
    } else if constexpr (type == SettingType::Mode) {
        return text.hotkey_mode;
    } else {
        const auto found = text.key_values.find(std::string(key_name(Id)));
        if (found == text.key_values.end()) {
            return std::nullopt;
        }
        if constexpr (type == SettingType::Switch) {
            return found->second != 0.0f;
        } else {
            return found->second;
        }
    }
}

// One value per row of the key table, in the table's order.
namespace detail {
template <std::size_t... I>
auto setting_value_tuple(std::index_sequence<I...>) -> std::tuple<SettingValue<static_cast<SettingId>(I)>...>;
} // namespace detail
using SettingValues = decltype(detail::setting_value_tuple(std::make_index_sequence<kSettingKeys.size()>{}));

// The value of one key.
template <SettingId Id>
SettingValue<Id>& setting_value(SettingValues& values) {
    return std::get<static_cast<std::size_t>(Id)>(values);
}
template <SettingId Id>
const SettingValue<Id>& setting_value(const SettingValues& values) {
    return std::get<static_cast<std::size_t>(Id)>(values);
}

// Takes what the text sets. A key with a default that the text leaves out keeps its value; a key without a
// default holds none then.
void take_setting_values(SettingValues& values, const SettingsText& text);

// Every key at the table's default.
SettingValues default_setting_values();

} // namespace Lanternwick
