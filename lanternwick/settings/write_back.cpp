#include "settings/write_back.h"

#include "DynamicOutput/Output.hpp"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/settings_notes.h"
#include "settings/settings_path.h"
#include "settings/settings_read.h"
#include "settings/settings_schema.h"
#include "settings/settings_text.h"
#include "settings/settings_values.h"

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

// Whether the loader takes this line as setting the key (as written, spaces around "=" included).
bool loader_reads_key(std::string_view line, std::string_view key) {
    SettingsText scratch;
    parse_settings_line(line, 1, scratch);
    return scratch.key_lines.contains(std::string(key));
}

struct Rewrite {
    std::string contents;
    std::size_t appended_line = 0; // the appended line's number, when the key's line was appended
    std::size_t other_line = 0;    // the last line the loader reads as setting the key that stayed as it was
};

Rewrite rewrite_lines(std::string_view contents, std::string_view key, bool state) {
    const std::string prefix = std::string(key) + "=";
    const std::string new_line = prefix + (state ? "true" : "false");
    Rewrite rewrite;
    std::string& result = rewrite.contents;
    // A UTF-8 byte-order mark stays where it is, in front of the first line, which is matched without it.
    if (contents.starts_with(kUtf8Mark)) {
        result.append(kUtf8Mark);
        contents.remove_prefix(kUtf8Mark.size());
    }
    bool replaced = false;
    std::size_t number = 0;
    for (std::string_view line : text_lines(contents)) {
        ++number;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (sets_key(line, prefix)) {
            line = new_line;
            replaced = true;
        } else if (loader_reads_key(line, key)) {
            rewrite.other_line = number;
        }
        result.append(line).append("\r\n");
    }
    if (!replaced) {
        result.append(new_line).append("\r\n");
        rewrite.appended_line = number + 1;
    }
    return rewrite;
}

bool write_whole(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    return static_cast<bool>(out);
}

// The new contents in a file beside the target, which then replaces it in one step; nothing is left
// behind when that fails.
bool replace_through_new_file(const fs::path& target, const std::string& contents, ReplaceFile replace) {
    fs::path temp = target;
    temp += ".lwk-new";
    if (write_whole(temp, contents) && replace(temp.wstring(), target.wstring())) {
        return true;
    }
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
}

} // namespace

std::string rewrite_bool_setting(std::string_view contents, std::string_view key, bool state) {
    return rewrite_lines(contents, key, state).contents;
}

WriteBackResult write_bool_setting(const std::wstring& path, std::string_view key, bool state) {
    return write_bool_setting(path, key, state, Platform::replace_file);
}

WriteBackResult write_bool_setting(const std::wstring& path, std::string_view key, bool state,
                                   ReplaceFile replace) {
    const fs::path target = resolved(fs::path(path));
    // A read that broke off part-way must not be written back as the whole file; a file the loader refuses
    // (too large, not a regular file, UTF-16) is never written.
    const SettingsFileRead read = read_settings_file(target.wstring());
    if (read.refused || (read.contents && unreadable_settings_reason(*read.contents))) {
        return {WriteBackStatus::NotText, std::nullopt};
    }
    if (!read.contents) {
        return {WriteBackStatus::NoFile, std::nullopt};
    }
    if (read.incomplete) {
        return {WriteBackStatus::Failed, std::nullopt};
    }
    const Rewrite rewrite = rewrite_lines(*read.contents, key, state);

    // A file the user may not write stays as it is, even where its folder would let it be replaced.
    if (!std::fstream(target, std::ios::in | std::ios::out | std::ios::binary)) {
        return {WriteBackStatus::Failed, std::nullopt};
    }
    // Where the folder takes no new file, or the system refuses the replacement (another program holds
    // the file open without letting it be deleted), the file is rewritten in place, as it is opened.
    if (!replace_through_new_file(target, rewrite.contents, replace) &&
        !write_whole(target, rewrite.contents)) {
        return {WriteBackStatus::Failed, std::nullopt};
    }
    WriteBackResult result{WriteBackStatus::Written, std::nullopt};
    if (rewrite.appended_line != 0 && rewrite.other_line != 0) {
        result.repeated =
            SettingsMistake{rewrite.appended_line, std::string(key) + "=" + (state ? "true" : "false"),
                            repeated_key_message(key, rewrite.other_line)};
    }
    return result;
}

std::vector<std::wstring> save_toggle_state_to(Settings& settings, const std::wstring& path, bool enabled) {
    const WriteBackResult result = write_bool_setting(path, key_name(SettingId::HighlightEnabled), enabled);
    settings.loaded_write_time = Platform::file_write_time(path).value_or(kUnreadableWriteTime);
    std::vector<std::wstring> lines;
    if (result.repeated) {
        SettingsText said;
        said.mistakes.push_back(*result.repeated);
        lines = settings_note_lines(said);
    }
    const bool failed = result.status == WriteBackStatus::Failed;
    if (failed && !settings.write_back_failing) {
        lines.emplace_back(L"[LWK] settings.ini cannot be written (read-only, or held by another program) — "
                           L"the highlighting switch is not saved in it\n");
    }
    settings.write_back_failing = failed;
    return lines;
}

void save_toggle_state(Settings& settings, bool enabled) {
    for (const std::wstring& line : save_toggle_state_to(settings, settings.settings_path, enabled)) {
        RC::Output::send(L"{}", line);
    }
    tell_if_settings_missing(settings);
}

} // namespace Lanternwick
