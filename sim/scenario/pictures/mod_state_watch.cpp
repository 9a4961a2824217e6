/*
 * Turns log lines into four pieces of state and, on request, into one reason for an empty picture.
 * A settings line in the log makes the code fetch and parse the settings text afresh, while the
 * hotkey and control lines set a flag directly. why_nothing_outlined changes nothing and checks
 * the causes in a fixed order, so a single reason comes out even when several hold at once.
 */
#include "sim/scenario/pictures/mod_state_watch.h"

#include "settings/settings_schema.h"
#include "settings/settings_text.h"
#include "sim/reference_host/host.h"

namespace Lanternwick::Sim {
namespace {

std::optional<float> value_of(const SettingsText& read, SettingId key) {
    const auto found = read.key_values.find(std::string(key_name(key)));
    return found == read.key_values.end() ? std::nullopt : std::optional<float>(found->second);
}

} // namespace

ModStateWatch::ModStateWatch(SettingsReader read_settings) : read_settings_(std::move(read_settings)) {}

void ModStateWatch::read_settings(bool first_load) {
    const std::optional<std::string> text = read_settings_ ? read_settings_() : std::nullopt;
    const SettingsText read = text ? parse_settings_text(*text) : SettingsText{};
    // When the text gives no mode or no key, the earlier value stands.
    if (read.hotkey_mode) {
        hold_mode_ = *read.hotkey_mode == HotkeyMode::Hold;
    }
    if (read.toggle_key) {
        toggle_key_ = *read.toggle_key;
    }
    const std::optional<float> stored = value_of(read, SettingId::HighlightEnabled);
    // On a reload without HighlightEnabled the switch stays where the hotkey left it. On the first
    // load StartEnabled wins: with StartEnabled 0 and HighlightEnabled 1 the switch starts off,
    // and with neither key it starts on.
    if (!first_load) {
        enabled_ = stored ? *stored != 0.0f : enabled_;
    } else if (const std::optional<float> start = value_of(read, SettingId::StartEnabled)) {
        enabled_ = *start != 0.0f;
    } else {
        enabled_ = !stored || *stored != 0.0f;
    }
}

void ModStateWatch::on_log_line(std::wstring_view line) {
    if (line.starts_with(L"[LWK] settings: ")) {
        read_settings(true);
    } else if (line.starts_with(L"[LWK] settings.ini changed")) {
        read_settings(false);
    } else if (line.starts_with(L"[LWK] highlighting OFF (hotkey)")) {
        enabled_ = false;
    } else if (line.starts_with(L"[LWK] highlighting ON (hotkey)")) {
        enabled_ = true;
    } else if (line.starts_with(L"[LWK] player lost control")) {
        suspended_ = true;
    } else if (line.starts_with(L"[LWK] player regained control")) {
        suspended_ = false;
    }
}

std::string ModStateWatch::why_nothing_outlined(Game& game) const {
    // In hold mode the switch is not consulted. With key 0 there is nothing to hold, so enabled_
    // decides even then.
    if (hold_mode_ && toggle_key_ != 0) {
        if (!Host::key_down(toggle_key_)) {
            return "highlighting is held back: hold mode, and the hotkey is up";
        }
    } else if (!enabled_) {
        return "highlighting is switched off";
    }
    const UObject* player = game.player();
    if (player == nullptr || !game.world().is_alive(player)) {
        return "there is no player character";
    }
    if (suspended_) {
        return "highlighting is suspended: the player has no control (dialogue or loot screen)";
    }
    return {};
}

} // namespace Lanternwick::Sim
