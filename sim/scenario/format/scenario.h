// A scenario: the game build, the world, the settings file and a timeline of events that the runner plays
// against the mod. This is the parsed form of the JSON format described in docs/scenarios.md; names of
// classes, items and functions are checked against the game model only when the scene is built, so each
// record keeps the line it came from.
#pragma once

#include "sim/game_model/game.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Lanternwick::Sim {

// The ownership relation the scenario calls "forbidden".
inline constexpr std::uint8_t kForbiddenRelation = 0x10;

struct SceneEntry {
    std::optional<std::wstring> item; // item class short name; nothing for a null item pointer
    std::int32_t quantity = 1;
    int line = 0;
};

struct SceneSlot {
    std::uint8_t type = 0;
    std::vector<SceneEntry> entries;
};

// Contents of a container data module; nothing means the actor has no container module.
using SceneContents = std::optional<std::vector<SceneSlot>>;

struct SceneObject {
    std::string id;
    std::wstring class_name;
    std::wstring name;
    Vec3 location;
    SceneContents contents;
    bool ready = true;
    std::uint8_t relation = 0;
    int count = 1; // copies, scattered within `spread` of the location
    double spread = 0.0;
    int line = 0;
};

struct SceneCharacter {
    std::string id;
    std::wstring class_name = L"BP_Npc_C";
    std::wstring name;
    Vec3 location;
    LifeState state = LifeState::Alive;
    std::vector<SceneEntry> inventory;
    SceneContents contents;
    std::optional<std::int32_t> reported_count;
    bool sensor = false; // an InteractSensor of its own; only a character of a player class has one
    int count = 1;       // copies, scattered within `spread` of the location
    double spread = 0.0;
    int line = 0;
};

struct SceneClass {
    std::wstring name;
    std::wstring super;
    bool world_item_definition = false;
    std::vector<std::wstring> functions; // function children, defined before any property
    int line = 0;
};

// An item class that loads only during the run.
struct SceneLateClass {
    std::wstring path;
    std::uint64_t tick = 0; // the game tick it loads at (or at a load_late_classes event)
    int line = 0;
};

struct SceneItemClass {
    std::wstring path;
    std::wstring type;
    int line = 0;
};

struct ScenePlayer {
    bool present = true;
    Vec3 location;
    bool identity = true;
};

enum class EventKind {
    KeyDown,
    KeyUp,
    Press,
    Focus,
    Move,
    Destroy,
    Spawn,
    Reuse,
    Fault,
    StopFault,
    Kill,
    Revive,
    Defeat,
    SetContents,
    SetInventory,
    SetReportedCount,
    SetRelation,
    SetReady,
    SetUnreachable,
    ViewTarget,
    SensorFocus,
    ActionObject,
    RunSensor,
    SensorArrayFault,
    PlayerIdentity,
    SpawnPlayer,
    LoadLateClasses,
    ReplaceSubsystem,
    RemoveSubsystem,
    CreateSubsystem,
    WriteSettings,
    TouchSettings,
    DeleteSettings,
    SettingsReadOnly,
    ChangeLevel,
};

// An object named in an event: the player, an id of the scene, or none (where allowed).
struct TargetRef {
    enum class Kind { None, Player, Id, Automatic };
    Kind kind = Kind::None;
    std::string id;
};

// What a level change brings: a new player and the new world's objects and characters (classes stay).
struct SceneLevel {
    ScenePlayer player;
    std::vector<SceneObject> objects;
    std::vector<SceneCharacter> characters;
    // Subsystems whose new instance takes the old one's address; nothing: the seed decides for each.
    std::optional<std::vector<Subsystem>> reuse_subsystems;
};

// What the game's outline table must hold at the end of a tick: the stencil of each id's outline, and ids
// that must carry none. An id may name a group of copies (`count`), meaning each of them.
struct SceneExpectation {
    std::uint64_t tick = 0;
    std::vector<std::pair<std::string, std::uint8_t>> outlined;
    std::vector<std::string> not_outlined;
    int line = 0;
};

struct SceneEvent {
    std::uint64_t tick = 0;
    EventKind kind = EventKind::KeyDown;
    int line = 0;
    std::uint32_t key = 0;
    std::uint64_t hold = 1; // ticks a pressed key stays down
    TargetRef target;
    Vec3 location;
    std::variant<std::monostate, SceneObject, SceneCharacter> spawn;
    std::wstring function;
    FaultKind fault = FaultKind::None;
    SceneContents contents;
    std::vector<SceneEntry> inventory;
    std::optional<std::int32_t> reported_count;
    std::uint8_t relation = 0;
    bool flag = false;
    bool immutable = false; // settings_read_only: by the immutable attribute, not by permissions
    Subsystem subsystem = Subsystem::Outline;
    SensorArrayFault array_fault = SensorArrayFault::None;
    std::optional<std::string> settings_text;
    std::vector<int> settings_lines; // the scenario's line of each line of settings_text
    std::shared_ptr<const SceneLevel> level;
};

struct Scenario {
    std::string description;
    int engine_major = 5;
    int engine_minor = 1;
    std::optional<MemoryMode> memory; // nothing: the runner's choice (packed unless told otherwise)
    std::uint64_t ticks = 600;
    std::optional<std::uint64_t> seed;
    std::vector<std::pair<std::wstring, int>> missing_symbols; // full path, line
    bool tick_registration_fails = false;
    Game::Options game;
    std::vector<SceneLateClass> late_classes;
    ScenePlayer player;
    std::vector<SceneClass> interactive_classes;
    std::vector<SceneClass> character_classes;
    std::vector<SceneItemClass> item_classes;
    std::vector<SceneObject> objects;
    std::vector<SceneCharacter> characters;
    std::optional<std::string> settings;        // text of settings.ini; nothing: no file
    std::vector<int> settings_lines;            // the scenario's line of each line of settings
    std::vector<SceneEvent> events;             // in tick order, stable
    std::vector<SceneExpectation> expectations; // in tick order, stable
};

// Parses a scenario. Throws ScenarioError (sim/scenario/format/json_document.h) naming the line and the
// field.
Scenario parse_scenario(std::string_view text);

} // namespace Lanternwick::Sim
