// A random world's timeline: about one tick in sixteen has an event, calm stretches now and then.
#include "sim/scenario/format/random_generator.h"

#include <algorithm>
#include <iterator>

namespace Lanternwick::Sim::RandomWorld {

// Walks the ticks in order and appends JSON events to list_, first those that came due in
// pending_, then at most one fresh draw: a calm stretch or a random event. The handlers keep a
// small model of the world (live_, destroyed_, player_, faulting_, subsystem_alive_) beside the
// events, so that later draws fit what earlier ones did. A calm stretch writes its own events
// ahead of time and sets calm_until_; the ticks before that are skipped, and pending events with
// them, which is why calm() has to move those to its end.
json Generator::events() {
    for (tick_ = 1; tick_ <= ticks_; ++tick_) {
        if (tick_ < calm_until_) {
            continue;
        }
        play_pending();
        if (chance(1.0 / kTicksPerCalm)) {
            calm();
        } else if (chance(0.06)) {
            one_event();
        }
    }
    // list_ is a member, so without the move it would be copied. The move gives its contents away,
    // which makes events() good for one call per generator.
    return std::move(list_);
}

void Generator::calm() {
    calm_restore();
    add({{"do", "write_settings"}, {"text", calm_settings_lines(random_)}});
    settings_exist_ = true;
    // calm_settings_lines() writes ToggleKey=F1, and the later key events must press the key that
    // file names.
    toggle_key_ = "F1";
    // Long enough for a new player's grace (180 ticks), for every cached answer (120 ticks) to be asked
    // again and for a crowd to be asked about a few passes (30 ticks each) at a time.
    calm_until_ = tick_ + 800 + below(900);
    // play_pending() looks up the exact tick, so an event due inside the skipped stretch would
    // never be played. Multimap keys cannot be changed in place, hence the rebuild: with
    // calm_until_ at 1800, events due at 1200 and 1900 end up at 1800 and 1900. Events moved to
    // the same tick keep their order.
    std::multimap<std::uint64_t, json> postponed;
    for (auto& [due, event] : pending_) {
        postponed.emplace(std::max(due, calm_until_), std::move(event));
    }
    pending_ = std::move(postponed);
    // The cast comes once the stretch's settings are read and their answers asked again, so that the
    // first pass that finds it is judged.
    if (const std::uint64_t cast_at = tick_ + 210 + below(60); cast_at <= ticks_) {
        calm_cast_spawned(cast_at);
    }
}

// Undoes what earlier random events broke, before the calm settings are written at the same tick.
// Faults and subsystems are restored from the recorded state; the array fault is not recorded
// anywhere here, so its "none" is written each time.
void Generator::calm_restore() {
    for (const std::string& function : faulting_) {
        add({{"do", "stop_fault"}, {"function", function}});
    }
    faulting_.clear();
    add({{"do", "sensor_array_fault"}, {"fault", "none"}});
    for (std::size_t which = 0; which < std::size(kSubsystems); ++which) {
        if (!subsystem_alive_[which]) {
            add({{"do", "create_subsystem"}, {"subsystem", std::string(kSubsystems[which])}});
            subsystem_alive_[which] = true;
        }
    }
    // With player_ false this call takes its spawning branch, so the view target set at the end
    // has a player to name.
    if (!player_) {
        player_gone_or_back();
    }
    if (chance(0.85)) {
        add({{"do", "player_identity"}, {"present", true}});
    }
    add({{"do", "view_target"}, {"id", "player"}});
}

// Writes the spawns straight into list_ at a future tick. Each id and field has to be read, and
// each object enlisted, before its JSON is moved into the event.
void Generator::calm_cast_spawned(std::uint64_t at) {
    CalmCast cast = calm_cast(random_, next_id_, !late_classes_);
    for (json& o : cast.objects) {
        enlist(o, false);
        if (o.value("kind", "") == "ore_vein" && o.value("count", 1) == 1 && chance(0.7)) {
            change_ore_within_stretch(o["id"], at);
        }
        add_at(at, {{"do", "spawn"}, {"object", std::move(o)}});
    }
    for (json& c : cast.characters) {
        enlist(c, true);
        add_at(at, {{"do", "spawn"}, {"character", std::move(c)}});
    }
    // The crowd is spawned by one event but destroyed one by one when the stretch ends: id "c7"
    // with a count of 3 gives "c7.1", "c7.2" and "c7.3". Its members are not enlisted here. They
    // go into pending_ directly because later() counts from tick_, not from calm_until_.
    if (cast.crowd) {
        const std::string id = (*cast.crowd)["id"];
        const int count = (*cast.crowd)["count"];
        add_at(at, {{"do", "spawn"}, {"character", std::move(*cast.crowd)}});
        for (int i = 1; i <= count; ++i) {
            pending_.emplace(calm_until_, json{{"do", "destroy"}, {"id", id + "." + std::to_string(i)}});
        }
    }
}

void Generator::change_ore_within_stretch(const std::string& id, std::uint64_t spawned_at) {
    const std::uint64_t at = spawned_at + 240 + below(300);
    // add_at() does not check the end of the timeline, so a change that would fall after ticks_ is
    // dropped here.
    if (at <= ticks_) {
        add_at(at, chance(0.5) ? json{{"do", "empty"}, {"id", id}}
                               : json{{"do", "set_contents"}, {"id", id}, {"contents", entries()}});
    }
}

void Generator::add(json event) {
    event["tick"] = tick_;
    list_.push_back(std::move(event));
}

// Appends at once under a tick that may lie ahead, so list_ is not sorted by tick: an ore change
// is appended before the spawn it follows. Unlike an event in pending_, it is not checked again
// against the player's state when its tick comes.
void Generator::add_at(std::uint64_t at, json event) {
    event["tick"] = at;
    list_.push_back(std::move(event));
}

// A delay of 0 becomes 1, because play_pending() has already run for the current tick: later(0) at
// tick 50 is played at 51.
void Generator::later(std::uint64_t delay, json event) {
    pending_.emplace(tick_ + std::max<std::uint64_t>(delay, 1), std::move(event));
}

// Plays what is due at exactly tick_. The loop step erases the entry even after a continue, so an
// event that no longer fits the world is discarded, not retried.
void Generator::play_pending() {
    for (auto due = pending_.find(tick_); due != pending_.end() && due->first == tick_;
         due = pending_.erase(due)) {
        json& event = due->second;
        if (event["do"] == "spawn_player") {
            // The player may have come back another way in the meantime, through calm_restore() or
            // a level change; a second one must not be spawned.
            if (player_) {
                continue;
            }
            // The wish to reuse was drawn when the respawn was planned. It holds only if the old
            // address is still free now, and the event is corrected to say what really happens.
            const bool reuse = event["reuse"].get<bool>() && player_address_free_;
            event["reuse"] = reuse;
            player_ = true;
            player_address_free_ = player_address_free_ && !reuse;
        } else if (event["do"] == "view_target" && !player_) {
            continue;
        }
        add(std::move(event));
    }
}

// One draw from 0 to 119 picks the kind of event, and the width of each step is its weight: move
// has 18 in 120, destroy 26 - 18 = 8 in 120. Changing a weight shifts the bounds after it. A
// branch whose precondition fails adds nothing, so a draw does not guarantee an event.
void Generator::one_event() {
    const std::uint64_t what = below(120);
    if (what < 18) {
        move();
    } else if (what < 26) {
        destroy();
    } else if (what < 31) {
        rebuild();
    } else if (what < 35) {
        spawn();
    } else if (what < 41) {
        life();
    } else if (what < 49) {
        contents();
    } else if (what < 55) {
        relation_or_readiness();
    } else if (what < 58) {
        unreachable_mark();
    } else if (what < 63) {
        view_target();
    } else if (what < 66) {
        add({{"do", "run_sensor"}});
    } else if (what < 68) {
        add({{"do", "sensor_array_fault"}, {"fault", std::string(pick(kArrayFaults))}});
    } else if (what < 75) {
        fault();
    } else if (what < 77) {
        if (player_) {
            add({{"do", "player_identity"}, {"present", chance(0.6)}});
        }
    } else if (what < 80) {
        player_gone_or_back();
    } else if (what < 81) {
        if (late_classes_) {
            add({{"do", "load_late_classes"}});
        }
    } else if (what < 84) {
        subsystem();
    } else if (what < 90) {
        settings_file();
    } else if (what < 97) {
        add({{"do", "press"}, {"key", std::string(pick(kPressedKeys))}, {"hold", 1 + below(40)}});
    } else if (what < 103) {
        sensor_choice();
    } else if (what < 107) {
        player_rebuilt_in_a_situation();
    } else if (what < 110) {
        long_hold();
    } else if (what < 113) {
        add({{"do", "write_settings"}, {"text", junk_settings_lines(random_)}});
        settings_exist_ = true;
    } else if (what < 117) {
        if (chance(0.5)) {
            spawn_player_class();
        }
    } else if (chance(0.4)) {
        change_level();
    }
}

void Generator::move() {
    if (chance(0.15)) {
        if (player_) {
            add({{"do", "move"}, {"id", "player"}, {"location", location(300)}});
        }
    } else if (auto id = any()) {
        add({{"do", "move"}, {"id", *id}, {"location", location(700)}});
    }
}

void Generator::destroy() {
    std::optional<std::string> id;
    // chosen_ may still name an object destroyed earlier, so it is looked up in live_ first.
    // Favouring it makes the action object vanish while it is chosen more often than chance would.
    if (chosen_ && live_.contains(*chosen_) && chance(0.4)) {
        id = chosen_;
    } else {
        id = any();
    }
    if (id) {
        add({{"do", "destroy"}, {"id", *id}});
        // The record is kept under its old id so that rebuild() can put something new in its
        // place; it must be copied before the erase.
        destroyed_[*id] = live_[*id];
        live_.erase(*id);
        last_destroyed_ = *id;
    }
}

void Generator::rebuild() {
    if (destroyed_.empty()) {
        return;
    }
    auto at = destroyed_.find(last_destroyed_);
    // The latest destroyed id is kept half the time, if it has not been rebuilt already; otherwise
    // any destroyed id is drawn, which may be the same one.
    if (at == destroyed_.end() || chance(0.5)) {
        at = destroyed_.begin();
        std::advance(at, static_cast<long>(below(destroyed_.size())));
    }
    // A copy, since the erase below ends the life of the key. Erasing it means each destroyed id
    // is reused at most once.
    const std::string old = at->first;
    destroyed_.erase(at);
    if (chance(0.7)) {
        add({{"do", "reuse"}, {"id", old}, {"object", new_object(fresh_id("r"), 1)}});
    } else {
        add({{"do", "reuse"}, {"id", old}, {"character", new_character(fresh_id("r"))}});
    }
}

void Generator::spawn() {
    if (chance(0.6)) {
        add({{"do", "spawn"}, {"object", new_object(fresh_id("s"), chance(0.7) ? 1 : 5)}});
    } else {
        add({{"do", "spawn"}, {"character", new_character(fresh_id("s"))}});
    }
}

void Generator::life() {
    if (auto id = any(true)) {
        const std::array<std::string_view, 3> life{"kill", "revive", "defeat"};
        add({{"do", std::string(life[below(3)])}, {"id", *id}});
    }
}

void Generator::contents() {
    if (chance(5.0 / 8.0)) {
        if (auto id = any(false, true)) {
            // Only something recorded as a container is emptied. Setting contents records it as
            // one, so a later draw may empty it.
            if (live_[*id].container && chance(0.4)) {
                add({{"do", "empty"}, {"id", *id}});
            } else {
                add({{"do", "set_contents"}, {"id", *id}, {"contents", entries()}});
                live_[*id].container = true;
            }
        }
    } else if (auto id = any(true)) {
        if (chance(0.7)) {
            add({{"do", "set_inventory"}, {"id", *id}, {"inventory", entries()}});
        } else {
            add({{"do", "report_count"},
                 {"id", *id},
                 {"reported_count", chance(0.5) ? json(nullptr) : json(below(300))}});
        }
    }
}

void Generator::relation_or_readiness() {
    if (chance(4.0 / 6.0)) {
        if (auto id = any(false, true)) {
            add({{"do", "set_relation"}, {"id", *id}, {"relation", chance(0.5) ? "forbidden" : "allowed"}});
        }
        return;
    }
    // The candidates are gathered first, so that below() is not asked for an index into an empty
    // list.
    std::vector<std::string> items;
    for (const auto& [id, actor] : live_) {
        if (actor.item) {
            items.push_back(id);
        }
    }
    if (!items.empty()) {
        add({{"do", "set_ready"}, {"id", items[below(items.size())]}, {"ready", chance(0.5)}});
    }
}

void Generator::unreachable_mark() {
    if (auto id = any()) {
        add({{"do", "set_unreachable"}, {"id", *id}, {"unreachable", chance(0.6)}});
    }
}

void Generator::view_target() {
    if (player_) {
        auto id = any();
        add({{"do", "view_target"}, {"id", chance(0.5) || !id ? json("player") : json(*id)}});
    }
}

void Generator::fault() {
    const std::string function(pick(kFunctions));
    if (missing_.contains(function)) {
        return;
    }
    // Drawing a function that is already faulting ends its fault, so faulting_ must match the
    // events written; calm_restore() relies on it to stop the rest.
    if (faulting_.contains(function)) {
        add({{"do", "stop_fault"}, {"function", function}});
        faulting_.erase(function);
    } else {
        add({{"do", "fault"}, {"function", function}, {"kind", std::string(pick(kFaultKinds))}});
        faulting_.insert(function);
    }
}

// Destroying the player frees its address. A respawn that reuses it takes it, while one that does
// not leaves it marked free.
void Generator::player_gone_or_back() {
    if (player_) {
        add({{"do", "destroy"}, {"id", "player"}});
        player_ = false;
        player_address_free_ = true;
    } else {
        const bool reuse = player_address_free_ && chance(0.5);
        add({{"do", "spawn_player"}, {"location", location(300)}, {"reuse", reuse}});
        player_ = true;
        player_address_free_ = player_address_free_ && !reuse;
    }
}

void Generator::sensor_choice() {
    const char* what = chance(0.6) ? "action_object" : "sensor_focus";
    auto id = any();
    if (id && chance(0.7)) {
        add({{"do", what}, {"id", *id}});
        // Only the action object is remembered, for destroy() to favour; a sensor focus is not.
        if (std::string_view(what) == "action_object") {
            chosen_ = id;
        }
    } else {
        add({{"do", what}, {"id", chance(0.5) ? json("auto") : json(nullptr)}});
    }
}

// Destroys the player while the view is on nothing, on another actor or while the toggle key is
// down, and plans its return 1 to 300 ticks later.
void Generator::player_rebuilt_in_a_situation() {
    if (!player_) {
        return;
    }
    const std::uint64_t situation = below(3);
    if (situation == 0) {
        add({{"do", "view_target"}, {"id", nullptr}});
    } else if (situation == 1) {
        auto id = any(true);
        add({{"do", "view_target"}, {"id", id ? json(*id) : json(nullptr)}});
    } else {
        // The release is planned with the key's present name, so it matches this press even if
        // toggle_key_ changes before then. It comes after 1 to 600 ticks, so the key may go up
        // before or after the player is back.
        add({{"do", "key_down"}, {"key", toggle_key_}});
        later(1 + below(600), {{"do", "key_up"}, {"key", toggle_key_}});
    }
    add({{"do", "destroy"}, {"id", "player"}});
    player_ = false;
    player_address_free_ = true;
    const std::uint64_t back = 1 + below(300);
    later(back, {{"do", "spawn_player"}, {"location", location(300)}, {"reuse", chance(0.5)}});
    if (situation != 2) {
        // Counted from the return, so the view goes back to the player no earlier than the
        // respawn. If the player is gone again by then, play_pending() drops it.
        later(back + below(200), {{"do", "view_target"}, {"id", "player"}});
    }
}

void Generator::long_hold() {
    // When the toggle key is itself F10, that key fills two of the four places and is drawn half
    // the time.
    const std::array<std::string, 4> keys{toggle_key_, "F10", "F9", "SHIFT"};
    const std::string& key = keys[below(keys.size())];
    add({{"do", "press"}, {"key", key}, {"hold", 200 + below(4000)}});
}

void Generator::subsystem() {
    const std::size_t which = below(std::size(kSubsystems));
    const std::string name(kSubsystems[which]);
    // A replacement is written whether or not the subsystem exists, and it exists afterwards;
    // removal and creation depend on the recorded state.
    if (chance(0.6)) {
        add({{"do", "replace_subsystem"}, {"subsystem", name}, {"reuse", chance(0.5)}});
        subsystem_alive_[which] = true;
    } else if (subsystem_alive_[which]) {
        add({{"do", "remove_subsystem"}, {"subsystem", name}});
        subsystem_alive_[which] = false;
    } else {
        add({{"do", "create_subsystem"}, {"subsystem", name}});
        subsystem_alive_[which] = true;
    }
}

void Generator::settings_file() {
    const std::uint64_t kind = below(4);
    // Touching a file or changing its read-only state needs one to exist, so without one those
    // draws write a file instead. Deleting is allowed even then.
    if (kind == 0 || (!settings_exist_ && kind != 2)) {
        add({{"do", "write_settings"}, {"text", settings()}});
        settings_exist_ = true;
    } else if (kind == 1) {
        add({{"do", "touch_settings"}});
    } else if (kind == 2) {
        add({{"do", "delete_settings"}});
        settings_exist_ = false;
    } else {
        add({{"do", "settings_read_only"}, {"read_only", chance(0.5)}});
    }
}

// Forgets the old level's actors and starts with a player and all subsystems present. Pending
// events and running faults are not cleared here; a respawn still pending is dropped by
// play_pending() as long as the new player lives.
void Generator::change_level() {
    live_.clear();
    destroyed_.clear();
    chosen_.reset();
    player_ = true;
    player_address_free_ = false;
    subsystem_alive_.fill(true);
    json level = {{"do", "change_level"}, {"world", world(false)}};
    // Half the time the field is left out altogether; otherwise it lists a random subset, which
    // may be empty.
    if (chance(0.5)) {
        json kept = json::array();
        for (std::string_view name : kSubsystems) {
            if (chance(0.5)) {
                kept.push_back(name);
            }
        }
        level["reuse_subsystems"] = kept;
    }
    add(std::move(level));
}

} // namespace Lanternwick::Sim::RandomWorld
