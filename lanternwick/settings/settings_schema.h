// Every key of "settings.ini", one row each: its name, type, default, allowed range and a one-line
// description. The loader, the example file, the key table of the README, the scenario runner and the tests
// all read this table, so that each key is spelled here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Lanternwick {

enum class SettingType : std::uint8_t {
    Switch, // true/false, yes/no or a number; 0 is false
    Number, // a number, used as written; outside [min, max] it is named in a note
    Hotkey, // a key name: F1 to F24, A to Z, 0 to 9 or a name of the hotkey table
    Mode,   // toggle or hold
};

// How the example file shows a key: set, set below its description (a key the mod writes back, whose own
// line loses any comment), or offered commented out.
enum class ExampleForm : std::uint8_t { Set, DescribedAbove, CommentedOut };

enum class SettingId : std::size_t {
    ToggleKey,
    HotkeyMode,
    DumpKey,
    Range,
    StartEnabled,
    HighlightEnabled,
    FilterEmptyLoot,
    HighlightItems,
    HighlightContainers,
    HighlightCorpses,
    HighlightPouches,
    HighlightOreVeins,
    HighlightFurniture,
    HighlightForbidden,
    HighlightDefeated,
    HighlightTrophies,
    ApplyStencilColors,
    ColourDefaultR,
    ColourDefaultG,
    ColourDefaultB,
    ColourForbiddenR,
    ColourForbiddenG,
    ColourForbiddenB,
    OutlineClosestAlpha,
    OutlineFarthestAlpha,
    OutlineClosestThickness,
    OutlineFarthestThickness,
    OutlineClosestDistance,
    OutlineFarthestDistance,
};

struct SettingKey {
    SettingId id;
    std::string_view name;
    SettingType type;
    // As written in the file; empty when the key has no default (nothing is set unless the line is there).
    std::string_view default_value;
    // Number only: the usual values. The mod passes any finite number on as written (the game decides what
    // it makes of it) and names one outside these in a note, since it is more likely a slip than a wish.
    float min = 0.0f;
    float max = 0.0f;
    std::string_view example; // the value the example file shows
    ExampleForm form = ExampleForm::Set;
    std::string_view description;
};

inline constexpr float kUsualMaxRange = 10000.0f;
inline constexpr float kUsualMaxThickness = 100.0f;
inline constexpr float kUsualMaxDistance = 100000.0f;

// The report key value that means "no report key" (the digit key 0 cannot be the report key).
inline constexpr std::string_view kNoKeyValue = "0";

// In the order of the example file.
inline constexpr std::array<SettingKey, 29> kSettingKeys{{
    {SettingId::ToggleKey, "ToggleKey", SettingType::Hotkey, "F1", 0, 0, "F1", ExampleForm::Set,
     "key that switches highlighting (see HotkeyMode); an unknown name means no hotkey"},
    {SettingId::HotkeyMode, "HotkeyMode", SettingType::Mode, "toggle", 0, 0, "toggle", ExampleForm::Set,
     "toggle: each press switches highlighting on or off; hold: highlighting shows only while the key is "
     "held"},
    {SettingId::DumpKey, "DumpKey", SettingType::Hotkey, "F10", 0, 0, "F10", ExampleForm::Set,
     "key that writes a diagnostic report to the log; 0 for none"},
    {SettingId::Range, "Range", SettingType::Number, "500", 1, kUsualMaxRange, "500", ExampleForm::Set,
     "radius around the player, in world units, within which objects are outlined"},
    {SettingId::StartEnabled, "StartEnabled", SettingType::Switch, "", 0, 0, "true",
     ExampleForm::CommentedOut,
     "forces the state at every game start; without it, highlighting starts as HighlightEnabled says, so the "
     "hotkey state lasts"},
    {SettingId::HighlightEnabled, "HighlightEnabled", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::DescribedAbove,
     "master switch; in toggle mode the hotkey flips it and writes the new state back into the file"},
    {SettingId::FilterEmptyLoot, "FilterEmptyLoot", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "leave out chests, bodies and ore veins that hold nothing worth taking"},
    {SettingId::HighlightItems, "HighlightItems", SettingType::Switch, "true", 0, 0, "true", ExampleForm::Set,
     "outline loose items lying in the world"},
    {SettingId::HighlightContainers, "HighlightContainers", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "outline chests and other containers"},
    {SettingId::HighlightCorpses, "HighlightCorpses", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "outline lootable bodies and dead characters"},
    {SettingId::HighlightPouches, "HighlightPouches", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "outline pouches"},
    {SettingId::HighlightOreVeins, "HighlightOreVeins", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "outline ore veins"},
    {SettingId::HighlightFurniture, "HighlightFurniture", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "false removes the game's own outline from furniture you may use"},
    {SettingId::HighlightForbidden, "HighlightForbidden", SettingType::Switch, "false", 0, 0, "true",
     ExampleForm::Set, "give objects you may not take the forbidden outline and colour"},
    {SettingId::HighlightDefeated, "HighlightDefeated", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "also outline characters that are defeated but not dead"},
    {SettingId::HighlightTrophies, "HighlightTrophies", SettingType::Switch, "true", 0, 0, "true",
     ExampleForm::Set, "count trophies (hides, teeth, claws) as loot"},
    {SettingId::ApplyStencilColors, "ApplyStencilColors", SettingType::Switch, "false", 0, 0, "false",
     ExampleForm::Set, "write the Colour keys into the game's outline material"},
    {SettingId::ColourDefaultR, "ColourDefaultR", SettingType::Number, "1.0", 0, 1, "1.0", ExampleForm::Set,
     "colour of ordinary outlines, red"},
    {SettingId::ColourDefaultG, "ColourDefaultG", SettingType::Number, "1.0", 0, 1, "1.0", ExampleForm::Set,
     "colour of ordinary outlines, green"},
    {SettingId::ColourDefaultB, "ColourDefaultB", SettingType::Number, "1.0", 0, 1, "1.0", ExampleForm::Set,
     "colour of ordinary outlines, blue"},
    {SettingId::ColourForbiddenR, "ColourForbiddenR", SettingType::Number, "1.0", 0, 1, "1.0",
     ExampleForm::Set, "colour of forbidden outlines, red"},
    {SettingId::ColourForbiddenG, "ColourForbiddenG", SettingType::Number, "0.5", 0, 1, "0.5",
     ExampleForm::Set, "colour of forbidden outlines, green"},
    {SettingId::ColourForbiddenB, "ColourForbiddenB", SettingType::Number, "0.0", 0, 1, "0.0",
     ExampleForm::Set, "colour of forbidden outlines, blue"},
    {SettingId::OutlineClosestAlpha, "OutlineClosestAlpha", SettingType::Number, "", 0, 1, "1.0",
     ExampleForm::Set, "outline opacity close to the camera; without this line the game's own value stays"},
    {SettingId::OutlineFarthestAlpha, "OutlineFarthestAlpha", SettingType::Number, "", 0, 1, "0.75",
     ExampleForm::Set, "outline opacity far from the camera"},
    {SettingId::OutlineClosestThickness, "OutlineClosestThickness", SettingType::Number, "", 0,
     kUsualMaxThickness, "3.0", ExampleForm::Set, "outline thickness close to the camera"},
    {SettingId::OutlineFarthestThickness, "OutlineFarthestThickness", SettingType::Number, "", 0,
     kUsualMaxThickness, "1.0", ExampleForm::Set, "outline thickness far from the camera"},
    {SettingId::OutlineClosestDistance, "OutlineClosestDistance", SettingType::Number, "", 0,
     kUsualMaxDistance, "100", ExampleForm::Set,
     "distance at which the closest values apply, in world units"},
    {SettingId::OutlineFarthestDistance, "OutlineFarthestDistance", SettingType::Number, "", 0,
     kUsualMaxDistance, "2000", ExampleForm::Set,
     "distance at which the farthest values apply, in world units"},
}};

constexpr bool rows_follow_their_ids() {
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
        if (static_cast<std::size_t>(kSettingKeys[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rows_follow_their_ids(), "each row of kSettingKeys stands at the index of its SettingId");

constexpr const SettingKey& setting(SettingId id) {
    return kSettingKeys[static_cast<std::size_t>(id)];
}

constexpr std::string_view key_name(SettingId id) {
    return setting(id).name;
}

// The row of a key, spelled exactly (case-sensitive), or null.
const SettingKey* find_setting(std::string_view name);

// The known key nearest to an unknown one (a case slip or a letter or two off), or nothing when none is near.
std::optional<std::string_view> closest_setting(std::string_view name);

} // namespace Lanternwick
