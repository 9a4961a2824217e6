// Turns scenario JSON into a Scenario. Every field is checked here for its type and range, every id for
// being defined before it is used; names of game classes and functions are checked when the scene is built.
#include "sim/scenario/format/field_reader.h"
#include "sim/scenario/format/format_words.h"
#include "sim/scenario/format/json_document.h"
#include "sim/scenario/format/key_names.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/format/text.h"

#include <algorithm>
#include <limits>
#include <map>

namespace Lanternwick::Sim {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxTicks = 100'000'000;

template <typename T>
struct Word {
    std::string_view word;
    T value;
};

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

constexpr Word<LifeState> kLifeStates[] = {
    {"alive", LifeState::Alive}, {"defeated", LifeState::Defeated}, {"dead", LifeState::Dead}};
constexpr Word<FaultKind> kFaultKinds[] = {{"access_violation", FaultKind::AccessViolation},
                                           {"partial_write", FaultKind::AccessViolationAfterPartialWrite},
                                           {"throw", FaultKind::Throw}};
constexpr Word<SensorArrayFault> kArrayFaults[] = {
    {"none", SensorArrayFault::None},
    {"count_above_capacity", SensorArrayFault::CountAboveCapacity},
    {"negative_count", SensorArrayFault::NegativeCount},
    {"implausible_data", SensorArrayFault::ImplausibleData}};
// How settings_read_only takes writing away: true for the immutable attribute.
constexpr Word<bool> kReadOnlyWays[] = {{"permissions", false}, {"immutable", true}};
constexpr Word<MemoryMode> kMemoryModes[] = {{"packed", MemoryMode::Packed}, {"strict", MemoryMode::Strict}};
constexpr Word<Subsystem> kSubsystems[] = {{"outline", Subsystem::Outline},
                                           {"ownership", Subsystem::Ownership},
                                           {"nearby_actors", Subsystem::NearbyActors}};

class Parser {
public:
    explicit Parser(const JsonDocument& doc) : doc_(doc) {}

    Scenario run() {
        FieldReader top(doc_, doc_.root(), "",
                        {"description", "engine", "memory", "ticks", "seed", "missing_symbols", "host",
                         "game", "settings", "world", "events", "expect"});
        Scenario s;
        s.description = top.string("description").value_or("");
        if (const json* engine = top.get("engine")) {
            FieldReader r(doc_, *engine, top.path("engine"), {"major", "minor"});
            s.engine_major = static_cast<int>(r.integer("major", 4, 5).value_or(s.engine_major));
            s.engine_minor = static_cast<int>(r.integer("minor", 0, 99).value_or(s.engine_minor));
        }
        if (top.get("memory") != nullptr) {
            s.memory = choose(top, "memory", kMemoryModes, MemoryMode::Packed);
        }
        s.ticks = static_cast<std::uint64_t>(top.integer("ticks", 1, kMaxTicks).value_or(600));
        // Every seed the command line takes: 0 to 2^64-1.
        if (const json* seed = top.get("seed"); seed != nullptr && seed->is_number_unsigned()) {
            s.seed = seed->get<std::uint64_t>();
        } else if (seed != nullptr && seed->is_number_float()) {
            top.fail("seed", "must be a whole number from 0 to 18446744073709551615");
        } else if (auto whole = top.integer("seed", 0, std::numeric_limits<std::int64_t>::max())) {
            s.seed = static_cast<std::uint64_t>(*whole);
        }
        for (const auto& [value, path] : top.array("missing_symbols")) {
            s.missing_symbols.emplace_back(widen(string_at(*value, path)), doc_.line_of(path));
        }
        if (const json* host = top.get("host")) {
            FieldReader r(doc_, *host, top.path("host"), {"tick_registration_fails"});
            s.tick_registration_fails = r.boolean("tick_registration_fails").value_or(false);
        }
        if (const json* game = top.get("game")) {
            read_game(FieldReader(doc_, *game, top.path("game"),
                                  {"sensor_period", "sensor_radius", "action_radius", "sensor_stencil",
                                   "action_stencil", "sensor_reports_dead_characters", "sensor_array_fault",
                                   "search_array_fault", "allocate_empty_arrays", "pouch_is_item_visual",
                                   "late_classes", "late_class_tick", "late_class_groups",
                                   "interactive_target_offset", "character_target_offset", "identity_offset",
                                   "parameter_changes"}),
                      s);
        }
        if (const json* settings = top.get("settings")) {
            s.settings = settings_text(*settings, top.path("settings"), s.settings_lines);
        }
        if (const json* world = top.get("world")) {
            read_world(FieldReader(doc_, *world, top.path("world"),
                                   {"player", "interactive_classes", "character_classes", "item_classes",
                                    "objects", "characters"}),
                       s);
        }
        for (const auto& [value, path] : top.array("events")) {
            s.events.push_back(read_event(*value, path, s.ticks));
        }
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const SceneEvent& a, const SceneEvent& b) { return a.tick < b.tick; });
        for (const auto& [value, path] : top.array("expect")) {
            s.expectations.push_back(read_expectation(*value, path, s.ticks));
        }
        std::stable_sort(
            s.expectations.begin(), s.expectations.end(),
            [](const SceneExpectation& a, const SceneExpectation& b) { return a.tick < b.tick; });
        check_ids(s);
        return s;
    }

private:
    std::string string_at(const json& value, const std::string& path) const {
        if (!value.is_string()) {
            throw ScenarioError(doc_.line_of(path),
                                path + ": expected a string, got " + json_type_name(value));
        }
        return value.get<std::string>();
    }

    // A settings file: its text, or its lines; null for no file. `lines` gets the scenario's line of each
    // of its lines (one line for a text given as one string).
    std::optional<std::string> settings_text(const json& value, const std::string& path,
                                             std::vector<int>& lines) const {
        if (value.is_null()) {
            return std::nullopt;
        }
        if (value.is_string()) {
            lines = {doc_.line_of(path)};
            return value.get<std::string>();
        }
        if (value.is_array()) {
            std::string text;
            for (std::size_t i = 0; i < value.size(); ++i) {
                text += string_at(value[i], element_path(path, i)) + "\n";
                lines.push_back(doc_.line_of(element_path(path, i)));
            }
            return text;
        }
        throw ScenarioError(doc_.line_of(path), path +
                                                    ": expected a string, an array of lines or null, got " +
                                                    json_type_name(value));
    }

    // A later game build: fields at other offsets, function parameters changed.
    void read_later_build(const FieldReader& r, Game::Options& g) const {
        constexpr std::int64_t kMaxOffset = 0x4000;
        const auto offset = [&](const char* key, std::size_t& field) {
            if (const auto value = r.integer(key, 0, kMaxOffset)) {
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

    void read_game(const FieldReader& r, Scenario& s) const {
        Game::Options& g = s.game;
        g.sensor_period = static_cast<std::uint64_t>(r.integer("sensor_period", 0, kMaxTicks).value_or(0));
        g.sensor_radius = r.number("sensor_radius").value_or(g.sensor_radius);
        g.action_radius = r.number("action_radius").value_or(g.action_radius);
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
        g.late_class_tick =
            static_cast<std::uint64_t>(r.integer("late_class_tick", 0, kMaxTicks).value_or(0));
        auto add_late = [&](const json& value, const std::string& path, std::uint64_t tick) {
            std::wstring name = widen(string_at(value, path));
            for (const SceneLateClass& earlier : s.late_classes) {
                if (earlier.path == name) {
                    throw ScenarioError(doc_.line_of(path), path + ": \"" + narrow(name) +
                                                                "\" loads late already (line " +
                                                                std::to_string(earlier.line) + ")");
                }
            }
            s.late_classes.push_back(SceneLateClass{std::move(name), tick, doc_.line_of(path)});
        };
        for (const auto& [value, path] : r.array("late_classes")) {
            add_late(*value, path, g.late_class_tick);
        }
        for (const auto& [group, group_path] : r.array("late_class_groups")) {
            FieldReader gr(doc_, *group, group_path, {"tick", "classes"});
            const auto tick = gr.integer("tick", 0, kMaxTicks);
            if (!tick) {
                gr.missing("tick");
            }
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

    void read_world(const FieldReader& r, Scenario& s) {
        s.player = read_player(r);
        for (const auto& [value, path] : r.array("interactive_classes")) {
            FieldReader c(doc_, *value, path, {"name", "super", "world_item_definition", "functions"});
            s.interactive_classes.push_back(
                SceneClass{widen(c.required_string("name")), widen(c.required_string("super")),
                           c.boolean("world_item_definition").value_or(false), function_names(c), c.line()});
        }
        for (const auto& [value, path] : r.array("character_classes")) {
            FieldReader c(doc_, *value, path, {"name", "super", "functions"});
            s.character_classes.push_back(SceneClass{widen(c.required_string("name")),
                                                     widen(c.string("super").value_or("GothicCharacter")),
                                                     false, function_names(c), c.line()});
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
    std::vector<std::wstring> function_names(const FieldReader& r) const {
        std::vector<std::wstring> names;
        for (const auto& [value, path] : r.array("functions")) {
            std::wstring name = widen(string_at(*value, path));
            if (name.empty() || name.find_first_of(L".:/ ") != std::wstring::npos) {
                throw ScenarioError(doc_.line_of(path), path + ": \"" + narrow(name) +
                                                            "\" is not a function name (letters, digits and "
                                                            "underscores)");
            }
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                throw ScenarioError(doc_.line_of(path), path + ": \"" + narrow(name) + "\" is given twice");
            }
            names.push_back(std::move(name));
        }
        return names;
    }

    ScenePlayer read_player(const FieldReader& r) const {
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
    std::shared_ptr<const SceneLevel> read_level(const FieldReader& r) const {
        auto level = std::make_shared<SceneLevel>();
        if (const json* world = r.get("world")) {
            FieldReader w(doc_, *world, r.path("world"), {"player", "objects", "characters"});
            level->player = read_player(w);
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
        if (r.has("reuse_subsystems")) {
            std::vector<Subsystem> reuse;
            for (const auto& [value, path] : r.array("reuse_subsystems")) {
                const std::string name = string_at(*value, path);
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

    SceneExpectation read_expectation(const json& value, const std::string& path, std::uint64_t ticks) const {
        if (!value.is_object()) {
            throw ScenarioError(doc_.line_of(path),
                                path + ": expected an object, got " + json_type_name(value));
        }
        FieldReader r(doc_, value, path, {"tick", "outlined", "not_outlined"});
        SceneExpectation x;
        x.line = r.line();
        auto tick = r.integer("tick", 1, static_cast<std::int64_t>(ticks));
        if (!tick) {
            r.missing("tick");
        }
        x.tick = static_cast<std::uint64_t>(*tick);
        if (const json* outlined = r.get("outlined")) {
            if (!outlined->is_object()) {
                r.fail("outlined",
                       "expected an object of ids and stencils, got " + json_type_name(*outlined));
            }
            std::vector<std::string_view> ids;
            for (const auto& item : outlined->items()) {
                ids.push_back(item.key());
            }
            FieldReader o(doc_, *outlined, r.path("outlined"), ids);
            for (const std::string_view id : ids) {
                x.outlined.emplace_back(std::string(id), static_cast<std::uint8_t>(*o.integer(id, 0, 255)));
            }
        }
        for (const auto& [id, id_path] : r.array("not_outlined")) {
            x.not_outlined.push_back(string_at(*id, id_path));
        }
        if (x.outlined.empty() && x.not_outlined.empty()) {
            r.fail("outlined", "an expectation needs \"outlined\" or \"not_outlined\"");
        }
        return x;
    }

    std::optional<Vec3> location(const FieldReader& r, std::string_view key) const {
        auto v = r.triple(key);
        if (!v) {
            return std::nullopt;
        }
        return Vec3{(*v)[0], (*v)[1], (*v)[2]};
    }

    std::string id(const FieldReader& r) const {
        std::string id = r.required_string("id");
        if (id.empty() || id == "player") {
            r.fail("id", "\"" + id + "\" cannot be used as an id");
        }
        return id;
    }

    SceneEntry entry(const json& value, const std::string& path) const {
        SceneEntry e;
        e.line = doc_.line_of(path);
        if (value.is_string()) {
            e.item = widen(value.get<std::string>());
            return e;
        }
        FieldReader r(doc_, value, path, {"item", "quantity"});
        const json* item = r.get("item");
        if (item == nullptr) {
            r.missing("item");
        }
        if (!item->is_null()) {
            e.item = widen(string_at(*item, r.path("item")));
        }
        e.quantity = static_cast<std::int32_t>(r.integer("quantity", std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max())
                                                   .value_or(1));
        return e;
    }

    std::vector<SceneEntry> entries(const FieldReader& r, std::string_view key) const {
        std::vector<SceneEntry> out;
        for (const auto& [value, path] : r.array(key)) {
            out.push_back(entry(*value, path));
        }
        return out;
    }

    // "contents" (one slot holding these entries) or "slots" (every slot given).
    SceneContents contents(const FieldReader& r) const {
        if (r.has("contents") && r.has("slots")) {
            r.fail("slots", "give either \"contents\" or \"slots\", not both");
        }
        if (r.has("contents")) {
            if (!r.get("contents")->is_array()) {
                r.fail("contents", "expected an array, got " + json_type_name(*r.get("contents")));
            }
            return std::vector<SceneSlot>{SceneSlot{0, entries(r, "contents")}};
        }
        if (r.has("slots")) {
            if (!r.get("slots")->is_array()) {
                r.fail("slots", "expected an array, got " + json_type_name(*r.get("slots")));
            }
            std::vector<SceneSlot> slots;
            for (const auto& [value, path] : r.array("slots")) {
                FieldReader s(doc_, *value, path, {"type", "entries"});
                slots.push_back(SceneSlot{static_cast<std::uint8_t>(s.integer("type", 0, 255).value_or(0)),
                                          entries(s, "entries")});
            }
            return slots;
        }
        return std::nullopt;
    }

    std::uint8_t relation(const FieldReader& r) const {
        const json* v = r.get("relation");
        if (v == nullptr) {
            return 0;
        }
        if (v->is_string()) {
            auto text = v->get<std::string>();
            if (text == "allowed") {
                return 0;
            }
            if (text == "forbidden") {
                return kForbiddenRelation;
            }
            r.fail("relation",
                   "\"" + text + "\" is not \"allowed\", \"forbidden\" or a number from 0 to 255");
        }
        return static_cast<std::uint8_t>(*r.integer("relation", 0, 255));
    }

    SceneObject read_object(const json& value, const std::string& path) const {
        FieldReader r(doc_, value, path,
                      {"id", "kind", "class", "name", "location", "contents", "slots", "ready", "relation",
                       "count", "spread"});
        SceneObject o;
        o.line = r.line();
        o.id = id(r);
        if (auto kind = r.string("kind")) {
            const auto kinds = object_kinds();
            auto found = std::find_if(kinds.begin(), kinds.end(),
                                      [&](const ObjectKindWord& k) { return k.word == *kind; });
            if (found == kinds.end()) {
                std::vector<std::string_view> words;
                for (const ObjectKindWord& k : kinds) {
                    words.push_back(k.word);
                }
                r.fail("kind", "\"" + *kind + "\" is not one of " + quoted_list(words));
            }
            o.class_name = found->default_class;
        }
        if (auto cls = r.string("class")) {
            o.class_name = widen(*cls);
        }
        if (o.class_name.empty()) {
            r.missing("kind\" or \"class");
        }
        o.name = widen(r.string("name").value_or(""));
        o.location = location(r, "location").value_or(Vec3{});
        o.contents = contents(r);
        o.ready = r.boolean("ready").value_or(true);
        o.relation = relation(r);
        o.count = static_cast<int>(r.integer("count", 1, 1000).value_or(1));
        o.spread = r.number("spread").value_or(0.0);
        if (o.spread < 0.0) {
            r.fail("spread", "must not be negative");
        }
        return o;
    }

    SceneCharacter read_character(const json& value, const std::string& path) const {
        FieldReader r(doc_, value, path,
                      {"id", "class", "name", "location", "state", "inventory", "contents", "slots",
                       "reported_count", "sensor", "count", "spread"});
        SceneCharacter c;
        c.line = r.line();
        c.id = id(r);
        if (auto cls = r.string("class")) {
            c.class_name = widen(*cls);
        }
        c.name = widen(r.string("name").value_or(""));
        c.location = location(r, "location").value_or(Vec3{});
        c.state = choose(r, "state", kLifeStates, LifeState::Alive);
        c.inventory = entries(r, "inventory");
        c.contents = contents(r);
        c.reported_count = reported_count(r);
        c.sensor = r.boolean("sensor").value_or(false);
        c.count = static_cast<int>(r.integer("count", 1, 1000).value_or(1));
        c.spread = r.number("spread").value_or(0.0);
        if (c.spread < 0.0) {
            r.fail("spread", "must not be negative");
        }
        return c;
    }

    std::optional<std::int32_t> reported_count(const FieldReader& r) const {
        const json* v = r.get("reported_count");
        if (v == nullptr || v->is_null()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*r.integer("reported_count",
                                                    std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
    }

    std::uint32_t key(const FieldReader& r) const {
        const json* v = r.get("key");
        if (v == nullptr) {
            r.missing("key");
        }
        if (v->is_string()) {
            auto name = v->get<std::string>();
            auto code = key_code(name);
            if (!code) {
                r.fail("key", "\"" + name + "\" is not a key name (F1 to F24, A to Z, 0 to 9, HOME, ...)");
            }
            return *code;
        }
        return static_cast<std::uint32_t>(*r.integer("key", 1, 255));
    }

    // "id": an id of the scene, "player", or (where allowed) null; sensor focus and action object also take
    // "auto".
    TargetRef target(const FieldReader& r, bool allow_none, bool allow_auto) const {
        const json* v = r.get("id");
        if (v == nullptr) {
            r.missing("id");
        }
        if (v->is_null()) {
            if (!allow_none) {
                r.fail("id", "expected an id, got null");
            }
            return TargetRef{TargetRef::Kind::None, ""};
        }
        auto text = string_at(*v, r.path("id"));
        if (text == "player") {
            return TargetRef{TargetRef::Kind::Player, ""};
        }
        if (text == "auto" && allow_auto) {
            return TargetRef{TargetRef::Kind::Automatic, ""};
        }
        return TargetRef{TargetRef::Kind::Id, text};
    }

    SceneEvent read_event(const json& value, const std::string& path, std::uint64_t ticks) const {
        if (!value.is_object()) {
            throw ScenarioError(doc_.line_of(path),
                                path + ": expected an object, got " + json_type_name(value));
        }
        auto what = value.find("do");
        if (what == value.end()) {
            throw ScenarioError(doc_.line_of(path), "missing field \"do\" in " + path);
        }
        std::string action = string_at(*what, member_path(path, "do"));
        SceneEvent e;
        e.line = doc_.line_of(path);
        auto reader = [&](std::initializer_list<std::string_view> fields) {
            std::vector<std::string_view> all{"tick", "do"};
            all.insert(all.end(), fields);
            return FieldReader(doc_, value, path, all);
        };
        auto start = [&](const FieldReader& r) {
            auto tick = r.integer("tick", 1, static_cast<std::int64_t>(ticks));
            if (!tick) {
                r.missing("tick");
            }
            e.tick = static_cast<std::uint64_t>(*tick);
        };

        if (action == "key_down" || action == "key_up" || action == "press") {
            FieldReader r = action == "press" ? reader({"key", "hold"}) : reader({"key"});
            start(r);
            e.kind = action == "key_down" ? EventKind::KeyDown
                     : action == "key_up" ? EventKind::KeyUp
                                          : EventKind::Press;
            e.key = key(r);
            e.hold = static_cast<std::uint64_t>(r.integer("hold", 1, kMaxTicks).value_or(1));
        } else if (action == "focus") {
            FieldReader r = reader({"focus"});
            start(r);
            e.kind = EventKind::Focus;
            auto focused = r.boolean("focus");
            if (!focused) {
                r.missing("focus");
            }
            e.flag = *focused;
        } else if (action == "move") {
            FieldReader r = reader({"id", "location"});
            start(r);
            e.kind = EventKind::Move;
            e.target = target(r, false, false);
            auto at = location(r, "location");
            if (!at) {
                r.missing("location");
            }
            e.location = *at;
        } else if (action == "destroy" || action == "kill" || action == "revive" || action == "defeat") {
            FieldReader r = reader({"id"});
            start(r);
            e.kind = action == "destroy"  ? EventKind::Destroy
                     : action == "kill"   ? EventKind::Kill
                     : action == "revive" ? EventKind::Revive
                                          : EventKind::Defeat;
            e.target = target(r, false, false);
        } else if (action == "spawn" || action == "reuse") {
            FieldReader r =
                action == "spawn" ? reader({"object", "character"}) : reader({"id", "object", "character"});
            start(r);
            e.kind = action == "spawn" ? EventKind::Spawn : EventKind::Reuse;
            if (e.kind == EventKind::Reuse) {
                e.target = target(r, false, false);
            }
            if (r.has("object") == r.has("character")) {
                r.fail("object", "give exactly one of \"object\" and \"character\"");
            }
            if (r.has("object")) {
                SceneObject o = read_object(*r.get("object"), r.path("object"));
                if (o.count != 1 && e.kind == EventKind::Reuse) {
                    throw ScenarioError(o.line, r.path("object") + ": a reused address holds one object");
                }
                e.spawn = std::move(o);
            } else {
                SceneCharacter c = read_character(*r.get("character"), r.path("character"));
                if (c.count != 1 && e.kind == EventKind::Reuse) {
                    throw ScenarioError(c.line,
                                        r.path("character") + ": a reused address holds one character");
                }
                e.spawn = std::move(c);
            }
        } else if (action == "fault" || action == "stop_fault") {
            FieldReader r = action == "fault" ? reader({"function", "kind"}) : reader({"function"});
            start(r);
            e.kind = action == "fault" ? EventKind::Fault : EventKind::StopFault;
            e.function = widen(r.required_string("function"));
            if (e.kind == EventKind::Fault) {
                if (!r.has("kind")) {
                    r.missing("kind");
                }
                e.fault = choose(r, "kind", kFaultKinds, FaultKind::None);
            }
        } else if (action == "set_contents" || action == "empty") {
            FieldReader r = action == "empty" ? reader({"id"}) : reader({"id", "contents", "slots"});
            start(r);
            e.kind = EventKind::SetContents;
            e.target = target(r, false, false);
            e.contents = action == "empty" ? std::vector<SceneSlot>{SceneSlot{}} : contents(r);
            if (!e.contents) {
                r.missing("contents");
            }
        } else if (action == "set_inventory") {
            FieldReader r = reader({"id", "inventory"});
            start(r);
            e.kind = EventKind::SetInventory;
            e.target = target(r, false, false);
            if (!r.has("inventory")) {
                r.missing("inventory");
            }
            e.inventory = entries(r, "inventory");
        } else if (action == "report_count") {
            FieldReader r = reader({"id", "reported_count"});
            start(r);
            e.kind = EventKind::SetReportedCount;
            e.target = target(r, false, false);
            if (!r.has("reported_count")) {
                r.missing("reported_count");
            }
            e.reported_count = reported_count(r);
        } else if (action == "set_relation") {
            FieldReader r = reader({"id", "relation"});
            start(r);
            e.kind = EventKind::SetRelation;
            e.target = target(r, false, false);
            if (!r.has("relation")) {
                r.missing("relation");
            }
            e.relation = relation(r);
        } else if (action == "set_ready" || action == "set_unreachable") {
            std::string_view field = action == "set_ready" ? "ready" : "unreachable";
            FieldReader r = reader({"id", field});
            start(r);
            e.kind = action == "set_ready" ? EventKind::SetReady : EventKind::SetUnreachable;
            e.target = target(r, false, false);
            auto flag = r.boolean(field);
            if (!flag) {
                r.missing(field);
            }
            e.flag = *flag;
        } else if (action == "view_target" || action == "sensor_focus" || action == "action_object") {
            FieldReader r = reader({"id"});
            start(r);
            e.kind = action == "view_target"    ? EventKind::ViewTarget
                     : action == "sensor_focus" ? EventKind::SensorFocus
                                                : EventKind::ActionObject;
            e.target = target(r, true, e.kind != EventKind::ViewTarget);
        } else if (action == "run_sensor" || action == "load_late_classes" || action == "touch_settings" ||
                   action == "delete_settings") {
            FieldReader r = reader({});
            start(r);
            e.kind = action == "run_sensor"          ? EventKind::RunSensor
                     : action == "load_late_classes" ? EventKind::LoadLateClasses
                     : action == "touch_settings"    ? EventKind::TouchSettings
                                                     : EventKind::DeleteSettings;
        } else if (action == "sensor_array_fault") {
            FieldReader r = reader({"fault"});
            start(r);
            e.kind = EventKind::SensorArrayFault;
            if (!r.has("fault")) {
                r.missing("fault");
            }
            e.array_fault = choose(r, "fault", kArrayFaults, SensorArrayFault::None);
        } else if (action == "player_identity") {
            FieldReader r = reader({"present"});
            start(r);
            e.kind = EventKind::PlayerIdentity;
            auto flag = r.boolean("present");
            if (!flag) {
                r.missing("present");
            }
            e.flag = *flag;
        } else if (action == "spawn_player") {
            FieldReader r = reader({"location", "reuse"});
            start(r);
            e.kind = EventKind::SpawnPlayer;
            e.location = location(r, "location").value_or(Vec3{});
            e.flag = r.boolean("reuse").value_or(false);
        } else if (action == "replace_subsystem" || action == "remove_subsystem" ||
                   action == "create_subsystem") {
            FieldReader r =
                action == "replace_subsystem" ? reader({"subsystem", "reuse"}) : reader({"subsystem"});
            start(r);
            e.kind = action == "replace_subsystem"  ? EventKind::ReplaceSubsystem
                     : action == "remove_subsystem" ? EventKind::RemoveSubsystem
                                                    : EventKind::CreateSubsystem;
            if (!r.has("subsystem")) {
                r.missing("subsystem");
            }
            e.subsystem = choose(r, "subsystem", kSubsystems, Subsystem::Outline);
            e.flag = r.boolean("reuse").value_or(false);
        } else if (action == "write_settings") {
            FieldReader r = reader({"text"});
            start(r);
            e.kind = EventKind::WriteSettings;
            const json* text = r.get("text");
            if (text == nullptr) {
                r.missing("text");
            }
            e.settings_text = settings_text(*text, r.path("text"), e.settings_lines);
            if (!e.settings_text) {
                r.fail("text", "expected the file's text or its lines; use \"delete_settings\" to remove it");
            }
        } else if (action == "change_level") {
            FieldReader r = reader({"world", "reuse_subsystems"});
            start(r);
            e.kind = EventKind::ChangeLevel;
            e.level = read_level(r);
        } else if (action == "settings_read_only") {
            FieldReader r = reader({"read_only", "by"});
            start(r);
            e.kind = EventKind::SettingsReadOnly;
            auto flag = r.boolean("read_only");
            if (!flag) {
                r.missing("read_only");
            }
            e.flag = *flag;
            if (r.has("by") && !e.flag) {
                r.fail("by", "goes with \"read_only\": true; false gives writing back whichever way it was "
                             "taken");
            }
            e.immutable = choose(r, "by", kReadOnlyWays, false);
        } else {
            throw ScenarioError(doc_.line_of(member_path(path, "do")),
                                member_path(path, "do") + ": unknown event \"" + action +
                                    "\" (events: " + quoted_list(event_names()) + ")");
        }
        return e;
    }

    // Every id is defined once in a world, and events and expectations name only ids that exist by their
    // tick. A level change ends the old world's ids; the new world may use them again.
    void check_ids(const Scenario& s) const {
        std::map<std::string, std::uint64_t> defined; // id -> tick from which it exists
        std::map<std::string, std::uint64_t> groups;  // id of a group of copies -> tick
        auto define = [&](const std::string& id, int count, std::uint64_t tick, int line) {
            std::vector<std::string> ids;
            if (count == 1) {
                ids.push_back(id);
            } else {
                for (int i = 1; i <= count; ++i) {
                    ids.push_back(id + "." + std::to_string(i));
                }
                groups.emplace(id, tick);
            }
            for (const auto& one : ids) {
                if (!defined.emplace(one, tick).second) {
                    throw ScenarioError(line, "id \"" + one + "\" is defined twice");
                }
            }
        };
        auto exists = [&](const std::string& id, std::uint64_t tick) {
            auto found = defined.find(id);
            if (found != defined.end() && found->second <= tick) {
                return true;
            }
            auto group = groups.find(id);
            return group != groups.end() && group->second <= tick;
        };
        for (const auto& o : s.objects) {
            define(o.id, o.count, 0, o.line);
        }
        for (const auto& c : s.characters) {
            define(c.id, c.count, 0, c.line);
        }
        auto check_expectation = [&](const SceneExpectation& x) {
            auto check = [&](const std::string& id) {
                if (!exists(id, x.tick)) {
                    throw ScenarioError(x.line, "expectation at tick " + std::to_string(x.tick) +
                                                    " names \"" + id +
                                                    "\", which no object or character has as its id then");
                }
            };
            for (const auto& [id, stencil] : x.outlined) {
                check(id);
            }
            for (const auto& id : x.not_outlined) {
                check(id);
            }
        };
        std::size_t next_expectation = 0;
        for (const auto& e : s.events) {
            while (next_expectation < s.expectations.size() &&
                   s.expectations[next_expectation].tick < e.tick) {
                check_expectation(s.expectations[next_expectation++]);
            }
            if (e.target.kind == TargetRef::Kind::Id && !exists(e.target.id, e.tick)) {
                throw ScenarioError(e.line, "event at tick " + std::to_string(e.tick) + " names \"" +
                                                e.target.id +
                                                "\", which no object or character has as its id by then");
            }
            if (const auto* o = std::get_if<SceneObject>(&e.spawn)) {
                define(o->id, o->count, e.tick, o->line);
            } else if (const auto* c = std::get_if<SceneCharacter>(&e.spawn)) {
                define(c->id, c->count, e.tick, c->line);
            }
            if (e.kind == EventKind::ChangeLevel) {
                defined.clear();
                groups.clear();
                for (const auto& o : e.level->objects) {
                    define(o.id, o.count, e.tick, o.line);
                }
                for (const auto& c : e.level->characters) {
                    define(c.id, c.count, e.tick, c.line);
                }
            }
        }
        while (next_expectation < s.expectations.size()) {
            check_expectation(s.expectations[next_expectation++]);
        }
    }

    const JsonDocument& doc_;
};

} // namespace

Scenario parse_scenario(std::string_view text) {
    JsonDocument doc = JsonDocument::parse(text);
    return Parser(doc).run();
}

} // namespace Lanternwick::Sim
