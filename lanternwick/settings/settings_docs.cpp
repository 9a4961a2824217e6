/*
 * Generates the settings documentation from the key table: an example file, the shipped defaults
 * file and a Markdown table. Names, types, defaults and descriptions come from the table's rows,
 * so a changed row shows in all three texts. Both files begin with the same heading; after it the
 * shipped one gives each key a wrapped comment block above its line, while the example lets each
 * row choose its layout. The longer details written here go into the shipped file alone.
 */
#include "settings/settings_docs.h"

#include "settings/key_name.h"
#include "settings/settings_schema.h"
#include "settings/settings_text.h"

#include <string>

namespace Lanternwick {
namespace {

// The comment column of the example file.
constexpr std::size_t kCommentColumn = 31;

std::string allowed_values(const SettingKey& key) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a setting type is added; the empty return below only serves values outside the
    // enumeration.
    switch (key.type) {
    case SettingType::Switch:
        return "true or false";
    case SettingType::Number:
        // The row's minimum and maximum are worded as the usual range, not as a limit.
        return "any number, usually " + number_text(key.min) + " to " + number_text(key.max);
    case SettingType::Hotkey:
        // Only the report key offers 0 for none, because ToggleKey=0 names the digit key 0.
        return key.id == SettingId::DumpKey ? "a key name, or 0 for none" : "a key name";
    case SettingType::Mode:
        return "toggle or hold";
    }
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
    std::string text(key.description);
    text += " (";
    // For a switch or a hotkey the example value already shows the form, so the brackets hold the
    // default alone, as in "(default true)"; a mode reads "(toggle or hold, default ...)".
    if (key.type == SettingType::Number || key.type == SettingType::Mode) {
        text += allowed_values(key) + ", ";
    }
    return text + default_text(key) + ")";
}

std::string padded(std::string text) {
    // There is a space before the comment in either case: 24 characters get seven spaces, 30 get
    // one, and a text of 31 or more gets a single space and pushes its comment to the right.
    if (text.size() < kCommentColumn) {
        text.resize(kCommentColumn, ' ');
    } else {
        text += ' ';
    }
    return text;
}

// What a player needs to know about a key beyond its one-line description: how it works with other keys and
// the traps in its values. Only the shipped file carries these.
std::string_view shipped_details(SettingId id) {
    // The views point at string literals, so they stay valid after the return. A new key needs a
    // case only if its one-line description leaves something out.
    switch (id) {
    case SettingId::ToggleKey:
        return "Key names ignore case (f5 is F5); key names on the left of = do not: write them as shown. "
               "ToggleKey=0 is the digit key 0. A name the mod does not know leaves no hotkey at all; the "
               "log names the line. F1 and F10 may also be keys of other mods or of the host.";
    case SettingId::HotkeyMode:
        return "In hold mode the hotkey does not change HighlightEnabled.";
    case SettingId::DumpKey:
        return "DumpKey=0 means no report key (the digit key 0 cannot be the report key, unlike "
               "ToggleKey). A name the mod does not know also leaves no report key; the log names the line. "
               "The report covers 500 world units around you, whatever Range says.";
    case SettingId::Range:
        return "500 is a few steps; larger ranges outline more and cost more time each pass.";
    case SettingId::StartEnabled:
        return "Remove the # in front of the line to use it.";
    case SettingId::HighlightEnabled:
        return "The mod rewrites this line itself when the hotkey switches highlighting.";
    case SettingId::FilterEmptyLoot:
        return "false outlines empty chests and bodies too.";
    case SettingId::HighlightCorpses:
        return "Also needed for HighlightDefeated: with false no body or character is outlined.";
    case SettingId::HighlightFurniture:
        return "The mod never outlines furniture itself: true leaves the game's own outline on it, false "
               "takes that outline off.";
    case SettingId::HighlightForbidden:
        return "With true every pouch gets the forbidden colour, since taking one is theft, and a chest, "
               "body "
               "or item that belongs to someone gets it too; a new chest, body or item is then outlined a "
               "moment later. With false every outline has the ordinary colour.";
    case SettingId::HighlightDefeated:
        return "Works only while HighlightCorpses=true.";
    case SettingId::HighlightTrophies:
        return "With false, a body that holds only trophies counts as empty.";
    case SettingId::ApplyStencilColors:
        return "The Colour keys below do nothing unless this is true. With true the game's own outlines take "
               "these colours too: the outline of what you can use (action, ordinary colour) and of objects "
               "out of telekinesis range (forbidden colour).";
    // The details that concern a whole group of colour keys are given at its R key only, so that
    // the G and B entries do not repeat them.
    case SettingId::ColourDefaultR:
    case SettingId::ColourForbiddenR:
        return "Used only while ApplyStencilColors=true; R, G and B each from 0 to 1.";
    case SettingId::OutlineClosestAlpha:
        return "The six Outline keys apply whatever ApplyStencilColors says. Remove the # in front of a line "
               "to use it.";
    // An empty view means no details, and shipped_entry then adds neither text nor the space
    // before it.
    default:
        return {};
    }
}

// A comment of lines no longer than kShippedWidth, each beginning "# ".
constexpr std::size_t kShippedWidth = 100;
std::string wrapped_comment(std::string_view text) {
    std::string out;
    std::string line = "#";
    while (!text.empty()) {
        // For the last word find gives npos: substr then takes all that is left, and the removal
        // below empties the text, which ends the loop.
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The 1 is the space before the word: a line of 94 characters still takes a word of 5,
        // which makes exactly 100, but not one of 6. A bare # accepts the next word whatever its
        // length, so a very long word is kept whole and no empty comment line is written ahead of
        // it.
        if (line.size() > 1 && line.size() + 1 + word.size() > kShippedWidth) {
            out += line + "\n";
            line = "#";
        }
        line += " ";
        line += word;
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    // The last line is still unwritten when the loop ends, so it is added here.
    return out + line + "\n";
}

// The shipped file's entry for a key: what it does, its values, its default and its details, above its line.
std::string shipped_entry(const SettingKey& key) {
    std::string text = std::string(key.name) + ": " + std::string(key.description) +
                       ". Values: " + allowed_values(key) + "; " + default_text(key) + ".";
    if (const std::string_view details = shipped_details(key.id); !details.empty()) {
        text += " ";
        text += details;
    }
    // A key without a default has no value to ship. Its line shows the example behind a #, so it
    // sets nothing until the player removes that mark.
    const bool has_default = !key.default_value.empty();
    return wrapped_comment(text) + (has_default ? "" : "# ") + std::string(key.name) + "=" +
           std::string(has_default ? key.default_value : key.example) + "\n";
}

// The example shows every key with a telling value; the shipped file holds each key at its default, and a
// key without one (the game keeps its own value then) commented out with its example.
std::string settings_file_text(bool shipped) {
    // This heading is shared by both files. Each of its lines needs its own # and line feed,
    // because it does not go through wrapped_comment; the list of key names stays on one line
    // however long it grows.
    std::string text = "# Lanternwick settings. The mod reads this file when the game starts and again "
                       "whenever it changes.\n"
                       "# One \"Key=value\" a line; everything after # is a comment. true/false, yes/no or "
                       "numbers (0 is false).\n"
                       "# Numbers take a point, not a comma (0.75). A line the mod cannot use as written is "
                       "named in the log,\n"
                       "# with what was used instead.\n"
                       "# Key names: " +
                       accepted_key_names() + ".\n\n";
    // The shipped file is finished inside this branch, with a blank line after each entry; the
    // rows' layout forms below play no part in it.
    if (shipped) {
        text +=
            "# These are the defaults as shipped, in settings.ini.default. Copy this file once to "
            "settings.ini "
            "in\n# the same folder and change that copy: an update replaces settings.ini.default and never "
            "touches\n# your settings.ini.\n\n";
        for (const SettingKey& key : kSettingKeys) {
            text += shipped_entry(key) + "\n";
        }
        return text;
    }
    for (const SettingKey& key : kSettingKeys) {
        const bool at_default = shipped && !key.default_value.empty();
        const std::string line =
            std::string(key.name) + "=" + std::string(at_default ? key.default_value : key.example);
        ExampleForm form = key.form;
        if (shipped) {
            form = key.default_value.empty() ? ExampleForm::CommentedOut : ExampleForm::Set;
        }
        // The form is chosen in the key table row: the comment stands behind the value, above the
        // line, or behind a line that is itself commented out.
        switch (form) {
        case ExampleForm::Set:
            text += padded(line) + "# " + comment(key) + "\n";
            break;
        case ExampleForm::DescribedAbove:
            // Here the comment names its key, since it stands on a line of its own and not behind
            // the setting it explains.
            text += "# " + std::string(key.name) + ": " + comment(key) + "\n" + line + "\n";
            break;
        case ExampleForm::CommentedOut:
            // The # in front is added before the padding and counts towards the column, so these
            // comments line up with those of the Set lines.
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
    // The five headings fix the order in which each row's cells are appended below. A vertical bar
    // inside a description would be read as a cell border, so the key table's texts must not
    // contain one.
    std::string table = "| Key | Type | Default | Allowed | What it does |\n|---|---|---|---|---|\n";
    for (const SettingKey& key : kSettingKeys) {
        // Appended piece by piece: GCC 12 at -O3 takes a prepend to a temporary for an overlapping copy.
        std::string shown_default = "—";
        // A real default is set in backquotes as something to type; the dash for a missing one
        // stays plain so that it is not taken for a value.
        if (!key.default_value.empty()) {
            shown_default = "`";
            shown_default += key.default_value;
            shown_default += "`";
        }
        table += "| `";
        table += std::string(key.name) + "` | " + type_name(key.type) + " | " + shown_default + " | " +
                 allowed_values(key) + " | " + std::string(key.description) + " |\n";
    }
    return table;
}

} // namespace Lanternwick
