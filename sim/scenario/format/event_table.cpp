/*
 * Turns the fields of one scenario event into a SceneEvent by way of a table that pairs each "do"
 * word with an event kind, its field names and a read function. A caller looks up the row by word,
 * sets tick, line and kind on the event, and then calls the row's function. Functions shared by
 * several words tell them apart by that kind, so it must be set first. The event has general
 * members, such as target and flag, whose meaning also depends on the kind. Bad input is reported
 * by throwing, so a read function that returns has filled in what its event needs.
 */
#include "sim/scenario/format/event_table.h"

#include "sim/scenario/format/scenario_reader.h"
#include "sim/scenario/format/text.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {

using Reader = ScenarioReader;

// For flags that have no sensible default: leaving one out is an error, not false.
bool required_flag(const FieldReader& r, std::string_view key) {
    auto flag = r.boolean(key);
    if (!flag) {
        r.missing(key);
    }
    // The dereference is sound because missing() throws and does not come back here.
    return *flag;
}

// For events that consist of their word alone; the table needs a function to call in every row.
void read_nothing(const Reader&, const FieldReader&, SceneEvent&) {}

// Shared by key_down, key_up and press. Just the row of press lists "hold", so the other two keep
// the value 1.
void read_key(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.key = reader.key(r);
    // The lower bound of 1 rules out a press of no length and also makes the cast to an unsigned
    // type harmless.
    e.hold = static_cast<std::uint64_t>(r.integer("hold", 1, kMaxScenarioTicks).value_or(1));
}

void read_focus(const Reader&, const FieldReader& r, SceneEvent& e) {
    e.flag = required_flag(r, "focus");
}

// Both fields are required: a move without a location has no default place to go to.
void read_move(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    auto at = reader.location(r, "location");
    if (!at) {
        r.missing("location");
    }
    e.location = *at;
}

// An event about one actor of the scene and nothing else.
void read_actor(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
}

// spawn, and reuse, which puts the new actor at the address a destroyed one had.
void read_spawn(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    // This is why the kind has to be set before the fields are read: both words use this function,
    // and just reuse names an earlier actor by "id".
    const bool reuse = e.kind == EventKind::Reuse;
    if (reuse) {
        e.target = reader.target(r, false, false);
    }
    // One comparison catches both mistakes, since the two sides are equal when both fields are
    // given and when neither is. If "object" is the absent one, the error falls back to the line
    // of the event itself.
    if (r.has("object") == r.has("character")) {
        r.fail("object", "give exactly one of \"object\" and \"character\"");
    }
    if (r.has("object")) {
        SceneObject o = reader.read_object(*r.get("object"), r.path("object"));
        // A plain spawn may make several objects from one entry. A reuse has a single address to
        // fill, so any count other than 1 is refused, and the error points at the line of the
        // object, not of the event.
        if (o.count != 1 && reuse) {
            throw ScenarioError(o.line, r.path("object") + ": a reused address holds one object");
        }
        e.spawn = std::move(o);
    } else {
        SceneCharacter c = reader.read_character(*r.get("character"), r.path("character"));
        // The same limit as for objects above.
        if (c.count != 1 && reuse) {
            throw ScenarioError(c.line, r.path("character") + ": a reused address holds one character");
        }
        e.spawn = std::move(c);
    }
}

// fault and stop_fault: only a fault names its kind.
void read_fault(const Reader&, const FieldReader& r, SceneEvent& e) {
    e.function = widen(r.required_string("function"));
    // stop_fault skips this block, so its event keeps the initial value of fault and is matched by
    // function name alone.
    if (e.kind == EventKind::Fault) {
        // Checked before choose() so that a forgotten kind is an error and does not pass as
        // FaultKind::None.
        if (!r.has("kind")) {
            r.missing("kind");
        }
        e.fault = choose(r, "kind", kFaultKinds, FaultKind::None);
    }
}

void read_contents(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    e.contents = reader.contents(r);
    // Tested on the result, so a set_contents event that gets past here does hold a value in
    // contents.
    if (!e.contents) {
        r.missing("contents");
    }
}

// empty: set_contents with one empty slot.
void read_emptied(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    // The list has one default slot, not zero slots. The row of "empty" uses
    // EventKind::SetContents, so code that switches over the kind handles this event as any other
    // change of contents and needs no case for it.
    e.contents = std::vector<SceneSlot>{SceneSlot{}};
}

void read_inventory(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    // The inventory must be written out, since leaving it out could otherwise look like a wish for
    // an empty one.
    if (!r.has("inventory")) {
        r.missing("inventory");
    }
    e.inventory = reader.entries(r, "inventory");
}

void read_reported_count(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    if (!r.has("reported_count")) {
        r.missing("reported_count");
    }
    e.reported_count = reader.reported_count(r);
}

void read_relation(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    // Required for the same reason as the fields above: the event exists to set this one value.
    if (!r.has("relation")) {
        r.missing("relation");
    }
    e.relation = reader.relation(r);
}

void read_ready(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    e.flag = required_flag(r, "ready");
}

void read_unreachable(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.target = reader.target(r, false, false);
    e.flag = required_flag(r, "unreachable");
}

// view_target, sensor_focus and action_object: an actor, the player or null; the sensor's also "auto".
void read_pointed_at(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    // The last argument is true for sensor_focus and action_object and false for view_target, so a
    // new word that shares this function gets true unless the test is extended.
    e.target = reader.target(r, true, e.kind != EventKind::ViewTarget);
}

void read_array_fault(const Reader&, const FieldReader& r, SceneEvent& e) {
    if (!r.has("fault")) {
        r.missing("fault");
    }
    e.array_fault = choose(r, "fault", kArrayFaults, SensorArrayFault::None);
}

void read_player_identity(const Reader&, const FieldReader& r, SceneEvent& e) {
    e.flag = required_flag(r, "present");
}

// Both fields are optional. Without them the player appears at a default Vec3 and not at a reused
// address.
void read_spawn_player(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.location = reader.location(r, "location").value_or(Vec3{});
    e.flag = r.boolean("reuse").value_or(false);
}

// replace_subsystem, remove_subsystem and create_subsystem; only a replacement may reuse the address.
void read_subsystem(const Reader&, const FieldReader& r, SceneEvent& e) {
    // Once this check has passed the field is present, so the Subsystem::Outline given to choose()
    // below does not act as a silent default.
    if (!r.has("subsystem")) {
        r.missing("subsystem");
    }
    e.subsystem = choose(r, "subsystem", kSubsystems, Subsystem::Outline);
    // The rows of remove_subsystem and create_subsystem do not list "reuse", so for them the flag
    // is false.
    e.flag = r.boolean("reuse").value_or(false);
}

void read_write_settings(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    const nlohmann::json* text = r.get("text");
    if (text == nullptr) {
        r.missing("text");
    }
    // Fills two members: the text is returned, and settings_lines is passed along to be filled.
    // The path goes with the value so that an error can name its place.
    e.settings_text = reader.settings_text(*text, r.path("text"), e.settings_lines);
    // Reached when "text" is present but yields no text. Removing the file has its own word, which
    // the message names.
    if (!e.settings_text) {
        r.fail("text", "expected the file's text or its lines; use \"delete_settings\" to remove it");
    }
}

void read_change_level(const Reader& reader, const FieldReader& r, SceneEvent& e) {
    e.level = reader.read_level(r);
}

void read_settings_read_only(const Reader&, const FieldReader& r, SceneEvent& e) {
    e.flag = required_flag(r, "read_only");
    // "by" says how writing is to be prevented, so it is refused where writing is given back. This
    // is tested before the value of "by" is looked at.
    if (r.has("by") && !e.flag) {
        r.fail("by", "goes with \"read_only\": true; false gives writing back whichever way it was taken");
    }
    // Without "by", immutable is false.
    e.immutable = choose(r, "by", kReadOnlyWays, false);
}

// Gives the last column of the table a readable name; !kDrawn keeps an event out of random worlds,
// as for "focus". A row has room for three field names, and shorter lists leave empty ones behind.
// Words must be unique because the lookup takes the first match, but kinds need not be:
// "set_contents" and "empty" share one, so a kind does not lead back to a single row.
constexpr bool kDrawn = true;

// clang-format off
constexpr EventRow kRows[] = {
    // "do"                kind                           fields                                read                      random worlds
    {"key_down",           EventKind::KeyDown,          {"key"},                              read_key,                 kDrawn},
    {"key_up",             EventKind::KeyUp,            {"key"},                              read_key,                 kDrawn},
    {"press",              EventKind::Press,            {"key", "hold"},                      read_key,                 kDrawn},
    {"focus",              EventKind::Focus,            {"focus"},                            read_focus,               !kDrawn},
    {"move",               EventKind::Move,             {"id", "location"},                   read_move,                kDrawn},
    {"destroy",            EventKind::Destroy,          {"id"},                               read_actor,               kDrawn},
    {"spawn",              EventKind::Spawn,            {"object", "character"},              read_spawn,               kDrawn},
    {"reuse",              EventKind::Reuse,            {"id", "object", "character"},        read_spawn,               kDrawn},
    {"fault",              EventKind::Fault,            {"function", "kind"},                 read_fault,               kDrawn},
    {"stop_fault",         EventKind::StopFault,        {"function"},                         read_fault,               kDrawn},
    {"kill",               EventKind::Kill,             {"id"},                               read_actor,               kDrawn},
    {"revive",             EventKind::Revive,           {"id"},                               read_actor,               kDrawn},
    {"defeat",             EventKind::Defeat,           {"id"},                               read_actor,               kDrawn},
    {"set_contents",       EventKind::SetContents,      {"id", "contents", "slots"},          read_contents,            kDrawn},
    {"empty",              EventKind::SetContents,      {"id"},                               read_emptied,             kDrawn},
    {"set_inventory",      EventKind::SetInventory,     {"id", "inventory"},                  read_inventory,           kDrawn},
    {"report_count",       EventKind::SetReportedCount, {"id", "reported_count"},             read_reported_count,      kDrawn},
    {"set_relation",       EventKind::SetRelation,      {"id", "relation"},                   read_relation,            kDrawn},
    {"set_ready",          EventKind::SetReady,         {"id", "ready"},                      read_ready,               kDrawn},
    {"set_unreachable",    EventKind::SetUnreachable,   {"id", "unreachable"},                read_unreachable,         kDrawn},
    {"view_target",        EventKind::ViewTarget,       {"id"},                               read_pointed_at,          kDrawn},
    {"sensor_focus",       EventKind::SensorFocus,      {"id"},                               read_pointed_at,          kDrawn},
    {"action_object",      EventKind::ActionObject,     {"id"},                               read_pointed_at,          kDrawn},
    {"run_sensor",         EventKind::RunSensor,        {},                                   read_nothing,             kDrawn},
    {"sensor_array_fault", EventKind::SensorArrayFault, {"fault"},                            read_array_fault,         kDrawn},
    {"player_identity",    EventKind::PlayerIdentity,   {"present"},                          read_player_identity,     kDrawn},
    {"spawn_player",       EventKind::SpawnPlayer,      {"location", "reuse"},                read_spawn_player,        kDrawn},
    {"load_late_classes",  EventKind::LoadLateClasses,  {},                                   read_nothing,             kDrawn},
    {"replace_subsystem",  EventKind::ReplaceSubsystem, {"subsystem", "reuse"},               read_subsystem,           kDrawn},
    {"change_level",       EventKind::ChangeLevel,      {"world", "reuse_subsystems"},        read_change_level,        kDrawn},
    {"remove_subsystem",   EventKind::RemoveSubsystem,  {"subsystem"},                        read_subsystem,           kDrawn},
    {"create_subsystem",   EventKind::CreateSubsystem,  {"subsystem"},                        read_subsystem,           kDrawn},
    {"write_settings",     EventKind::WriteSettings,    {"text"},                             read_write_settings,      kDrawn},
    {"touch_settings",     EventKind::TouchSettings,    {},                                   read_nothing,             kDrawn},
    {"delete_settings",    EventKind::DeleteSettings,   {},                                   read_nothing,             kDrawn},
    {"settings_read_only", EventKind::SettingsReadOnly, {"read_only", "by"},                  read_settings_read_only,  kDrawn},
};
// clang-format on

} // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const EventRow> event_rows() {
    return kRows;
}

// A linear search with exact, case-sensitive comparison: "press" finds its row, "Press" gives
// null. The pointer leads into the table and stays valid.
const EventRow* event_row(std::string_view action) {
    const auto* found = std::find_if(std::begin(kRows), std::end(kRows),
                                     [&](const EventRow& row) { return row.action == action; });
    return found == std::end(kRows) ? nullptr : found;
}

} // namespace Lanternwick::Sim
