// The line syntax of the settings file: comments, the first "=", trimming, boolean words, numbers and their
// failures, ranges, the last line winning, the hotkeys and their mode; and the note each line that is not
// taken as written leaves, with its line number.
#include "settings/settings_file.h"
#include "settings/settings_schema.h"
#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

namespace Lanternwick {
namespace {

// Feeds settings text to parse_settings_text and checks what comes back: the values by key, the
// hotkey fields held apart from them, and the notes in line order. The tables give one text per
// row with all that it must yield, so a row without notes is a claim too. Other tests carry the
// result on through take_setting_values into the options, where a rejected value has to leave the
// earlier one alone. The last test sets closest_setting beside a plain edit-distance reference
// built here.
struct Note {
    // Counted from 1, with blank and comment lines included.
    std::size_t line;
    // Only the start is compared, so a row can stop before wording it does not test, as "no value
    // after" does.
    std::string message_start;
};

struct TextCase {
    const char* label;
    std::string text;
    // Compared as a whole map, so a key that should have been dropped fails the row as much as a
    // missing one. The floats must match exactly.
    KeyValues key_values;
    // Left out, it claims that the text gives no notes at all.
    std::vector<Note> notes = {};
    // Empty means that no ToggleKey line took effect; 0 means that one did and turned the hotkey
    // off. "ToggleKey=" gives the first, "ToggleKey=Ctrl" the second.
    std::optional<std::uint32_t> toggle_key = std::nullopt;
};

void expect_notes(const SettingsText& settings, const std::vector<Note>& notes, const std::string& label) {
    // Stops here when the counts differ, as the loop would otherwise index past the end of
    // mistakes. ASSERT returns from this helper only, so the caller still goes on to its next row.
    ASSERT_EQ(settings.mistakes.size(), notes.size()) << label;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(settings.mistakes[i].line, notes[i].line) << label;
        // A message shorter than the expected start comes back whole from substr and compares
        // unequal; it does not throw.
        EXPECT_EQ(settings.mistakes[i].message.substr(0, notes[i].message_start.size()),
                  notes[i].message_start)
            << label << ": " << settings.mistakes[i].message;
    }
}

TEST(SettingsText, LinesGiveKeysAndNumbers) {
    const TextCase cases[] = {
        {"spaces around =", "Range = 750", {{"Range", 750.0f}}},
        {"tabs and CR trimmed", "\tRange\t=\t7.5\t\r", {{"Range", 7.5f}}},
        {"key in another case is an unknown key",
         "range=750",
         {{"range", 750.0f}},
         {{1, "unknown key; did you mean Range?"}}},
        {"unknown key kept and named",
         "NotAnOption=3",
         {{"NotAnOption", 3.0f}},
         {{1, "unknown key; ignored"}}},
        {"misspelt keys get the nearest",
         "ColorDefaultR=1\nRange2=300\nHighlightItem=0",
         {{"ColorDefaultR", 1.0f}, {"Range2", 300.0f}, {"HighlightItem", 0.0f}},
         {{1, "unknown key; did you mean ColourDefaultR?"},
          {2, "unknown key; did you mean Range?"},
          {3, "unknown key; did you mean HighlightItems?"}}},
        {"boolean words in any case",
         "HighlightItems=True\nHighlightPouches=YES\nHighlightCorpses=no\nHighlightOreVeins=FALSE",
         {{"HighlightItems", 1}, {"HighlightPouches", 1}, {"HighlightCorpses", 0}, {"HighlightOreVeins", 0}}},
        {"any number for a switch",
         "HighlightItems=2\nHighlightPouches=-1\nHighlightCorpses=0.0",
         {{"HighlightItems", 2.0f}, {"HighlightPouches", -1.0f}, {"HighlightCorpses", 0.0f}}},
        {"text after the number: the number is used and the line named",
         "Range=250m\nOutlineClosestDistance=3.5 units\nColourDefaultR=0.5abc\nHighlightItems=1x",
         {{"Range", 250.0f},
          {"OutlineClosestDistance", 3.5f},
          {"ColourDefaultR", 0.5f},
          {"HighlightItems", 1.0f}},
         {{1, "a number followed by other text; read as 250, the rest ignored"},
          {2, "a number followed by other text; read as 3.5, the rest ignored"},
          {3, "a number followed by other text; read as 0.5, the rest ignored"},
          {4, "a number followed by other text; read as 1, the rest ignored"}}},
        {"hexadecimal as strtof reads it",
         "Range=0x10\nOutlineClosestThickness=0x",
         {{"Range", 16.0f}, {"OutlineClosestThickness", 0.0f}},
         {{2, "a number followed by other text; read as 0, the rest ignored"}}},
        {"word that is no boolean", "HighlightItems=on", {}, {{1, "not true, false or a number"}}},
        {"word where a number goes", "Range=far", {}, {{1, "not a number"}}},
        {"comment after the value", "Range=12 # metres", {{"Range", 12.0f}}},
        {"# cuts the value", "Range=1#2", {{"Range", 1.0f}}},
        {"value only a comment", "Range=# none", {}, {{1, "no value after"}}},
        {"commented-out line and blank lines", "# Range=12\n\n   \n\t# x", {}},
        {"= inside a comment", "Range # =12", {}, {{1, "not a setting"}}},
        {"too large or small for a float, below the smallest normal one included",
         "Range=1e39\nOutlineClosestDistance=-1e39\nColourDefaultR=1e-50\nColourDefaultG=1e-40\n"
         "OutlineClosestAlpha=-1e-40\nUnknownKey=1e-40\nColourDefaultB=1.2e-38",
         {{"ColourDefaultB", 1.2e-38f}},
         {{1, "a number too large"},
          {2, "a number too large"},
          {3, "a number too large"},
          {4, "a number too large"},
          {5, "a number too large"},
          {6, "unknown key"}}},
        {"first = splits",
         "HighlightItems=1=2",
         {{"HighlightItems", 1.0f}},
         {{1, "a number followed by other text; read as 1"}}},
        {"no key", "=5", {}, {{1, "no key before"}}},
        {"no value", "Range=", {}, {{1, "no value after"}}},
        {"section titles and free text",
         "[General]\nfree text\n\n",
         {},
         {{1, "not a setting"}, {2, "not a setting"}}},
        {"last line wins, and the repeat is named",
         "Range=1\nRange=2\r\nRange=oops",
         {{"Range", 2.0f}},
         {{2, "Range is also set on line 1; the later line counts"}, {3, "not a number"}}},
        {"a spaced key line and the plain one appended after it",
         "HighlightEnabled = true   # note\nHighlightItems=1\nHighlightEnabled=false",
         {{"HighlightEnabled", 0.0f}, {"HighlightItems", 1.0f}},
         {{3, "HighlightEnabled is also set on line 1; the later line counts"}}},
        {"a repeat on a line noted already: one note says both",
         "Range=5\nRange=-3\nRange=4,5",
         {{"Range", 4.0f}},
         {{2, "-3 is outside the usual 1 to 10000; used as written; Range is also set on line 1; the later "
              "line counts"},
          {3, "decimal comma: read as 4; for 4.5 write a point; Range is also set on line 2"}}},
        {"CR LF lines", "Range=1\r\nHighlightItems=2\r\n", {{"Range", 1.0f}, {"HighlightItems", 2.0f}}},
        {"decimal comma: what was read is used and the point named",
         "OutlineFarthestAlpha=0,75\nRange=1,5\nHighlightItems=0,5",
         {{"OutlineFarthestAlpha", 0.0f}, {"Range", 1.0f}, {"HighlightItems", 0.0f}},
         {{1, "decimal comma: read as 0; for 0.75 write a point"},
          {2, "decimal comma: read as 1; for 1.5 write a point"},
          {3, "decimal comma: read as 0; for 0.5 write a point"}}},
        {"decimal comma and an unusual value",
         "Range=-2,5",
         {{"Range", -2.0f}},
         {{1, "decimal comma: read as -2; for -2.5 write a point"}}},
        {"unusual values are used as written and named",
         "Range=20000\nRange2=0\nColourDefaultR=2\nColourForbiddenG=-0.5\nOutlineFarthestAlpha=1.5\n"
         "OutlineClosestThickness=-3\nOutlineFarthestDistance=1e30\nColourDefaultB=inf\nOutlineClosestAlpha=-"
         "inf",
         {{"Range", 20000.0f},
          {"Range2", 0.0f},
          {"ColourDefaultR", 2.0f},
          {"ColourForbiddenG", -0.5f},
          {"OutlineFarthestAlpha", 1.5f},
          {"OutlineClosestThickness", -3.0f},
          {"OutlineFarthestDistance", 1e30f}},
         {{1, "20000 is outside the usual 1 to 10000; used as written"},
          {2, "unknown key"},
          {3, "2 is outside the usual 0 to 1; used as written"},
          {4, "-0.5 is outside the usual 0 to 1; used as written"},
          {5, "1.5 is outside the usual 0 to 1; used as written"},
          {6, "-3 is outside the usual 0 to 100; used as written"},
          {7, "1e+30 is outside the usual 0 to 100000; used as written"},
          {8, "not a finite number"},
          {9, "not a finite number"}}},
        {"the edges of the usual values pass without a note",
         "Range=1\nOutlineClosestDistance=100000\nColourDefaultR=0\nOutlineFarthestThickness=100\n"
         "OutlineFarthestAlpha=yes",
         {{"Range", 1.0f},
          {"OutlineClosestDistance", 100000.0f},
          {"ColourDefaultR", 0.0f},
          {"OutlineFarthestThickness", 100.0f},
          {"OutlineFarthestAlpha", 1.0f}}},
        {"no number a range can hold",
         "Range=nan\nOutlineClosestThickness=inf",
         {},
         {{1, "not a number"}, {2, "not a finite number"}}},
        {"ToggleKey name", "ToggleKey = f5", {}, {}, 0x74},
        {"ToggleKey unknown name turns the hotkey off",
         "ToggleKey=Ctrl+F1",
         {},
         {{1, "not a key name (names are F1 to F24, A to Z, 0 to 9, HOME"}},
         0},
        {"ToggleKey note says the key is off",
         "ToggleKey=Ctrl",
         {},
         {{1, "not a key name (names are F1 to F24, A to Z, 0 to 9, HOME, END, INSERT, DELETE, DEL, PAGEUP, "
              "PAGEDOWN, TAB, BACKSPACE, PAUSE, CAPSLOCK, SCROLLLOCK, NUMLOCK, SPACE, UP, DOWN, LEFT, RIGHT, "
              "NUMPAD0 to NUMPAD9); no hotkey now: no key switches highlighting"}},
         0},
        {"ToggleKey with text after a function key's number names the key taken",
         "ToggleKey=F5x\nToggleKey=f 7",
         {},
         {{1, "not exactly a key name; read as F5, which is the hotkey now"},
          {2,
           "not exactly a key name; read as F7, which is the hotkey now; ToggleKey is also set on line 1"}},
         0x76},
        {"ToggleKey empty is skipped", "ToggleKey=", {}, {{1, "no value after"}}},
        {"ToggleKey last line wins",
         "ToggleKey=F2\nToggleKey=Home",
         {},
         {{2, "ToggleKey is also set on line 1; the later line counts"}},
         0x24},
        {"ToggleKey in another case is an unknown key",
         "togglekey=5",
         {{"togglekey", 5.0f}},
         {{1, "unknown key; did you mean ToggleKey?"}}},
    };
    for (const auto& c : cases) {
        // Each row is parsed afresh, so a repeat can only come from lines within the same text.
        const SettingsText settings = parse_settings_text(c.text);
        EXPECT_EQ(settings.key_values, c.key_values) << c.label;
        // Compares the optionals themselves, so an unset key and a key of 0 count as different.
        EXPECT_EQ(settings.toggle_key, c.toggle_key) << c.label;
        expect_notes(settings, c.notes, c.label);
    }
}

TEST(SettingsText, DumpKeyAndHotkeyMode) {
    struct Case {
        std::string text;
        // As with the toggle key, 0 is a result and empty is none: "DumpKey=0" and "DumpKey=Ctrl"
        // both give 0, but only the second leaves a note.
        std::optional<std::uint32_t> report_key;
        // A word that is no mode leaves the earlier one: hold followed by press stays Hold, and
        // the two lines give one note.
        std::optional<HotkeyMode> mode;
        // Only the number of notes is checked here, not their lines or wording.
        std::size_t notes;
    };
    const Case cases[] = {
        {"DumpKey=F9", 0x78, std::nullopt, 0},
        {"DumpKey=0", 0, std::nullopt, 0}, // none, not the digit key
        {"DumpKey=Ctrl", 0, std::nullopt, 1},
        {"DumpKey=F9 please", 0x78, std::nullopt, 1},
        {"HotkeyMode=hold", std::nullopt, HotkeyMode::Hold, 0},
        {"HotkeyMode = Toggle", std::nullopt, HotkeyMode::Toggle, 0},
        {"HotkeyMode=hold\nHotkeyMode=press", std::nullopt, HotkeyMode::Hold, 1},
    };
    for (const auto& c : cases) {
        const SettingsText settings = parse_settings_text(c.text);
        EXPECT_EQ(settings.report_key, c.report_key) << c.text;
        EXPECT_EQ(settings.hotkey_mode, c.mode) << c.text;
        EXPECT_EQ(settings.mistakes.size(), c.notes) << c.text;
        // Hotkey lines must stay out of the numeric map, even "DumpKey=0", whose value would also
        // read as a number.
        EXPECT_TRUE(settings.key_values.empty()) << c.text;
    }
}

TEST(SettingsText, NotesQuoteTheLineAsWrittenCutToEightyCharacters) {
    const SettingsText settings =
        parse_settings_text("\n  Range2 = 300   # near\r\n" + std::string(200, 'x'));
    // Both notes are indexed below, so the test has to stop if either is absent.
    ASSERT_EQ(settings.mistakes.size(), 2u);
    EXPECT_EQ(settings.mistakes[0].line, 2u);
    // The indent and the carriage return are gone, but the inner spaces and the comment stay, so
    // the player can find the line again.
    EXPECT_EQ(settings.mistakes[0].text, "Range2 = 300   # near");
    EXPECT_EQ(settings.mistakes[1].line, 3u);
    // The dots come on top of the eighty characters, which makes the quoted text 83 long.
    EXPECT_EQ(settings.mistakes[1].text, std::string(80, 'x') + "...");
}

TEST(SettingsText, ByteOrderMarkIsSkippedAndUtf16Refused) {
    // The R ends the hex escape before it, as it is no hex digit. A key starting with A to F would
    // be drawn into the escape.
    const SettingsText marked = parse_settings_text("\xEF\xBB\xBFRange=450\nHighlightItems=0\n");
    // If the mark stayed on the first key, Range would be missing here and an unknown key would be
    // noted.
    EXPECT_EQ(marked.key_values, (KeyValues{{"Range", 450.0f}, {"HighlightItems", 0.0f}}));
    EXPECT_TRUE(marked.mistakes.empty());

    // UTF-16 in both byte orders with a mark, then little-endian without one. The lengths are
    // passed because the text holds zero bytes, at which a plain literal would be cut. "\0001" is
    // a zero byte followed by the digit 1, since an octal escape takes at most three digits.
    for (const std::string& text :
         {std::string("\xFF\xFER\0a\0n\0g\0e\0=\0001\0", 16),
          std::string("\xFE\xFF\0R\0a\0n\0g\0e\0=\0001", 16), std::string("R\0a\0n\0g\0e\0=\0001\0", 14)}) {
        const SettingsText refused = parse_settings_text(text);
        // Refusal covers the whole text: no values and no notes by line, only the refused field is
        // set.
        EXPECT_TRUE(refused.refused.has_value());
        EXPECT_TRUE(refused.key_values.empty());
        EXPECT_TRUE(refused.mistakes.empty());
    }
}

// A locale with a decimal comma must not change how "0.5" reads.
TEST(SettingsText, NumbersReadTheSameInAnyLocale) {
    // A null name only asks for the current locale. The answer is copied because a later setlocale
    // call may overwrite the string it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    // Locale names differ between systems, so several spellings are tried and the first one
    // accepted is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE"}) {
        // A failed call returns null and changes nothing; a successful one switches the whole
        // process at once.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        // Nothing has to be restored on this way out, as no setlocale call took effect.
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    const SettingsText settings = parse_settings_text("OutlineFarthestAlpha=0.5\nToggleKey=insert\n");
    // Put back before the checks, since at() throws when the key is missing and would leave the
    // other tests in this locale.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(settings.key_values.at("OutlineFarthestAlpha"), 0.5f) << chosen;
    EXPECT_EQ(settings.toggle_key, 0x2Du) << chosen;
    // A reader that expects a comma would stop at the point, giving 0 and a note about the text
    // after the number.
    EXPECT_TRUE(settings.mistakes.empty()) << chosen;
}

struct SwitchCase {
    const char* value;
    // The starting value shows whether the text set the option or left it alone: "on" appears with
    // both starts and changes neither.
    bool before;
    bool after;
};

// What a value does to a boolean option that it is read into.
TEST(SettingsText, ValuesSetSwitches) {
    // Any number other than zero turns a switch on, negative ones included. So does nan, which is
    // not equal to zero, although Range=nan gives no value in the table above. The words on and
    // off are not among the boolean words, so "off" leaves a switch that is on as it was.
    const SwitchCase cases[] = {
        {"2", false, true},   {"-1", false, true}, {"0", true, false},   {"0.0", true, false},
        {"yes", false, true}, {"No", true, false}, {"nan", false, true}, {"on", true, true},
        {"on", false, false}, {"off", true, true},
    };
    for (const auto& c : cases) {
        SettingValues values = default_setting_values();
        // A reference into values, so what take_setting_values writes there shows up in field.
        bool& field = setting_value<SettingId::HighlightItems>(values);
        field = c.before;
        take_setting_values(values, parse_settings_text(std::string("HighlightItems=") + c.value));
        EXPECT_EQ(field, c.after) << c.value << " on " << c.before;
    }
}

TEST(SettingsText, ColourComponentsAreSetOnlyWhenGiven) {
    Settings settings;
    // Green is left out for the forbidden colour and set only for the default one, so a mix-up
    // between the two colours would show as 0 in place of 0.5.
    take_setting_values(settings.values, parse_settings_text("ColourForbiddenR=0.25\nColourForbiddenB=2\n"
                                                             "ColourForbiddenA=0\nColourDefaultG=0"));
    const LinearColour colour = forbidden_colour(settings);
    EXPECT_EQ(colour.r, 0.25f);
    EXPECT_EQ(colour.g, 0.5f);
    EXPECT_EQ(colour.b, 2.0f); // as written: an HDR colour
    EXPECT_EQ(colour.a, 1.0f); // the file sets no alpha
}

// The nearest-key suggestion works out only what it needs of the edit distance; it must suggest exactly
// what the whole distance table would. The reference here is the plain table.
std::size_t full_edit_distance(std::string_view a, std::string_view b) {
    // One row stands in for the whole table: after round i, row[j] is the distance between the
    // first i characters of a and the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        // From an empty a, reaching j characters takes j insertions.
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's row[j - 1], which the next line and then the inner loop
        // overwrite.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Has to be read before row[j] is replaced, as it becomes the diagonal of the next
            // column.
            const std::size_t above = row[j];
            // Case does not count, so "range" is at distance 0 from Range. The casts matter
            // because tolower is undefined for a negative char.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The cheapest of dropping a character of a, adding one of b, or replacing one.
            // Swapped neighbours have no step of their own: "Rnage" is 2 away from Range.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::optional<std::string_view> reference_closest(std::string_view name) {
    // An empty name or one above 40 characters gets no suggestion, however near a key might be.
    if (name.empty() || name.size() > 40) {
        return std::nullopt;
    }
    std::optional<std::string_view> best;
    // Means nothing until best is set, which is why the comparison below asks for best first.
    std::size_t best_distance = 0;
    for (const SettingKey& key : kSettingKeys) {
        const std::size_t distance = full_edit_distance(name, key.name);
        // Longer keys allow more edits: Range with 5 characters allows 1, OutlineClosestAlpha with
        // 19 allows 1 + 19 / 8 = 3. The strict comparison keeps the earlier key on a tie, so the
        // order of kSettingKeys is part of the expected result.
        if (distance <= 1 + key.name.size() / 8 && (!best || distance < best_distance)) {
            best = key.name;
            best_distance = distance;
        }
    }
    return best;
}

TEST(SettingsText, NearestKeyIsTheOneTheWholeDistanceTableGives) {
    // Names on both sides of the limits: 40 and 41 characters for the length, and
    // OutlineClosestAlpha with four extra characters, one more than its limit of 3.
    std::vector<std::string> names = {"",
                                      "range",
                                      "Rang",
                                      "Rnage",
                                      "HighlightEnabeld",
                                      "ColourDefaultX",
                                      "OutlineClosestAlphaXXXX",
                                      std::string(40, 'a'),
                                      std::string(41, 'a')};
    // Every key with one to four edits at every place: deleted, replaced, inserted, swapped, repeated.
    for (const SettingKey& key : kSettingKeys) {
        const std::string name(key.name);
        for (std::size_t at = 0; at < name.size(); ++at) {
            std::string deleted = name;
            deleted.erase(at, 1);
            std::string replaced = name;
            replaced[at] = '#';
            std::string inserted = name;
            inserted.insert(at, "zq");
            std::string swapped = name;
            // The index wraps round, so at the last place the last character is swapped with the
            // first.
            std::swap(swapped[at], swapped[(at + 1) % name.size()]);
            // Keeps the first at characters and replaces the rest, so short cuts lie far from the
            // key and late ones close to it.
            std::string cut = name.substr(0, at) + "xyz";
            // Seven names for each place, so Range alone adds 35. The last two add a further edit
            // to a swap and to a deletion, at the end and at the front.
            names.insert(names.end(),
                         {deleted, replaced, inserted, swapped, cut, swapped + "Q", "Q" + deleted});
        }
    }
    for (const std::string& name : names) {
        // Compares optionals, so suggesting a key where the reference has none fails just as a
        // different key does.
        EXPECT_EQ(closest_setting(name), reference_closest(name)) << name;
    }
}

} // namespace
} // namespace Lanternwick
