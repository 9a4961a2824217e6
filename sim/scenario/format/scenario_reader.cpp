// The sections of a scenario: the game, the world, a level change's world, settings texts and expectations.
#include "sim/scenario/format/scenario_reader.h"
#include "sim/scenario/format/text.h"

#include <algorithm>

namespace Lanternwick::Sim {

using nlohmann::json;

// For values that are not read through a FieldReader by name, mostly array elements; the caller
// passes the path that the error shows and that gives its line.
std::string ScenarioReader::string_at(const json& value, const std::string& path) const {
    if (!value.is_string()) {
        throw ScenarioError(doc_.line_of(path), path + ": expected a string, got " + json_type_name(value));
    }
    return value.get<std::string>();
}

// A settings file: its text, or its lines; null for no file. `lines` gets the scenario's line of each
// of its lines (one line for a text given as one string).
std::optional<std::string> ScenarioReader::settings_text(const json& value, const std::string& path,
                                                         std::vector<int>& lines) const {
    // No text is different from an empty text: null gives no file, while an empty string or an
    // empty array gives a file with nothing in it.
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        // The single entry is the line where the string stands in the scenario, even if the text
        // itself has several lines.
        lines = {doc_.line_of(path)};
        return value.get<std::string>();
    }
    if (value.is_array()) {
        std::string text;
        // Each element ends in a line break, the last one too: ["a", "b"] becomes "a\nb\n" with
        // two entries in lines. The entries are appended, so the caller must pass an empty vector
        // for the two to match.
        for (std::size_t i = 0; i < value.size(); ++i) {
            text += string_at(value[i], element_path(path, i)) + "\n";
            lines.push_back(doc_.line_of(element_path(path, i)));
        }
        return text;
    }
    throw ScenarioError(doc_.line_of(path), path + ": expected a string, an array of lines or null, got " +
                                                json_type_name(value));
}

// A later game build: fields at other offsets, function parameters changed.
void ScenarioReader::read_later_build(const FieldReader& r, Game::Options& g) const {
    constexpr std::int64_t kMaxOffset = 0x4000;
    // An absent key leaves the field at the offset it has in Game::Options. The limit itself,
    // 0x4000, is still allowed.
    const auto offset = [&](const char* key, std::size_t& field) {
        if (const auto value = r.integer(key, 0, kMaxOffset)) {
            // 16 passes and 12 is refused: the fields hold pointers, which are 8 bytes wide and
            // aligned to 8 in a 64-bit process.
            if (*value % 8 != 0) {
                r.fail(key, "an object field's offset is a multiple of 8");
            }
            field = static_cast<std::size_t>(*value);
        }
    };
    offset("interactive_target_offset", g.interactive_target_offset);
    offset("character_target_offset", g.character_target_offset);
    offset("identity_offset", g.identity_offset);
    for (const auto& [value, path] : r.array("parameter_changes")) {
        // Function and parameter say what is changed and are required. The other fields are stored
        // only if given, so the rest of the ParameterChange keeps its defaults.
        FieldReader c(doc_, *value, path, {"function", "parameter", "kind", "size", "offset", "class"});
        ParameterChange change;
        change.function = widen(c.required_string("function"));
        change.parameter = widen(c.required_string("parameter"));
        if (auto kind = c.string("kind")) {
            change.kind = widen(*kind);
        }
        if (auto size = c.integer("size", 1, 1024)) {
            change.size = static_cast<std::int32_t>(*size);
        }
        if (auto at = c.integer("offset", 0, 1024)) {
            change.offset = static_cast<std::int32_t>(*at);
        }
        if (auto cls = c.string("class")) {
            change.object_class = widen(*cls);
        }
        g.parameter_changes.push_back(std::move(change));
    }
}

// Most absent fields keep the default of Game::Options, by passing the current value to value_or.
// The sensor period and the late class tick fall back to 0, and the array faults to None.
void ScenarioReader::read_game(const FieldReader& r, Scenario& s) const {
    Game::Options& g = s.game;
    g.sensor_period =
        static_cast<std::uint64_t>(r.integer("sensor_period", 0, kMaxScenarioTicks).value_or(0));
    g.sensor_radius = r.number("sensor_radius").value_or(g.sensor_radius);
    g.action_radius = r.number("action_radius").value_or(g.action_radius);
    // The range of 0 to 255 is what makes the cast to one byte lossless.
    g.sensor_stencil =
        static_cast<std::uint8_t>(r.integer("sensor_stencil", 0, 255).value_or(g.sensor_stencil));
    g.action_stencil =
        static_cast<std::uint8_t>(r.integer("action_stencil", 0, 255).value_or(g.action_stencil));
    g.sensor_reports_dead_characters =
        r.boolean("sensor_reports_dead_characters").value_or(g.sensor_reports_dead_characters);
    g.sensor_array_fault = choose(r, "sensor_array_fault", kArrayFaults, SensorArrayFault::None);
    g.search_array_fault = choose(r, "search_array_fault", kArrayFaults, SensorArrayFault::None);
    g.allocate_empty_arrays = r.boolean("allocate_empty_arrays").value_or(g.allocate_empty_arrays);
    g.pouch_is_item_visual = r.boolean("pouch_is_item_visual").value_or(g.pouch_is_item_visual);
    read_later_build(r, g);
    // Has to be read before the late_classes loop below, which gives this tick to each class in
    // that list. The limit is the longest scenario allowed, not this scenario's own ticks.
    g.late_class_tick =
        static_cast<std::uint64_t>(r.integer("late_class_tick", 0, kMaxScenarioTicks).value_or(0));
    // Shared by late_classes and late_class_groups, so a class named in both, or in two groups, is
    // caught as well as one repeated within a list. One class can thus have only one loading tick.
    auto add_late = [&](const json& value, const std::string& path, std::uint64_t tick) {
        std::wstring name = widen(string_at(value, path));
        for (const SceneLateClass& earlier : s.late_classes) {
            if (earlier.path == name) {
                throw ScenarioError(doc_.line_of(path), path + ": \"" + narrow(name) +
                                                            "\" loads late already (line " +
                                                            std::to_string(earlier.line) + ")");
            }
        }
        // The name is moved only after the loop, which still compares it and shows it in the
        // error.
        s.late_classes.push_back(SceneLateClass{std::move(name), tick, doc_.line_of(path)});
    };
    for (const auto& [value, path] : r.array("late_classes")) {
        add_late(*value, path, g.late_class_tick);
    }
    for (const auto& [group, group_path] : r.array("late_class_groups")) {
        FieldReader gr(doc_, *group, group_path, {"tick", "classes"});
        // Unlike the ticks of events, 0 is allowed here. The value is dereferenced in the loop
        // below, so missing() must not return.
        const auto tick = gr.integer("tick", 0, kMaxScenarioTicks);
        if (!tick) {
            gr.missing("tick");
        }
        // A group without the field and a group with an empty list get different errors; the list
        // alone could not tell the two apart.
        if (!gr.has("classes")) {
            gr.missing("classes");
        }
        const auto classes = gr.array("classes");
        if (classes.empty()) {
            gr.fail("classes", "a group needs at least one class");
        }
        for (const auto& [value, path] : classes) {
            add_late(*value, path, static_cast<std::uint64_t>(*tick));
        }
    }
}

// Fills the first world. The lists keep the order of the text, and each record takes its line
// along, because game names are looked up only later.
void ScenarioReader::read_world(const FieldReader& r, Scenario& s) const {
    s.player = read_player(r);
    for (const auto& [value, path] : r.array("interactive_classes")) {
        FieldReader c(doc_, *value, path, {"name", "super", "world_item_definition", "functions"});
        // Values in braces are evaluated from left to right, so with both names absent the error
        // is about "name".
        s.interactive_classes.push_back(
            SceneClass{widen(c.required_string("name")), widen(c.required_string("super")),
                       c.boolean("world_item_definition").value_or(false), function_names(c), c.line()});
    }
    for (const auto& [value, path] : r.array("character_classes")) {
        FieldReader c(doc_, *value, path, {"name", "super", "functions"});
        // Here the parent class is optional and falls back to GothicCharacter. The false fills
        // world_item_definition, which character classes have no field for, and keeps the later
        // values in their places.
        s.character_classes.push_back(SceneClass{widen(c.required_string("name")),
                                                 widen(c.string("super").value_or("GothicCharacter")), false,
                                                 function_names(c), c.line()});
    }
    for (const auto& [value, path] : r.array("item_classes")) {
        FieldReader c(doc_, *value, path, {"path", "type"});
        s.item_classes.push_back(
            SceneItemClass{widen(c.required_string("path")), widen(c.required_string("type")), c.line()});
    }
    for (const auto& [value, path] : r.array("objects")) {
        s.objects.push_back(read_object(*value, path));
    }
    for (const auto& [value, path] : r.array("characters")) {
        s.characters.push_back(read_character(*value, path));
    }
}

// A class's "functions": names of function children, each given once.
std::vector<std::wstring> ScenarioReader::function_names(const FieldReader& r) const {
    std::vector<std::wstring> names;
    for (const auto& [value, path] : r.array("functions")) {
        std::wstring name = widen(string_at(*value, path));
        // Refuses an empty name and one with a dot, colon, slash or space: "Use_Item" passes,
        // "Door.Open" does not.
        if (name.empty() || name.find_first_of(L".:/ ") != std::wstring::npos) {
            throw ScenarioError(doc_.line_of(path), path + ": \"" + narrow(name) +
                                                        "\" is not a function name (letters, digits and "
                                                        "underscores)");
        }
        // The comparison is exact, and the error points at the second mention. The search is
        // linear over the names read so far.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            throw ScenarioError(doc_.line_of(path), path + ": \"" + narrow(name) + "\" is given twice");
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Serves the first world and level changes alike. No "player" at all means the same as an empty
// one: present, at the default location and with an identity.
ScenePlayer ScenarioReader::read_player(const FieldReader& r) const {
    ScenePlayer player;
    if (const json* value = r.get("player")) {
        FieldReader p(doc_, *value, r.path("player"), {"present", "location", "identity"});
        player.present = p.boolean("present").value_or(true);
        player.location = location(p, "location").value_or(Vec3{});
        player.identity = p.boolean("identity").value_or(true);
    }
    return player;
}

// A level change's new world: the player, objects and characters; classes stay from the first world.
std::shared_ptr<const SceneLevel> ScenarioReader::read_level(const FieldReader& r) const {
    // Without a "world" the level keeps its defaults: a present player and no objects or
    // characters. The result is never null, which the id check relies on.
    auto level = std::make_shared<SceneLevel>();
    if (const json* world = r.get("world")) {
        FieldReader w(doc_, *world, r.path("world"), {"player", "objects", "characters"});
        level->player = read_player(w);
        // Only the first world may start without a player; read_player accepts "present": false,
        // so it is refused here.
        if (!level->player.present) {
            w.fail("player", "a level change always brings a player");
        }
        for (const auto& [value, path] : w.array("objects")) {
            level->objects.push_back(read_object(*value, path));
        }
        for (const auto& [value, path] : w.array("characters")) {
            level->characters.push_back(read_character(*value, path));
        }
    }
    // An absent field and an empty list differ: absent leaves reuse_subsystems unset and the
    // choice to the seed, while an empty list sets it and names no subsystem to reuse an address.
    if (r.has("reuse_subsystems")) {
        std::vector<Subsystem> reuse;
        for (const auto& [value, path] : r.array("reuse_subsystems")) {
            const std::string name = string_at(*value, path);
            // The search gives a pointer into the word table, and its end means that the name is
            // unknown, so it must be tested before found->value is read.
            const auto* found = std::find_if(std::begin(kSubsystems), std::end(kSubsystems),
                                             [&](const auto& word) { return word.word == name; });
            if (found == std::end(kSubsystems)) {
                throw ScenarioError(doc_.line_of(path), path + ": \"" + name +
                                                            "\" is not \"outline\", \"ownership\" or "
                                                            "\"nearby_actors\"");
            }
            reuse.push_back(found->value);
        }
        level->reuse_subsystems = std::move(reuse);
    }
    return level;
}

SceneExpectation ScenarioReader::read_expectation(const json& value, const std::string& path,
                                                  std::uint64_t ticks) const {
    if (!value.is_object()) {
        throw ScenarioError(doc_.line_of(path), path + ": expected an object, got " + json_type_name(value));
    }
    FieldReader r(doc_, value, path, {"tick", "outlined", "not_outlined"});
    SceneExpectation x;
    x.line = r.line();
    // The ticks run from 1 to the end of this scenario, as for events; an expectation past the end
    // could not be checked by a run.
    auto tick = r.integer("tick", 1, static_cast<std::int64_t>(ticks));
    if (!tick) {
        r.missing("tick");
    }
    x.tick = static_cast<std::uint64_t>(*tick);
    if (const json* outlined = r.get("outlined")) {
        // The keys of this object are ids chosen by the scenario, not fixed field names, so its
        // type is tested before they are collected.
        if (!outlined->is_object()) {
            r.fail("outlined", "expected an object of ids and stencils, got " + json_type_name(*outlined));
        }
        // The views point at keys held by the document, which outlives this call.
        std::vector<std::string_view> ids;
        for (const auto& item : outlined->items()) {
            ids.push_back(item.key());
        }
        // The object's own keys serve as its field list, so the stencils get the same range check
        // as other numbers.
        FieldReader o(doc_, *outlined, r.path("outlined"), ids);
        for (const std::string_view id : ids) {
            // The id is copied into a string because the Scenario outlives the document. The
            // integer is dereferenced untested, as each id was taken from this very object; 255 is
            // the most a stencil byte holds.
            x.outlined.emplace_back(std::string(id), static_cast<std::uint8_t>(*o.integer(id, 0, 255)));
        }
    }
    for (const auto& [id, id_path] : r.array("not_outlined")) {
        x.not_outlined.push_back(string_at(*id, id_path));
    }
    // Counts entries, not fields: an empty "outlined" object with no "not_outlined" is refused
    // too, since it would check nothing.
    if (x.outlined.empty() && x.not_outlined.empty()) {
        r.fail("outlined", "an expectation needs \"outlined\" or \"not_outlined\"");
    }
    return x;
}

} // namespace Lanternwick::Sim
