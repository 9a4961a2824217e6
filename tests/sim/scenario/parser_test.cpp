// The scenario format: mistakes are reported with their line and field, never replaced by a default; a
// valid scenario arrives in the form the runner plays.
#include "sim/scenario/format/format_words.h"
#include "sim/scenario/format/json_document.h"
#include "sim/scenario/format/scenario.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace Lanternwick::Sim {
namespace {

// Two kinds of test feed literal scenario texts to parse_scenario. A table of broken texts drives
// one parameterised test, which catches the ScenarioError and compares its line and part of its
// message with the row. The remaining tests parse short texts that are mostly valid and inspect
// the returned Scenario: shorthands, event order, the range of the seed and the scenario lines
// kept for settings. The tests share no state, so each text has to carry whatever its case needs.
struct BadScenario {
    // Shown when a row fails and also turned into the test's name, where each character other than
    // a letter or digit becomes an underscore. Two names that differ only in punctuation would
    // collide, and gtest refuses duplicate names.
    const char* name;
    const char* text;
    int line;
    const char* message; // a part of the error text
};

const BadScenario kBadScenarios[] = {
    {"unknown top-level field", "{\n  \"ticks\": 60,\n  \"tickz\": 60\n}\n", 3, "unknown field \"tickz\""},
    {"unknown field of an object",
     "{\n  \"world\": {\n    \"objects\": [\n      { \"id\": \"a\", \"kind\": \"chest\",\n        "
     "\"colour\": 1 }\n"
     "    ]\n  }\n}\n",
     5, "unknown field \"colour\" in world.objects[0]"},
    {"unknown field of an event",
     "{\n  \"events\": [\n    { \"tick\": 2, \"do\": \"press\",\n      \"key\": \"F1\", \"id\": \"x\" }\n  "
     "]\n}\n",
     4, "unknown field \"id\" in events[0]"},
    {"integer given as text", "{\n  \"ticks\": \"sixty\"\n}\n", 2,
     "ticks: expected an integer, got a string"},
    {"location that is not three numbers",
     "{\n  \"world\": { \"objects\": [\n    { \"id\": \"a\", \"kind\": \"chest\",\n      \"location\": [1, "
     "2] }\n"
     "  ] }\n}\n",
     4, "world.objects[0].location: expected an array of three numbers"},
    {"boolean given as a number", "{\n  \"world\": {\n    \"player\": { \"present\": 1 }\n  }\n}\n", 3,
     "world.player.present: expected true or false"},
    {"trailing comma", "{\n  \"events\": [\n    { \"tick\": 5, \"do\": \"run_sensor\" },\n  ]\n}\n", 4,
     "malformed JSON"},
    {"unterminated document", "{\n  \"ticks\": 60,\n  \"world\": {\n", 3, "malformed JSON"},
    {"field given twice", "{\n  \"ticks\": 60,\n  \"seed\": 1,\n  \"ticks\": 90\n}\n", 4,
     "field \"ticks\" is given twice"},
    {"unknown event", "{\n  \"events\": [\n    { \"tick\": 5,\n      \"do\": \"explode\" }\n  ]\n}\n", 4,
     "unknown event \"explode\""},
    {"unknown key name",
     "{\n  \"events\": [\n    { \"tick\": 5, \"do\": \"press\",\n      \"key\": \"F25\" }\n  ]\n}\n", 4,
     "\"F25\" is not a key name"},
    {"event after the last tick",
     "{\n  \"ticks\": 60,\n  \"events\": [ { \"tick\": 61, \"do\": \"run_sensor\" } ]\n}\n", 3,
     "events[0].tick: must be from 1 to 60"},
    {"word outside its list",
     "{\n  \"world\": { \"characters\": [\n    { \"id\": \"c\",\n      \"state\": \"sleeping\" }\n  ] }\n}\n",
     4, "\"sleeping\" is not one of \"alive\", \"defeated\", \"dead\""},
    {"both contents and slots",
     "{\n  \"world\": { \"objects\": [\n    { \"id\": \"a\", \"kind\": \"chest\", \"contents\": [],\n"
     "      \"slots\": [] }\n  ] }\n}\n",
     4, "give either \"contents\" or \"slots\""},
    {"id named before it is spawned",
     "{\n  \"events\": [\n    { \"tick\": 5, \"do\": \"kill\", \"id\": \"later\" },\n"
     "    { \"tick\": 9, \"do\": \"spawn\", \"character\": { \"id\": \"later\" } }\n  ]\n}\n",
     3, "names \"later\""},
    {"id defined twice",
     "{\n  \"world\": { \"objects\": [\n    { \"id\": \"a\", \"kind\": \"chest\" },\n"
     "    { \"id\": \"a\", \"kind\": \"pouch\" }\n  ] }\n}\n",
     4, "id \"a\" is defined twice"},
    {"object without kind or class", "{\n  \"world\": { \"objects\": [\n    { \"id\": \"a\" }\n  ] }\n}\n", 3,
     "missing field \"kind\" or \"class\""},
    {"not an object at the top", "[1, 2]\n", 1, "expected an object"},
    {"expectation naming an unknown id",
     "{\n  \"ticks\": 60,\n  \"expect\": [\n    { \"tick\": 30, \"not_outlined\": [\"ghost\"] }\n  ]\n}\n", 4,
     "expectation at tick 30 names \"ghost\""},
    {"expectation with a stencil out of range",
     "{\n  \"world\": { \"objects\": [ { \"id\": \"a\", \"kind\": \"chest\" } ] },\n  \"expect\": [\n"
     "    { \"tick\": 30,\n      \"outlined\": { \"a\": 300 } }\n  ]\n}\n",
     5, "expect[0].outlined.a"},
    {"expectation without anything to check", "{\n  \"expect\": [\n    { \"tick\": 30 }\n  ]\n}\n", 3,
     "needs \"outlined\" or \"not_outlined\""},
    {"expectation after the last tick",
     "{\n  \"ticks\": 60,\n  \"expect\": [ { \"tick\": 61, \"not_outlined\": [] } ]\n}\n", 3,
     "expect[0].tick"},
    {"old world's id after a level change",
     "{\n  \"world\": { \"objects\": [ { \"id\": \"a\", \"kind\": \"chest\" } ] },\n  \"events\": [\n"
     "    { \"tick\": 5, \"do\": \"change_level\" },\n    { \"tick\": 9, \"do\": \"destroy\", \"id\": \"a\" "
     "}\n  ]\n}\n",
     5, "names \"a\""},
    {"level change without a player",
     "{\n  \"events\": [\n    { \"tick\": 5, \"do\": \"change_level\",\n"
     "      \"world\": { \"player\": { \"present\": false } } }\n  ]\n}\n",
     4, "a level change always brings a player"},
    {"number beyond what a number holds", "{\n  \"game\": {\n    \"sensor_radius\": 1e999 }\n}\n", 3,
     "game.sensor_radius: the number 1e999 is out of range"},
    {"whole number beyond 64 bits", "{\n  \"ticks\": 60,\n  \"seed\": 99999999999999999999999\n}\n", 3,
     "seed: must be a whole number from 0 to 18446744073709551615"},
    {"negative seed", "{\n  \"seed\": -1\n}\n", 2, "seed: must be from 0 to"},
    {"mistake after comments keeps its line",
     "{\n  // how long\n  /* the run\n     lasts */\n  \"ticks\": \"long\" // ticks\n}\n", 5,
     "ticks: expected an integer, got a string"},
    {"comment left open", "{\n  \"ticks\": 60\n  /* never closed\n}\n", 4, "malformed JSON"},
    {"read-only way outside its list",
     "{\n  \"events\": [ { \"tick\": 2, \"do\": \"settings_read_only\", \"read_only\": true,\n"
     "    \"by\": \"glue\" } ]\n}\n",
     3, "events[0].by: \"glue\" is not one of \"permissions\", \"immutable\""},
    {"read-only way with writing given back",
     "{\n  \"events\": [ { \"tick\": 2, \"do\": \"settings_read_only\", \"read_only\": false,\n"
     "    \"by\": \"immutable\" } ]\n}\n",
     3, "events[0].by: goes with \"read_only\": true"},
    {"class loading late twice",
     "{\n  \"game\": { \"late_classes\": [ \"/Script/Angelscript.HumanFists\" ],\n    \"late_class_groups\": "
     "[ "
     "{ \"tick\": 9,\n      \"classes\": [ \"/Script/Angelscript.HumanFists\" ] } ] }\n}\n",
     4,
     "game.late_class_groups[0].classes[0]: \"/Script/Angelscript.HumanFists\" loads late already (line 2)"},
    {"late group without a tick",
     "{\n  \"game\": { \"late_class_groups\": [\n    { \"classes\": [ \"/Script/Angelscript.HumanFists\" ] } "
     "] "
     "}\n}\n",
     3, "missing field \"tick\" in game.late_class_groups[0]"},
    {"late group without classes",
     "{\n  \"game\": { \"late_class_groups\": [\n    { \"tick\": 5,\n      \"classes\": [] } ] }\n}\n", 4,
     "game.late_class_groups[0].classes: a group needs at least one class"},
    {"function child that is a path",
     "{\n  \"world\": { \"interactive_classes\": [\n    { \"name\": \"BP_A_C\", \"super\": \"BP_Chest_C\",\n"
     "      \"functions\": [ \"BP_A_C:Open\" ] } ] }\n}\n",
     4, "world.interactive_classes[0].functions[0]: \"BP_A_C:Open\" is not a function name"},
    {"function child given twice",
     "{\n  \"world\": { \"character_classes\": [\n    { \"name\": \"BP_A_C\",\n"
     "      \"functions\": [ \"Howl\", \"Howl\" ] } ] }\n}\n",
     4, "world.character_classes[0].functions[1]: \"Howl\" is given twice"},
    {"copies of a character at a reused address",
     "{\n  \"world\": { \"characters\": [ { \"id\": \"a\" } ] },\n  \"events\": [\n"
     "    { \"tick\": 2, \"do\": \"destroy\", \"id\": \"a\" },\n    { \"tick\": 3, \"do\": \"reuse\", "
     "\"id\": "
     "\"a\",\n      \"character\": { \"id\": \"b\", \"count\": 2 } } ]\n}\n",
     6, "a reused address holds one character"},
    {"character copies spread negative",
     "{\n  \"world\": { \"characters\": [\n    { \"id\": \"a\", \"count\": 3,\n      \"spread\": -1 } ] "
     "}\n}\n",
     4, "world.characters[0].spread: must not be negative"},
    {"character copy named before its group exists",
     "{\n  \"events\": [\n    { \"tick\": 2, \"do\": \"kill\", \"id\": \"a.2\" },\n"
     "    { \"tick\": 3, \"do\": \"spawn\", \"character\": { \"id\": \"a\", \"count\": 2 } } ]\n}\n",
     3, "names \"a.2\""},
    {"nesting far too deep",
     "{\n  \"world\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\n}\n",
     2, "nested deeper than 32 levels"},
};

// gtest finds this overload through the argument's namespace and uses it wherever it prints the
// parameter. Without it the struct would be shown as raw bytes, mostly pointer values that tell
// the reader nothing.
void PrintTo(const BadScenario& bad, std::ostream* out) {
    *out << bad.name;
}

class ScenarioParserErrors : public testing::TestWithParam<BadScenario> {};

// Runs once per row. Only ScenarioError is caught, so an exception of another type leaves the body
// and gtest reports it as a failure. A text that parses without an exception reaches FAIL, which
// ends the test with the accepted text in its output.
TEST_P(ScenarioParserErrors, NameTheLineAndTheField) {
    const BadScenario& bad = GetParam();
    try {
        parse_scenario(bad.text);
        FAIL() << "accepted: " << bad.text;
    } catch (const ScenarioError& error) {
        // Both checks are EXPECT, so a wrong line does not hide a wrong message, and each prints
        // the full error text to show what the parser said instead.
        EXPECT_EQ(error.line(), bad.line) << error.what();
        // A substring is enough, so a row can pin the field path and leave the rest of the wording
        // free, as "malformed JSON" does for details that follow it.
        EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioParserErrors, testing::ValuesIn(kBadScenarios),
                         [](const testing::TestParamInfo<BadScenario>& info) {
                             // gtest accepts only letters, digits and underscores in a parameter's
                             // name, so "old world's id after a level change" becomes
                             // old_world_s_id_after_a_level_change.
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // values, which a plain char can hold for bytes above 0x7F.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// One scenario packs many shorthands together. Its events are deliberately out of tick order, and
// "heap.2" names the second of three copies that a single object entry stands for, so the parser
// has to know the copies' ids before it checks the event.
TEST(ScenarioParser, ReadsTheShorthandsAsTheRunnerPlaysThem) {
    const Scenario s = parse_scenario(R"({
      "ticks": 300,
      "memory": "strict",
      "settings": ["Range = 800", "HighlightForbidden = true"],
      "world": {
        "objects": [
          { "id": "chest", "kind": "chest", "contents": [ "ItMi_Gold_C", { "item": null, "quantity": 0 } ] },
          { "id": "crate", "class": "BP_Chest_C", "slots": [] },
          { "id": "bench", "kind": "furniture" },
          { "id": "heap", "kind": "item", "count": 3, "spread": 50, "relation": "forbidden" }
        ]
      },
      "events": [
        { "tick": 90, "do": "press", "key": "f10", "hold": 4 },
        { "tick": 30, "do": "empty", "id": "chest" },
        { "tick": 90, "do": "view_target", "id": null },
        { "tick": 30, "do": "destroy", "id": "heap.2" }
      ]
    })");
    EXPECT_EQ(s.ticks, 300u);
    EXPECT_EQ(s.memory, MemoryMode::Strict);
    // An array of settings becomes one text with a newline after each line, the last included.
    EXPECT_EQ(s.settings, "Range = 800\nHighlightForbidden = true\n");

    // The size checks are ASSERT because the lines below index into the vectors; going on after a
    // wrong size would read out of range. Four is also the number of entries in the text: "count":
    // 3 does not turn the heap into three objects.
    ASSERT_EQ(s.objects.size(), 4u);
    // "contents" is one slot of type 0; "slots": [] is a container with no slot; none at all is furniture.
    ASSERT_TRUE(s.objects[0].contents.has_value());
    ASSERT_EQ(s.objects[0].contents->size(), 1u);
    // Entries can be written in two ways within one list. A bare name means a quantity of 1, while
    // an object states its own quantity and may have a null item.
    const auto& entries = s.objects[0].contents->front().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].item, L"ItMi_Gold_C");
    EXPECT_EQ(entries[0].quantity, 1);
    // A null item is kept as an entry without an item instead of being dropped, so the slot still
    // has two entries and their positions match the file.
    EXPECT_FALSE(entries[1].item.has_value());
    EXPECT_EQ(entries[1].quantity, 0);
    ASSERT_TRUE(s.objects[1].contents.has_value());
    EXPECT_TRUE(s.objects[1].contents->empty());
    EXPECT_FALSE(s.objects[2].contents.has_value());
    // The bench gives no class, so this one comes from its kind, "furniture".
    EXPECT_EQ(s.objects[2].class_name, L"BP_Bench_C");
    // The word "forbidden" is stored as its bit value, the same field that can hold a number.
    EXPECT_EQ(s.objects[3].relation, 0x10);
    EXPECT_EQ(s.objects[3].count, 3);

    // Sorted by tick, in file order within a tick.
    ASSERT_EQ(s.events.size(), 4u);
    // The text lists ticks 90, 30, 90, 30. Sorting moves both tick 30 events to the front and
    // keeps their order, giving empty, destroy, press, view_target. "empty" has no kind of its
    // own: it becomes SetContents with one slot that holds no entries, which differs from a
    // container without slots.
    EXPECT_EQ(s.events[0].kind, EventKind::SetContents);
    ASSERT_TRUE(s.events[0].contents.has_value());
    ASSERT_EQ(s.events[0].contents->size(), 1u);
    EXPECT_TRUE(s.events[0].contents->front().entries.empty());
    EXPECT_EQ(s.events[1].kind, EventKind::Destroy);
    EXPECT_EQ(s.events[1].target.id, "heap.2");
    EXPECT_EQ(s.events[2].kind, EventKind::Press);
    // Key names ignore case. F1 is the virtual key 0x70, so f10 is 0x70 + 9 = 0x79.
    EXPECT_EQ(s.events[2].key, 0x79u);
    EXPECT_EQ(s.events[2].hold, 4u);
    EXPECT_EQ(s.events[3].kind, EventKind::ViewTarget);
    // A null id is a valid target that stands for nothing, unlike an id that no actor has, which
    // is refused.
    EXPECT_EQ(s.events[3].target.kind, TargetRef::Kind::None);
}

// The events --help lists are the events the parser knows: each is read, or refused for its own fields.
TEST(ScenarioParser, KnowsEveryEventItLists) {
    for (std::string_view name : event_names()) {
        // Only the tick and the name are given, so an event that needs more fields is refused for
        // those. That refusal is fine here, as it shows the name was recognised.
        const std::string text = R"({ "events": [ { "tick": 1, "do": ")" + std::string(name) + R"(" } ] })";
        try {
            parse_scenario(text);
        } catch (const ScenarioError& error) {
            // This relies on the wording of the error. The "unknown event" row of the table pins
            // the same words, so a change of the message fails there instead of leaving this check
            // with nothing to find.
            EXPECT_EQ(std::string(error.what()).find("unknown event"), std::string::npos) << error.what();
        }
    }
}

// The scenario takes every seed the command line takes.
TEST(ScenarioParser, SeedTakesEveryUnsigned64BitNumber) {
    // The largest value, 2^64 - 1, and 2^63, one more than a signed 64-bit integer holds. Reading
    // the seed through a signed type or a double would change or refuse one of them.
    EXPECT_EQ(parse_scenario(R"({ "seed": 18446744073709551615 })").seed, 18446744073709551615u);
    EXPECT_EQ(parse_scenario(R"({ "seed": 9223372036854775808 })").seed, 9223372036854775808u);
    EXPECT_EQ(parse_scenario(R"({ "seed": 0 })").seed, 0u);
}

// Settings given as lines keep the scenario's line of each, for the notes of --check.
TEST(ScenarioParser, SettingsLinesKeepTheirScenarioLines) {
    const Scenario s = parse_scenario("{\n  \"settings\": [\n    \"Range=1\",\n\n    \"Range2=3\" ],\n"
                                      "  \"events\": [ { \"tick\": 5, \"do\": \"write_settings\",\n"
                                      "    \"text\": \"Range=2\" } ] }\n");
    EXPECT_EQ(s.settings_lines, (std::vector<int>{3, 5}));
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].settings_lines, (std::vector<int>{7}));
}

// A null and a field left out both give an optional without a value, so code that reads the
// Scenario cannot tell them apart.
TEST(ScenarioParser, NullSettingsMeansNoFile) {
    EXPECT_FALSE(parse_scenario(R"({ "settings": null })").settings.has_value());
    EXPECT_FALSE(parse_scenario("{}").settings.has_value());
    EXPECT_EQ(parse_scenario(R"({ "settings": "" })").settings, "");
}

} // namespace
} // namespace Lanternwick::Sim
