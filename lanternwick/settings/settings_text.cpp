/*
 * Parses the text of the settings file into a SettingsText and notes lines it could not take as
 * written. parse_settings_text turns away unreadable text, drops the UTF-8 mark and gives each
 * line to a fresh LineReader, which splits it at the first equals sign, looks the key up and picks
 * the reader for the row's type. Values, notes and the line each key was last set on gather in the
 * one SettingsText, so lines must come in file order for the last one to win.
 */
#include "settings/settings_text.h"

#include "settings/ascii.h"
#include "settings/key_name.h"
#include "settings/settings_schema.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Lanternwick {
namespace {

// A note quotes at most this much of its line.
constexpr std::size_t kQuotedLength = 80;

// The carriage return counts as a blank, so that files with CR LF line ends read like those with
// LF alone. Text of nothing but blanks gives an empty view.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// F1 to F24 by their virtual-key codes 0x70 to 0x87; only those are read with slack.
std::string function_key_name(std::uint32_t code) {
    return "F" + std::to_string(code - 0x6F);
}

std::string usual_text(const SettingKey& key) {
    return number_text(key.min) + " to " + number_text(key.max);
}

// The whole value must be the word, in any case of letters. The words come back as 1 and 0 so that
// callers can store them like numbers.
std::optional<float> boolean_word(std::string_view value) {
    const std::string lower = ascii_lowered(value);
    if (lower == "true" || lower == "yes") {
        return 1.0f;
    }
    if (lower == "false" || lower == "no") {
        return 0.0f;
    }
    return std::nullopt;
}

// "0,75" where "0.75" was meant: digits, a comma right where the number stopped, and a digit after it.
// Gives the number as it was probably meant.
std::optional<std::string> decimal_comma(std::string_view value, std::size_t read_length) {
    const std::string_view read = value.substr(0, read_length);
    const std::string_view digits = read.starts_with('-') || read.starts_with('+') ? read.substr(1) : read;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit) ||
        read_length + 1 >= value.size() || value[read_length] != ',' || !is_digit(value[read_length + 1])) {
        return std::nullopt;
    }
    std::size_t end = read_length + 1;
    while (end < value.size() && is_digit(value[end])) {
        ++end;
    }
    std::string meant(value.substr(0, end));
    meant[read_length] = '.';
    return meant;
}

// Reads one line and is then done with: noted_ tells whether this line has a note yet, so a reader
// must not be used for a second line. It holds only a view of the line, whose text must outlive
// it.
class LineReader {
public:
    LineReader(std::string_view line, std::size_t number, SettingsText& into)
        : line_(line), number_(number), into_(into) {}

    void read() {
        // A # starts a comment anywhere in the line, even inside a value, so no value can contain
        // one.
        const std::string_view body = line_.substr(0, line_.find('#'));
        if (trim(body).empty()) {
            return; // blank or comment
        }
        // Only the first equals sign splits the line; later ones belong to the value, so
        // "Range=5=6" has the value "5=6".
        const auto equals = body.find('=');
        if (equals == std::string_view::npos) {
            note("not a setting (Key=value), a comment or a blank line; ignored");
            return;
        }
        const std::string_view key = trim(body.substr(0, equals));
        const std::string_view value = trim(body.substr(equals + 1));
        if (key.empty()) {
            note("no key before \"=\"; ignored");
            return;
        }
        if (value.empty()) {
            note("no value after \"=\"; ignored");
            return;
        }
        const SettingKey* row = find_setting(key);
        if (row == nullptr) {
            read_unknown(key, value);
            return;
        }
        switch (row->type) {
        case SettingType::Hotkey:
            read_hotkey(*row, value);
            return;
        case SettingType::Mode:
            read_mode(*row, value);
            return;
        case SettingType::Switch:
        case SettingType::Number:
            read_number(*row, value);
            return;
        }
    }

private:
    bool listing() const { return into_.mistakes.size() < kListedMistakes; }

    // Past the limit of listed mistakes a note is only counted, which bounds the memory and the
    // log lines a bad file can cost. noted_ is set in both cases, so that note_repeat does not
    // count the same line twice.
    void note(std::string message) {
        noted_ = true;
        if (!listing()) {
            ++into_.unlisted_mistakes;
            return;
        }
        // The quote is taken from the whole line, comment included, and cut by bytes, so it may
        // end inside a UTF-8 sequence.
        std::string_view text = trim(line_);
        std::string quoted(text.substr(0, kQuotedLength));
        if (text.size() > kQuotedLength) {
            quoted += "...";
        }
        into_.mistakes.push_back(SettingsMistake{number_, std::move(quoted), std::move(message)});
    }

    // Unknown keys keep their number, as they always have, and are counted; they do nothing.
    void read_unknown(std::string_view key, std::string_view value) {
        if (const auto word = boolean_word(value)) {
            into_.key_values[std::string(key)] = *word;
        } else if (const auto number = leading_number(value); number && !number->overflow) {
            into_.key_values[std::string(key)] = number->value;
        }
        // The search for a near key runs over the whole key table, so it is left out once the note
        // would only be counted.
        const auto near = listing() ? closest_setting(key) : std::nullopt;
        note(near ? "unknown key; did you mean " + std::string(*near) + "? ignored" : "unknown key; ignored");
    }

    void read_hotkey(const SettingKey& row, std::string_view value) {
        std::optional<std::uint32_t>& field =
            row.id == SettingId::DumpKey ? into_.report_key : into_.toggle_key;
        // Must come before the parse: 0 is also the name of a digit key, and for the report key it
        // means none. The field is set to 0 instead of left empty, which keeps "switched off"
        // apart from "not in the file".
        if (row.id == SettingId::DumpKey && value == kNoKeyValue) {
            field = 0;
            return;
        }
        // The field is overwritten even when the name is unknown, so a bad line also undoes a good
        // one above it. Modes and numbers differ: their bad lines are skipped and the earlier
        // value stays.
        field = parse_key_name(value);
        const bool report = row.id == SettingId::DumpKey;
        if (*field == 0) {
            note("not a key name (names are " + accepted_key_names() + "); " +
                 (report ? "no report key now: no key writes the report"
                         : "no hotkey now: no key switches highlighting"));
        } else if (!key_code_of_name(value)) {
            // Text behind a function key's number ("F1x", "F 5") is let through, as it always was.
            note("not exactly a key name; read as " + function_key_name(*field) + ", which is the " +
                 (report ? "report key" : "hotkey") + " now");
        }
        note_repeat(row);
    }

    void read_mode(const SettingKey& row, std::string_view value) {
        const std::string lower = ascii_lowered(value);
        if (lower == "toggle") {
            into_.hotkey_mode = HotkeyMode::Toggle;
        } else if (lower == "hold") {
            into_.hotkey_mode = HotkeyMode::Hold;
        } else {
            // Returning here keeps the line out of key_lines, so a later good line is not told
            // that it repeats this one.
            note("expects toggle or hold; the line is skipped");
            return;
        }
        note_repeat(row);
    }

    void read_number(const SettingKey& row, std::string_view value) {
        // The words are taken for Number keys too: "Range=no" stores 0 and is noted as outside the
        // usual 1 to 10000.
        if (const auto word = boolean_word(value)) {
            note_unusual(row, *word);
            store(row, *word);
            return;
        }
        const auto number = leading_number(value);
        if (!number) {
            note(row.type == SettingType::Switch ? "not true, false or a number; the line is skipped"
                                                 : "not a number; the line is skipped");
            return;
        }
        // Tested before the value is used, since value holds no usable number after an overflow.
        if (number->overflow) {
            note("a number too large or too small for a float; the line is skipped");
            return;
        }
        const float used = number->value;
        // from_chars accepts "nan" and "inf", so text like that gets this far and is turned away
        // here for Number keys.
        if (row.type == SettingType::Number) {
            if (std::isnan(used)) {
                note("not a number; the line is skipped");
                return;
            }
            if (std::isinf(used)) {
                note("not a finite number; the line is skipped");
                return;
            }
        }
        // The comma is tested before the general case, which would match it as well. The number
        // before the comma is still what counts: "0,75" stores 0, and the note offers 0.75. The
        // usual range is checked only when neither case applies, which leaves the line with one
        // note.
        if (const auto meant = decimal_comma(value, number->length)) {
            note("decimal comma: read as " + number_text(used) + "; for " + *meant + " write a point");
        } else if (number->length < value.size()) {
            // "5m", "0.5abc": the number at the front counts and the rest is dropped, which may not be what
            // was meant.
            note("a number followed by other text; read as " + number_text(used) + ", the rest ignored");
        } else {
            note_unusual(row, used);
        }
        store(row, used);
    }

    // A number outside the key's usual values is used as written; the note says so, in case it was a slip.
    void note_unusual(const SettingKey& row, float used) {
        // Both bounds are themselves usual values, so a Range of 1 or 10000 gets no note.
        if (row.type == SettingType::Number && (used < row.min || used > row.max)) {
            note(number_text(used) + " is outside the usual " + usual_text(row) + "; used as written");
        }
    }

    // Keeps the line's number; the last line with a key wins, and a key set again is named with the line
    // that set it before (after any other note on the line, in the same note).
    void store(const SettingKey& row, float number) {
        into_.key_values[std::string(row.name)] = number;
        note_repeat(row);
    }

    void note_repeat(const SettingKey& row) {
        const auto [earlier, first] = into_.key_lines.try_emplace(std::string(row.name), number_);
        if (first) {
            return;
        }
        const std::size_t before = std::exchange(earlier->second, number_);
        const std::string message = repeated_key_message(row.name, before);
        if (!noted_) {
            // The line number is compared because a note past the limit was not stored; the last
            // listed mistake then belongs to an earlier line and must not get this message.
            note(message);
        } else if (!into_.mistakes.empty() && into_.mistakes.back().line == number_) {
            // One note per line: this is said in the note the line has already.
            into_.mistakes.back().message += "; " + message;
        }
    }

    std::string_view line_;
    std::size_t number_;
    SettingsText& into_;
    bool noted_ = false;
};

} // namespace

// Reads the number at the front of the text as strtof would, but without the locale, so the point
// is the decimal sign on every system. Leading blanks are not skipped; the text must come trimmed.
std::optional<LeadingNumber> leading_number(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    // from_chars takes no plus sign, so the sign is read by hand. A second one is refused below,
    // or "+-5" would pass as -5.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    if (begin == end || *begin == '+' || *begin == '-') {
        return std::nullopt;
    }
    float value = 0.0f;
    std::from_chars_result result{begin, std::errc::invalid_argument};
    const bool hex_prefix = end - begin >= 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X');
    // from_chars wants hexadecimal digits without their prefix, so "0x1F" is read from the 1 and
    // gives 31. A sign behind the prefix is kept from it, so "0x-5" falls through to the lone 0.
    if (hex_prefix && end - begin >= 3 && begin[2] != '+' && begin[2] != '-') {
        result = std::from_chars(begin + 2, end, value, std::chars_format::hex);
    }
    if (hex_prefix && result.ec == std::errc::invalid_argument) {
        // "0x" without hexadecimal digits: strtof reads the 0 alone.
        value = 0.0f;
        result = {begin + 1, std::errc()};
    } else if (!hex_prefix) {
        result = std::from_chars(begin, end, value, std::chars_format::general);
    }
    if (result.ec == std::errc::invalid_argument) {
        return std::nullopt;
    }
    LeadingNumber number;
    number.value = negative ? -value : value;
    // Counted from the start of the text, so the sign and the prefix are included: "-0x10" has
    // length 5. Callers compare this with the size of the value to find trailing text.
    number.length = static_cast<std::size_t>(result.ptr - text.data());
    // strtof reports a range error for a result below the smallest normal float (1e-40) as for one that
    // does not fit at all.
    const bool subnormal = value != 0.0f && std::fpclassify(value) == FP_SUBNORMAL;
    number.overflow = result.ec == std::errc::result_out_of_range || subnormal;
    return number;
}

std::string repeated_key_message(std::string_view key, std::size_t earlier_line) {
    return std::string(key) + " is also set on line " + std::to_string(earlier_line) +
           "; the later line counts";
}

// The number is the line's place in the file, counted from 1; notes and repeats name it. The line
// comes without its line feed.
void parse_settings_line(std::string_view line, std::size_t number, SettingsText& into) {
    LineReader(line, number, into).read();
}

std::optional<std::string> unreadable_settings_reason(std::string_view contents) {
    if (contents.starts_with("\xFF\xFE") || contents.starts_with("\xFE\xFF")) {
        return "it is UTF-16 text; save it as UTF-8";
    }
    // Catches UTF-16 without a byte order mark, where plain ASCII letters each carry a zero byte.
    if (contents.find('\0') != std::string_view::npos) {
        return "it holds zero bytes (UTF-16 text?); save it as UTF-8";
    }
    return std::nullopt;
}

SettingsText parse_settings_text(std::string_view text) {
    SettingsText result;
    if (auto reason = unreadable_settings_reason(text)) {
        result.refused = std::move(reason);
        return result;
    }
    // Left in place, the mark would become part of the first key, which would then be unknown.
    if (text.starts_with(kUtf8Mark)) {
        text.remove_prefix(kUtf8Mark.size());
    }
    std::size_t number = 1;
    // Blank and comment lines are numbered too, so the numbers match an editor's. A last line
    // without a line feed is still read, and a line feed at the very end starts no further line.
    while (!text.empty()) {
        const auto end = text.find('\n');
        parse_settings_line(text.substr(0, end), number++, result);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return result;
}

std::string number_text(float value) {
    // Whole numbers print without a point or exponent, 500 as "500"; the bounds keep the cast
    // within long long. The rest, such as 0.75, takes the shortest form that reads back as the
    // same float. NaN fails these comparisons and goes that way too.
    if (value > -1e15f && value < 1e15f && value == std::trunc(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

} // namespace Lanternwick
