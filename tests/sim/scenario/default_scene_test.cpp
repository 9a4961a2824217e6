// The settings documents agree with the mod's key table: docs/settings.ini.example is the example file
// written from it (and the default scene's settings), and the README's key table is the one written from it.
#include "settings/settings_docs.h"
#include "settings/settings_schema.h"
#include "settings/settings_text.h"
#include "sim/scenario/format/default_scene.h"
#include "sim/scenario/format/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Lanternwick::Sim {
namespace {

// The first parent_path drops the file name and the next three drop scenario, sim and tests.
// Moving this file to another depth changes the number of steps needed.
std::filesystem::path repository() {
    // tests/sim/scenario/<this file>
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// A file that cannot be opened yields an empty string, not an error, so a missing document shows
// up as a failed comparison in the caller. Binary mode keeps line endings as stored, so they are
// compared too.
std::string read_document(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three texts have to be identical: the settings inside the default scene, the text generated from
// the key table and the file in docs. The generated one is the reference for both others.
TEST(ScenarioDefaultScene, ShipsTheExampleFileWrittenFromTheKeyTable) {
    const Scenario scene = parse_scenario(default_scene_text());
    // An assertion, not an expectation, because the optional is dereferenced below.
    ASSERT_TRUE(scene.settings.has_value());
    const std::string example = example_settings_text();
    EXPECT_EQ(*scene.settings, example);
    EXPECT_EQ(read_document(repository() / "docs" / "settings.ini.example"), example)
        << "docs/settings.ini.example differs from the key table; write it anew with\n"
           "    build/bin/lanternwick-sim --print-settings-example > docs/settings.ini.example";
}

// The shipped text is generated separately from the example, so it gets its own parse for mistakes
// before the packaged file is compared with it.
TEST(ScenarioDefaultScene, ShipsPlayersTheDefaultsWrittenFromTheKeyTable) {
    const std::string shipped = shipped_settings_text();
    EXPECT_TRUE(parse_settings_text(shipped).mistakes.empty());
    EXPECT_EQ(read_document(repository() / "package" / "settings.ini.default"), shipped)
        << "package/settings.ini.default differs from the key table; write it anew with\n"
           "    build/bin/lanternwick-sim --print-settings-shipped > package/settings.ini.default";
}

TEST(ScenarioDefaultScene, ExampleFileHoldsEveryKeyAndReadsWithoutAMistake) {
    const std::string example = example_settings_text();
    const SettingsText read = parse_settings_text(example);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(read.mistakes.empty()) << read.mistakes.front().line << ": " << read.mistakes.front().message;
    for (const SettingKey& key : kSettingKeys) {
        const std::string line = std::string(key.name) + "=" + std::string(key.example);
        // The leading newline ties the match to the start of a line: a longer key ending in this
        // name does not count, nor does a commented line. The end is left open, since text may
        // follow the value.
        const bool set = example.find(std::string("\n") + line) != std::string::npos;
        const bool offered = example.find(std::string("\n# ") + line) != std::string::npos;
        // Together the two expectations demand exactly one form for each key: a CommentedOut key
        // appears only behind "# ", and a key of another form only as a live line.
        EXPECT_EQ(set, key.form != ExampleForm::CommentedOut) << key.name;
        EXPECT_EQ(offered, key.form == ExampleForm::CommentedOut) << key.name;
        // The mod's own write-back drops what follows a key's value: its line has nothing behind the value.
        if (key.form == ExampleForm::DescribedAbove) {
            // Here the closing newline matters: "key=value" followed by a remark passes the search
            // above but fails this one.
            EXPECT_NE(example.find(std::string("\n") + line + "\n"), std::string::npos) << key.name;
        }
    }
}

TEST(ScenarioDefaultScene, ReadmeHoldsTheKeyTable) {
    const std::string readme = read_document(repository() / "README.md");
    const std::string table = settings_key_table();
    // The table must appear in one unbroken piece, while the text around it is free to change.
    EXPECT_NE(readme.find(table), std::string::npos)
        << "README.md's settings section lacks the key table; write it anew with\n"
           "    build/bin/lanternwick-sim --print-settings-table\nwhich prints:\n"
        << table;
}

} // namespace
} // namespace Lanternwick::Sim
