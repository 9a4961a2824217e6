/*
 * Writes the settings' documentation out of kSettingKeys, so that the ini texts and the Markdown
 * table cannot disagree about a key. settings_file_text builds both ini texts, and its flag
 * decides whether a key shows its example or its default. settings_key_table walks the same table
 * for Markdown and shares allowed_values with the ini comments. No state is kept: each call builds
 * its text anew, in the order of the table.
 */
#include "settings/settings_docs.h"

#include "settings/key_name.h"
#include "settings/settings_schema.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Lanternwick {
namespace {

// The comment column of the example file.
constexpr std::size_t kCommentColumn = 31;

// The range test comes first because it keeps the cast to long long within bounds; NaN and the
// infinities fail it and go on to to_chars. So 500 gives "500" and 0.75 gives "0.75".
std::string number_text(float value) {
    // Whole numbers in their plain digits (100000, not 1e+05).
    if (value > -1e15f && value < 1e15f && value == std::trunc(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // and with a point whatever the locale, which is what the file's syntax asks for.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string allowed_values(const SettingKey& key) {
    switch (key.type) {
    case SettingType::Switch:
        return "true or false";
    case SettingType::Number:
        return "any number, usually " + number_text(key.min) + " to " + number_text(key.max);
    case SettingType::Hotkey:
        // DumpKey is the one hotkey whose text offers 0 as a way to have no key.
        return key.id == SettingId::DumpKey ? "a key name, or 0 for none" : "a key name";
    case SettingType::Mode:
        return "toggle or hold";
    }
    // Reached only by a value outside the cases above. The switch has no default label, so a
    // compiler that checks switches can point out a type added later and left out here.
    return {};
}

std::string type_name(SettingType type) {
    switch (type) {
    case SettingType::Switch:
        return "switch";
    case SettingType::Number:
        return "number";
    case SettingType::Hotkey:
        return "key name";
    case SettingType::Mode:
        return "word";
    }
    return {};
}

std::string default_text(const SettingKey& key) {
    return key.default_value.empty() ? "no default" : "default " + std::string(key.default_value);
}

// What the comment adds to the description: the allowed values where they say more than the example does,
// and the default.
std::string comment(const SettingKey& key) {
    // For a number with the bounds 0 and 1 and the default 0.5 this gives "description (any
    // number, usually 0 to 1, default 0.5)"; a switch or hotkey gives "description (default ...)".
    std::string text(key.description);
    text += " (";
    if (key.type == SettingType::Number || key.type == SettingType::Mode) {
        text += allowed_values(key) + ", ";
    }
    return text + default_text(key) + ")";
}

std::string padded(std::string text) {
    // A text of 30 characters gets one blank and its comment starts at offset 31. One of 31 or
    // more no longer fits, so it gets a single blank and its comment moves to the right.
    if (text.size() < kCommentColumn) {
        text.resize(kCommentColumn, ' ');
    } else {
        text += ' ';
    }
    return text;
}

// The example shows every key with a telling value; the shipped file holds each key at its default, and a
// key without one (the game keeps its own value then) commented out with its example.
std::string settings_file_text(bool shipped) {
    std::string text = "# Lanternwick settings. The mod reads this file when the game starts and again "
                       "whenever it changes.\n"
                       "# One \"Key=value\" a line; everything after # is a comment. true/false, yes/no or "
                       "numbers (0 is false).\n"
                       "# Numbers take a point, not a comma (0.75). A line the mod cannot use as written is "
                       "named in the log,\n"
                       "# with what was used instead.\n"
                       "# Key names: " +
                       accepted_key_names() + ".\n\n";
    if (shipped) {
        text +=
            "# These are the defaults as shipped, in settings.ini.default. Copy this file once to "
            "settings.ini "
            "in\n# the same folder and change that copy: an update replaces settings.ini.default and never "
            "touches\n# your settings.ini.\n\n";
    }
    for (const SettingKey& key : kSettingKeys) {
        // An empty default means that the table has none, so even the shipped file then falls back
        // to the example value.
        const bool at_default = shipped && !key.default_value.empty();
        const std::string line =
            std::string(key.name) + "=" + std::string(at_default ? key.default_value : key.example);
        ExampleForm form = key.form;
        // The form in the table counts for the example file only. In the shipped file the default
        // alone decides, so DescribedAbove never occurs there.
        if (shipped) {
            form = key.default_value.empty() ? ExampleForm::CommentedOut : ExampleForm::Set;
        }
        switch (form) {
        case ExampleForm::Set:
            text += padded(line) + "# " + comment(key) + "\n";
            break;
        case ExampleForm::DescribedAbove:
            text += "# " + std::string(key.name) + ": " + comment(key) + "\n" + line + "\n";
            break;
        case ExampleForm::CommentedOut:
            // The leading "# " is padded along with the line, so that the comment lines up with
            // those of the keys that are set.
            text += padded("# " + line) + "# " + comment(key) + "\n";
            break;
        }
    }
    return text;
}

} // namespace

std::string example_settings_text() {
    return settings_file_text(false);
}

std::string shipped_settings_text() {
    return settings_file_text(true);
}

std::string settings_key_table() {
    std::string table = "| Key | Type | Default | Allowed | What it does |\n|---|---|---|---|---|\n";
    for (const SettingKey& key : kSettingKeys) {
        // Appended piece by piece: GCC 12 at -O3 takes a prepend to a temporary for an overlapping copy.
        std::string shown_default = "—";
        // A key without a default keeps the bare dash; only real values are set as code.
        if (!key.default_value.empty()) {
            shown_default = "`";
            shown_default += key.default_value;
            shown_default += "`";
        }
        // The description goes into its cell as it stands, so a table entry must hold neither a
        // "|" nor a line feed, either of which would break the row.
        table += "| `";
        table += std::string(key.name) + "` | " + type_name(key.type) + " | " + shown_default + " | " +
                 allowed_values(key) + " | " + std::string(key.description) + " |\n";
    }
    return table;
}

} // namespace Lanternwick
