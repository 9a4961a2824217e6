/*
 * Works out the hold rule and two colours from the settings passed in, storing nothing, so a
 * changed value counts from the next call.
 */
#include "settings/settings_values.h"

namespace Lanternwick {

bool hold_to_show(const Settings& settings) {
    // With key code 0 there is no key to hold, so Hold mode alone gives false.
    return settings.get<SettingId::HotkeyMode>() == HotkeyMode::Hold &&
           settings.get<SettingId::ToggleKey>() != 0;
}

LinearColour default_colour(const Settings& settings) {
    return {settings.get<SettingId::ColourDefaultR>(), settings.get<SettingId::ColourDefaultG>(),
            settings.get<SettingId::ColourDefaultB>(), 1.0f};
}

LinearColour forbidden_colour(const Settings& settings) {
    return {settings.get<SettingId::ColourForbiddenR>(), settings.get<SettingId::ColourForbiddenG>(),
            settings.get<SettingId::ColourForbiddenB>(), 1.0f};
}

} // namespace Lanternwick
