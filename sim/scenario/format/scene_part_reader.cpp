// The parts of a world and of its events: objects, characters, entries and contents, ids, keys and
// locations.
#include "sim/scenario/format/format_words.h"
#include "sim/scenario/format/key_names.h"
#include "sim/scenario/format/scenario_reader.h"
#include "sim/scenario/format/text.h"

#include <algorithm>
#include <limits>

namespace Lanternwick::Sim {

using nlohmann::json;

// Absence is passed on as nothing rather than as a point, so the caller decides what it means:
// read_object and read_character both fall back to a default Vec3.
std::optional<Vec3> ScenarioReader::location(const FieldReader& r, std::string_view key) const {
    auto v = r.triple(key);
    if (!v) {
        return std::nullopt;
    }
    return Vec3{(*v)[0], (*v)[1], (*v)[2]};
}

std::string ScenarioReader::id(const FieldReader& r) const {
    std::string id = r.required_string("id");
    // "player" is refused because target() turns that word into the player before it considers
    // ids, so an object carrying it could never be named by an event.
    if (id.empty() || id == "player") {
        r.fail("id", "\"" + id + "\" cannot be used as an id");
    }
    return id;
}

// An entry has two forms. A plain string is the item alone and leaves quantity at SceneEntry's own
// default; an object must hold "item" and gets quantity 1 when it gives none.
SceneEntry ScenarioReader::entry(const json& value, const std::string& path) const {
    SceneEntry e;
    e.line = doc_.line_of(path);
    if (value.is_string()) {
        e.item = widen(value.get<std::string>());
        return e;
    }
    FieldReader r(doc_, value, path, {"item", "quantity"});
    const json* item = r.get("item");
    // The code below dereferences item, so it relies on missing() not returning.
    if (item == nullptr) {
        r.missing("item");
    }
    // A null item is accepted and leaves e.item as constructed. That keeps an entry deliberately
    // without an item apart from one where the field was forgotten, which has already failed
    // above.
    if (!item->is_null()) {
        e.item = widen(string_at(*item, r.path("item")));
    }
    // Zero and negative quantities are let through. The bounds are those of int32_t, so the cast
    // cannot change the number.
    e.quantity = static_cast<std::int32_t>(r.integer("quantity", std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max())
                                               .value_or(1));
    return e;
}

std::vector<SceneEntry> ScenarioReader::entries(const FieldReader& r, std::string_view key) const {
    std::vector<SceneEntry> out;
    // Each element travels with its own path, which gives the entry its line number and lets a
    // failure point at that element instead of the whole array.
    for (const auto& [value, path] : r.array(key)) {
        out.push_back(entry(*value, path));
    }
    return out;
}

// "contents" (one slot holding these entries) or "slots" (every slot given).
SceneContents ScenarioReader::contents(const FieldReader& r) const {
    // No key and an empty array stay distinct: neither key returns nullopt, "contents": [] returns
    // one slot of type 0 with no entries, and "slots": [] returns a list without any slot.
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
            // A slot without a type gets 0, the type the "contents" form uses, so a single untyped
            // slot reads the same either way. The range 0 to 255 is what uint8_t holds.
            slots.push_back(SceneSlot{static_cast<std::uint8_t>(s.integer("type", 0, 255).value_or(0)),
                                      entries(s, "entries")});
        }
        return slots;
    }
    return std::nullopt;
}

std::uint8_t ScenarioReader::relation(const FieldReader& r) const {
    const json* v = r.get("relation");
    // Leaving the field out means the same as "allowed": both give 0.
    if (v == nullptr) {
        return 0;
    }
    // Just strings are compared with the two words; a value of another type goes to integer(),
    // which holds it to 0 to 255.
    if (v->is_string()) {
        auto text = v->get<std::string>();
        if (text == "allowed") {
            return 0;
        }
        if (text == "forbidden") {
            return kForbiddenRelation;
        }
        r.fail("relation", "\"" + text + "\" is not \"allowed\", \"forbidden\" or a number from 0 to 255");
    }
    return static_cast<std::uint8_t>(*r.integer("relation", 0, 255));
}

SceneObject ScenarioReader::read_object(const json& value, const std::string& path) const {
    FieldReader r(doc_, value, path,
                  {"id", "kind", "class", "name", "location", "contents", "slots", "ready", "relation",
                   "count", "spread"});
    SceneObject o;
    o.line = r.line();
    o.id = id(r);
    if (auto kind = r.string("kind")) {
        // The kind is looked up even when "class" is also given, so an unknown kind fails either
        // way. A known one supplies a default class, which "class" below then replaces.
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
        // Reached without a kind or class, and also when "class" is an empty string. The quotes
        // inside the argument make the message name two keys.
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

// Differs from read_object in that a class is optional: without one, class_name keeps the
// SceneCharacter default and nothing fails. "inventory" and "contents" fill separate fields, so a
// character may have both.
SceneCharacter ScenarioReader::read_character(const json& value, const std::string& path) const {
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

std::optional<std::int32_t> ScenarioReader::reported_count(const FieldReader& r) const {
    const json* v = r.get("reported_count");
    // An explicit null counts as absent, so no number is set; 0 and negative counts are real
    // values and are kept.
    if (v == nullptr || v->is_null()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*r.integer("reported_count", std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

// A string is a key name and a number is a code, so the two are not interchangeable: "7" goes
// through key_code and becomes 55 (0x37), while 7 stays 7.
std::uint32_t ScenarioReader::key(const FieldReader& r) const {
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
TargetRef ScenarioReader::target(const FieldReader& r, bool allow_none, bool allow_auto) const {
    // The order of the checks decides the meaning: null first, then the reserved words, then an
    // ordinary id. Only an ordinary id carries text in the result; the other kinds leave it empty.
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
    // Where allow_auto is false, "auto" is no special word and falls through to be read as an id.
    if (text == "auto" && allow_auto) {
        return TargetRef{TargetRef::Kind::Automatic, ""};
    }
    // The id is not looked up here, so a name that matches nothing still comes back as Kind::Id.
    return TargetRef{TargetRef::Kind::Id, text};
}
} // namespace Lanternwick::Sim
