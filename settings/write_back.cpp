#include "settings/write_back.h"

#include "mod/lanternwick_mod.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/settings_path.h"
#include "settings/settings_read.h"
#include "settings/settings_schema.h"
#include "settings/settings_text.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace Lanternwick {
namespace {

namespace fs = std::filesystem;

bool sets_key(std::string_view line, std::string_view prefix) {
    const auto first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] != '#' && line.substr(first).starts_with(prefix);
}

// The lines as a text-mode read gives them: split at LF, a CR LF pair counting as one line end.
std::vector<std::string_view> text_lines(std::string_view contents) {
    std::vector<std::string_view> lines;
    while (!contents.empty()) {
        const auto end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        if (end == std::string_view::npos) {
            lines.push_back(line);
            break;
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        contents.remove_prefix(end + 1);
    }
    return lines;
}

// A symbolic link is written through, as an in-place write would, so the link itself stays.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        auto target = fs::canonical(path, error);
        if (!error) {
            return target;
        }
    }
    return path;
}

} // namespace

std::string rewrite_bool_setting(std::string_view contents, std::string_view key, bool state) {
    const std::string prefix = std::string(key) + "=";
    const std::string new_line = prefix + (state ? "true" : "false");
    std::string result;
    // A UTF-8 byte-order mark stays where it is, in front of the first line, which is matched without it.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (contents.starts_with(kUtf8Mark)) {
        result.append(kUtf8Mark);
        contents.remove_prefix(kUtf8Mark.size());
    }
    bool replaced = false;
    for (std::string_view line : text_lines(contents)) {
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (sets_key(line, prefix)) {
            line = new_line;
            replaced = true;
        }
        result.append(line).append("\r\n");
    }
    if (!replaced) {
        result.append(new_line).append("\r\n");
    }
    return result;
}

bool write_bool_setting(const std::wstring& path, std::string_view key, bool state) {
    return write_bool_setting(path, key, state, Platform::replace_file);
}

bool write_bool_setting(const std::wstring& path, std::string_view key, bool state, ReplaceFile replace) {
    const fs::path target = resolved(fs::path(path));
    // A read that broke off part-way must not be written back as the whole file; a file the loader refuses
    // (too large, not a regular file, UTF-16) is never written.
    const SettingsFileRead read = read_settings_file(target.wstring());
    if (!read.contents || read.incomplete || unreadable_settings_reason(*read.contents)) {
        return false;
    }
    const std::string& old_contents = *read.contents;
    const std::string contents = rewrite_bool_setting(old_contents, key, state);

    // A file the user may not write stays as it is, even where its folder would let it be replaced.
    if (!std::fstream(target, std::ios::in | std::ios::out | std::ios::binary)) {
        return false;
    }

    fs::path temp = target;
    temp += ".lwk-new";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out || !replace(temp.wstring(), target.wstring())) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

void save_toggle_state_to(Settings& settings, const std::wstring& path, bool enabled) {
    write_bool_setting(path, key_name(SettingId::HighlightEnabled), enabled);
    settings.loaded_write_time =
        Platform::file_write_time(path).value_or(std::numeric_limits<std::int64_t>::min());
}

void LanternwickMod::save_toggle_state(bool enabled) {
    save_toggle_state_to(settings, settings.settings_path, enabled);
    tell_if_settings_missing(settings);
}

} // namespace Lanternwick
