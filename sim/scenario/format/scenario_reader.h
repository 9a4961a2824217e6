// Reads the parts of a scenario's JSON: the game, the world, objects and characters, ids, keys, contents
// and expectations. The scenario parser and the event table both read through it, so that a field means
// the same, and fails with the same message, wherever it appears.
#pragma once

#include "sim/scenario/format/field_reader.h"
#include "sim/scenario/format/json_document.h"
#include "sim/scenario/format/scenario.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

// The most ticks a scenario runs, and the latest tick anything in it may name.
inline constexpr std::int64_t kMaxScenarioTicks = 100'000'000;

// A word of the format and the value it stands for.
template <typename T>
struct Word {
    std::string_view word;
    T value;
};

// The value of the word under `key`, `fallback` when there is none; any other word fails, listing them.
template <typename T, std::size_t N>
T choose(const FieldReader& r, std::string_view key, const Word<T> (&words)[N], T fallback) {
    auto text = r.string(key);
    if (!text) {
        return fallback;
    }
    std::string list;
    for (const auto& w : words) {
        if (w.word == *text) {
            return w.value;
        }
        // Appended piece by piece: GCC 12 at -O3 takes a quote prepended to a temporary string for an
        // overlapping copy (-Wrestrict) that cannot happen.
        list += list.empty() ? "" : ", ";
        list += '"';
        list += w.word;
        list += '"';
    }
    r.fail(key, "\"" + *text + "\" is not one of " + list);
}

inline constexpr Word<LifeState> kLifeStates[] = {
    {"alive", LifeState::Alive}, {"defeated", LifeState::Defeated}, {"dead", LifeState::Dead}};
inline constexpr Word<FaultKind> kFaultKinds[] = {
    {"access_violation", FaultKind::AccessViolation},
    {"partial_write", FaultKind::AccessViolationAfterPartialWrite},
    {"throw", FaultKind::Throw}};
inline constexpr Word<SensorArrayFault> kArrayFaults[] = {
    {"none", SensorArrayFault::None},
    {"count_above_capacity", SensorArrayFault::CountAboveCapacity},
    {"negative_count", SensorArrayFault::NegativeCount},
    {"implausible_data", SensorArrayFault::ImplausibleData}};
// How settings_read_only takes writing away: true for the immutable attribute.
inline constexpr Word<bool> kReadOnlyWays[] = {{"permissions", false}, {"immutable", true}};
inline constexpr Word<MemoryMode> kMemoryModes[] = {{"packed", MemoryMode::Packed},
                                                    {"strict", MemoryMode::Strict}};
inline constexpr Word<Subsystem> kSubsystems[] = {{"outline", Subsystem::Outline},
                                                  {"ownership", Subsystem::Ownership},
                                                  {"nearby_actors", Subsystem::NearbyActors}};

class ScenarioReader {
public:
    explicit ScenarioReader(const JsonDocument& doc) : doc_(doc) {}

    const JsonDocument& document() const { return doc_; }

    // The sections of the top level.
    void read_game(const FieldReader& r, Scenario& s) const;
    void read_world(const FieldReader& r, Scenario& s) const;
    SceneExpectation read_expectation(const nlohmann::json& value, const std::string& path,
                                      std::uint64_t ticks) const;
    // A settings file: its text, or its lines; null for no file. `lines` gets the scenario's line of each
    // of its lines (one line for a text given as one string).
    std::optional<std::string> settings_text(const nlohmann::json& value, const std::string& path,
                                             std::vector<int>& lines) const;
    // A level change's new world: the player, objects and characters; classes stay from the first world.
    std::shared_ptr<const SceneLevel> read_level(const FieldReader& r) const;

    // The parts of a world and of its events.
    std::string string_at(const nlohmann::json& value, const std::string& path) const;
    SceneObject read_object(const nlohmann::json& value, const std::string& path) const;
    SceneCharacter read_character(const nlohmann::json& value, const std::string& path) const;
    std::optional<Vec3> location(const FieldReader& r, std::string_view key) const;
    std::vector<SceneEntry> entries(const FieldReader& r, std::string_view key) const;
    // "contents" (one slot holding these entries) or "slots" (every slot given).
    SceneContents contents(const FieldReader& r) const;
    std::uint8_t relation(const FieldReader& r) const;
    std::optional<std::int32_t> reported_count(const FieldReader& r) const;
    std::uint32_t key(const FieldReader& r) const;
    // "id": an id of the scene, "player", or (where allowed) null; sensor focus and action object also
    // take "auto".
    TargetRef target(const FieldReader& r, bool allow_none, bool allow_auto) const;

private:
    // A later game build: fields at other offsets, function parameters changed.
    void read_later_build(const FieldReader& r, Game::Options& g) const;
    // A class's "functions": names of function children, each given once.
    std::vector<std::wstring> function_names(const FieldReader& r) const;
    ScenePlayer read_player(const FieldReader& r) const;
    std::string id(const FieldReader& r) const;
    SceneEntry entry(const nlohmann::json& value, const std::string& path) const;

    const JsonDocument& doc_;
};

} // namespace Lanternwick::Sim
