// Turns scenario JSON into a Scenario. Every field is checked here for its type and range, every id for
// being defined before it is used; names of game classes and functions are checked when the scene is built.
#include "sim/scenario/format/event_table.h"
#include "sim/scenario/format/field_reader.h"
#include "sim/scenario/format/format_words.h"
#include "sim/scenario/format/json_document.h"
#include "sim/scenario/format/key_names.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/format/scenario_reader.h"
#include "sim/scenario/format/text.h"

#include <algorithm>
#include <limits>
#include <map>

namespace Lanternwick::Sim {

using nlohmann::json;

namespace {

// The ids of a world and the tick from which each exists; a group of copies (`count`) defines "id.1" to
// "id.N", and its own id names them all.
class IdBook {
public:
    // A count of 3 for "o5" puts "o5.1", "o5.2" and "o5.3" into defined_ and the bare "o5" into
    // groups_, so an event can name one copy or the whole group.
    void define(const std::string& id, int count, std::uint64_t tick, int line) {
        std::vector<std::string> ids;
        if (count == 1) {
            ids.push_back(id);
        } else {
            for (int i = 1; i <= count; ++i) {
                ids.push_back(id + "." + std::to_string(i));
            }
            groups_.emplace(id, tick);
        }
        // The check runs on the expanded names, so a single object called "o5.2" clashes with a
        // group "o5" of three. The error carries the line of the later definition.
        for (const auto& one : ids) {
            if (!defined_.emplace(one, tick).second) {
                throw ScenarioError(line, "id \"" + one + "\" is defined twice");
            }
        }
    }

    // An id counts from its own tick on: one spawned at tick 50 can be named at 50 but not at 49.
    // Nothing here takes out the id of a destroyed actor; it stays known until clear().
    bool exists(const std::string& id, std::uint64_t tick) const {
        auto found = defined_.find(id);
        if (found != defined_.end() && found->second <= tick) {
            return true;
        }
        auto group = groups_.find(id);
        return group != groups_.end() && group->second <= tick;
    }

    // Both maps have to go together: a group id left behind would let events of the new world name
    // copies of the old one.
    void clear() {
        defined_.clear();
        groups_.clear();
    }

private:
    std::map<std::string, std::uint64_t> defined_; // id -> tick from which it exists
    std::map<std::string, std::uint64_t> groups_;  // id of a group of copies -> tick
};

// Reads the sections into one Scenario, sorts the timeline and then checks the ids along it. It
// keeps a reference to the document, which must outlive it.
class Parser {
public:
    explicit Parser(const JsonDocument& doc) : doc_(doc), reader_(doc) {}

    Scenario run() {
        FieldReader top(doc_, doc_.root(), "",
                        {"description", "engine", "memory", "ticks", "seed", "missing_symbols", "host",
                         "game", "settings", "world", "events", "expect"});
        Scenario s;
        // The frame comes first because it sets s.ticks, the upper limit for the ticks of the
        // events and expectations read below.
        read_frame(top, s);
        if (const json* game = top.get("game")) {
            reader_.read_game(
                FieldReader(doc_, *game, top.path("game"),
                            {"sensor_period", "sensor_radius", "action_radius", "sensor_stencil",
                             "action_stencil", "sensor_reports_dead_characters", "sensor_array_fault",
                             "search_array_fault", "allocate_empty_arrays", "pouch_is_item_visual",
                             "late_classes", "late_class_tick", "late_class_groups",
                             "interactive_target_offset", "character_target_offset", "identity_offset",
                             "parameter_changes"}),
                s);
        }
        if (const json* settings = top.get("settings")) {
            s.settings = reader_.settings_text(*settings, top.path("settings"), s.settings_lines);
        }
        if (const json* world = top.get("world")) {
            reader_.read_world(FieldReader(doc_, *world, top.path("world"),
                                           {"player", "interactive_classes", "character_classes",
                                            "item_classes", "objects", "characters"}),
                               s);
        }
        for (const auto& [value, path] : top.array("events")) {
            s.events.push_back(read_event(*value, path, s.ticks));
        }
        // Events of one tick keep their order in the text, and that order matters: a spawn at tick
        // 10 followed by a move of the same id at tick 10 passes check_ids, while the two swapped
        // are refused.
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const SceneEvent& a, const SceneEvent& b) { return a.tick < b.tick; });
        for (const auto& [value, path] : top.array("expect")) {
            s.expectations.push_back(reader_.read_expectation(*value, path, s.ticks));
        }
        std::stable_sort(
            s.expectations.begin(), s.expectations.end(),
            [](const SceneExpectation& a, const SceneExpectation& b) { return a.tick < b.tick; });
        // check_ids walks both lists by rising tick, so it has to come after the two sorts.
        check_ids(s);
        return s;
    }

private:
    // What the run is: its description, engine, memory, ticks, seed, missing symbols and host.
    void read_frame(const FieldReader& top, Scenario& s) const {
        s.description = top.string("description").value_or("");
        if (const json* engine = top.get("engine")) {
            FieldReader r(doc_, *engine, top.path("engine"), {"major", "minor"});
            // An absent field keeps the default from Scenario, so {"major": 4} alone gives 4.1.
            s.engine_major = static_cast<int>(r.integer("major", 4, 5).value_or(s.engine_major));
            s.engine_minor = static_cast<int>(r.integer("minor", 0, 99).value_or(s.engine_minor));
        }
        // choose() returns a plain value, so calling it without this test would fill s.memory and
        // take the choice away from the runner.
        if (top.get("memory") != nullptr) {
            s.memory = choose(top, "memory", kMemoryModes, MemoryMode::Packed);
        }
        s.ticks = static_cast<std::uint64_t>(top.integer("ticks", 1, kMaxScenarioTicks).value_or(600));
        // Every seed the command line takes: 0 to 2^64-1.
        if (const json* seed = top.get("seed"); seed != nullptr && seed->is_number_unsigned()) {
            // The JSON library stores a non-negative whole number as unsigned, so
            // 9223372036854775808 (2^63) is taken here although it is too large for the signed
            // limit of the last branch.
            s.seed = seed->get<std::uint64_t>();
        } else if (seed != nullptr && seed->is_number_float()) {
            // A whole number beyond 64 bits, such as 18446744073709551616, is parsed as floating
            // point and so ends here, just as 1.5 does.
            top.fail("seed", "must be a whole number from 0 to 18446744073709551615");
        } else if (auto whole = top.integer("seed", 0, std::numeric_limits<std::int64_t>::max())) {
            // The last branch also runs when there is no seed at all; integer() then gives nothing
            // and s.seed stays empty. A negative seed falls outside the range given to it.
            s.seed = static_cast<std::uint64_t>(*whole);
        }
        for (const auto& [value, path] : top.array("missing_symbols")) {
            s.missing_symbols.emplace_back(widen(reader_.string_at(*value, path)), doc_.line_of(path));
        }
        if (const json* host = top.get("host")) {
            FieldReader r(doc_, *host, top.path("host"), {"tick_registration_fails"});
            s.tick_registration_fails = r.boolean("tick_registration_fails").value_or(false);
        }
    }

    // One event: its row by "do", then the tick every event has, then the row's own fields.
    SceneEvent read_event(const json& value, const std::string& path, std::uint64_t ticks) const {
        // find() on a value that is not an object just returns end(), so without this test an
        // array or a number would be reported as lacking "do".
        if (!value.is_object()) {
            throw ScenarioError(doc_.line_of(path),
                                path + ": expected an object, got " + json_type_name(value));
        }
        auto what = value.find("do");
        if (what == value.end()) {
            throw ScenarioError(doc_.line_of(path), "missing field \"do\" in " + path);
        }
        const std::string action = reader_.string_at(*what, member_path(path, "do"));
        // The row decides both which further fields the event has and which function reads them,
        // so the action must be known before the FieldReader can be built.
        const EventRow* row = event_row(action);
        if (row == nullptr) {
            throw ScenarioError(doc_.line_of(member_path(path, "do")),
                                member_path(path, "do") + ": unknown event \"" + action +
                                    "\" (events: " + quoted_list(event_names()) + ")");
        }
        std::vector<std::string_view> fields{"tick", "do"};
        for (std::string_view field : row->fields) {
            // A row's field list can hold empty names; they stand for no field and are left out.
            if (!field.empty()) {
                fields.push_back(field);
            }
        }
        FieldReader r(doc_, value, path, fields);
        SceneEvent e;
        e.line = doc_.line_of(path);
        // Ticks of events start at 1, while the first world's ids are defined from tick 0, so the
        // first event can name them already.
        auto tick = r.integer("tick", 1, static_cast<std::int64_t>(ticks));
        // The value is dereferenced below, so missing() must not return.
        if (!tick) {
            r.missing("tick");
        }
        e.tick = static_cast<std::uint64_t>(*tick);
        e.kind = row->kind;
        // Line, tick and kind are filled in before the row's own function gets the event.
        row->read(reader_, r, e);
        return e;
    }

    // Every id is defined once in a world, and events and expectations name only ids that exist by their
    // tick. A level change ends the old world's ids; the new world may use them again.
    void check_ids(const Scenario& s) const {
        IdBook ids;
        for (const auto& o : s.objects) {
            ids.define(o.id, o.count, 0, o.line);
        }
        for (const auto& c : s.characters) {
            ids.define(c.id, c.count, 0, c.line);
        }
        // Merges two sorted lists. An expectation waits until the events of its own tick are
        // applied: with events at 10, 10 and 20, one for tick 10 is checked when the event at 20
        // comes up, and so knows ids spawned at 10.
        std::size_t next_expectation = 0;
        for (const auto& e : s.events) {
            while (next_expectation < s.expectations.size() &&
                   s.expectations[next_expectation].tick < e.tick) {
                check_expectation(ids, s.expectations[next_expectation++]);
            }
            check_event(ids, e);
        }
        // These are the expectations at or after the tick of the last event, or the whole list if
        // there are no events.
        while (next_expectation < s.expectations.size()) {
            check_expectation(ids, s.expectations[next_expectation++]);
        }
    }

    // The book must hold the state at the end of the expectation's tick. After a level change at
    // that tick only the new world's ids are found.
    static void check_expectation(const IdBook& ids, const SceneExpectation& x) {
        auto check = [&](const std::string& id) {
            if (!ids.exists(id, x.tick)) {
                throw ScenarioError(x.line, "expectation at tick " + std::to_string(x.tick) + " names \"" +
                                                id + "\", which no object or character has as its id then");
            }
        };
        for (const auto& [id, stencil] : x.outlined) {
            check(id);
        }
        for (const auto& id : x.not_outlined) {
            check(id);
        }
    }

    // The event's target exists by its tick; what it spawns, or the level it brings, is defined from then.
    static void check_event(IdBook& ids, const SceneEvent& e) {
        // The target is looked up before the event's own spawn is defined, so an event cannot name
        // what it brings itself.
        if (e.target.kind == TargetRef::Kind::Id && !ids.exists(e.target.id, e.tick)) {
            throw ScenarioError(e.line, "event at tick " + std::to_string(e.tick) + " names \"" +
                                            e.target.id +
                                            "\", which no object or character has as its id by then");
        }
        // An id used earlier in the same world is refused here even if its actor was destroyed
        // since, because the book still holds it.
        if (const auto* o = std::get_if<SceneObject>(&e.spawn)) {
            ids.define(o->id, o->count, e.tick, o->line);
        } else if (const auto* c = std::get_if<SceneCharacter>(&e.spawn)) {
            ids.define(c->id, c->count, e.tick, c->line);
        }
        // The old ids must go before the new ones are defined, or a reused id would count as
        // defined twice. The level is dereferenced untested, so reading a ChangeLevel event must
        // have set it.
        if (e.kind == EventKind::ChangeLevel) {
            ids.clear();
            for (const auto& o : e.level->objects) {
                ids.define(o.id, o.count, e.tick, o.line);
            }
            for (const auto& c : e.level->characters) {
                ids.define(c.id, c.count, e.tick, c.line);
            }
        }
    }

    const JsonDocument& doc_;
    ScenarioReader reader_;
};

} // namespace

Scenario parse_scenario(std::string_view text) {
    // The document is a local that lives until run() has returned, as the Parser's reference
    // needs.
    JsonDocument doc = JsonDocument::parse(text);
    return Parser(doc).run();
}

} // namespace Lanternwick::Sim
