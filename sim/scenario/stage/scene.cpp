/*
 * Turns scenario descriptions into classes and actors of the game, and keeps the tables that tie
 * ids to those actors. Classes are defined before anything is spawned, because spawning finds them
 * by name. A spawn enters its id in live_ and drops it from destroyed_ and gone_; forget moves it
 * the other way. Scattered positions, the reuse of subsystem addresses and the order of freed
 * addresses all draw on one seeded generator, so adding, removing or reordering a draw changes
 * what follows it in a run with the same seed.
 */
#include "sim/scenario/stage/scene.h"

#include "sim/scenario/format/json_document.h"
#include "sim/scenario/format/text.h"

#include <algorithm>
#include <cmath>

namespace Lanternwick::Sim {

namespace {

constexpr std::wstring_view kInteractiveBase = L"/Script/G1R.InteractiveObjectActor";
constexpr std::wstring_view kCharacterBase = L"/Script/G1R.GothicCharacter";
constexpr std::wstring_view kPlayerClass = L"/Script/G1R.PlayerCharacterBP_C";

bool derives_from(const UClass* cls, const UClass* base) {
    // The walk starts at cls itself, so a class counts as derived from itself. A null cls or a
    // null base gives false, since the loop ends before null is compared; a base class the game
    // lacks therefore fails the check.
    for (const UStruct* at = cls; at != nullptr; at = at->GetSuperStruct()) {
        if (at == base) {
            return true;
        }
    }
    return false;
}

std::string in_quotes(std::wstring_view name) {
    return "\"" + narrow(name) + "\"";
}

} // namespace

Scene::Scene(Game& game, std::uint64_t seed) : game_(game), random_(seed) {}

void Scene::check_paths(const Scenario& scenario) {
    // Most of the work below is building a second game, which is spared when there is nothing to
    // look up in it.
    if (scenario.missing_symbols.empty() && scenario.late_classes.empty()) {
        return;
    }
    // The complete game, to tell a path it has from a mistyped one.
    World world(World::Options{scenario.engine_major, scenario.engine_minor});
    Game::Options options;
    options.spawn_player = false;
    Game game(world, options);
    // The scenario's own interactive and item classes are defined here as well, so its missing
    // symbols may name them too.
    for (const SceneClass& c : scenario.interactive_classes) {
        game.define_interactive_class(c.name, c.super, c.world_item_definition);
    }
    for (const SceneItemClass& c : scenario.item_classes) {
        game.define_item_class(c.path, c.type);
    }
    for (const auto& [path, line] : scenario.missing_symbols) {
        bool known = game.klass(path) != nullptr || game.function(path) != nullptr;
        const auto dot = path.rfind(L'.');
        // A default object is recognised by its class: for "/Script/G1R.Default__Foo_C" the nine
        // characters after the last dot are "Default__", and cutting them out leaves
        // "/Script/G1R.Foo_C", which is then looked up as a class.
        if (!known && dot != std::wstring::npos && path.compare(dot + 1, 9, L"Default__") == 0) {
            known = game.klass(path.substr(0, dot + 1) + path.substr(dot + 10)) != nullptr;
        }
        if (!known) {
            throw ScenarioError(line, "missing_symbols: the game has no class, function or default object " +
                                          in_quotes(path));
        }
    }
    for (const SceneLateClass& late : scenario.late_classes) {
        const auto dot = late.path.rfind(L'.');
        UClass* cls = game.klass(late.path);
        // The part after the last dot, looked up as an item class, must give the very class the
        // full path gave. A class of another kind, or a path without a dot, is refused.
        if (cls == nullptr || dot == std::wstring::npos ||
            game.item_class(late.path.substr(dot + 1)) != cls) {
            throw ScenarioError(late.line,
                                "late class " + in_quotes(late.path) + " is not an item class of the game");
        }
    }
}

void Scene::build(const Scenario& scenario) {
    define_classes(scenario);
    for (const SceneObject& o : scenario.objects) {
        // Null asks for no particular address; spawn_object then turns to take_freed_address,
        // which has addresses to give during a level change.
        spawn_object(o, nullptr);
    }
    for (const SceneCharacter& c : scenario.characters) {
        spawn_character(c, nullptr);
    }
}

void Scene::define_classes(const Scenario& scenario) {
    for (const SceneClass& c : scenario.interactive_classes) {
        // Classes are defined in list order, so a super class that the scenario defines itself
        // must stand before the classes derived from it.
        UClass* super = game_.interactive_class(c.super);
        if (super == nullptr || !derives_from(super, game_.klass(kInteractiveBase))) {
            throw ScenarioError(c.line, "interactive class " + in_quotes(c.name) + ": " + in_quotes(c.super) +
                                            " is not an interactive class of the game");
        }
        if (game_.interactive_class(c.name) != nullptr) {
            throw ScenarioError(c.line, "interactive class " + in_quotes(c.name) + " exists already");
        }
        // Function children come first, so that a lookup by name alone meets a function before a property
        // of the same name.
        UClass* defined = game_.define_interactive_class(c.name, c.super, false);
        define_functions(defined, c);
        // The property is added after the functions, which is why define_interactive_class was
        // passed false above instead of this flag.
        if (c.world_item_definition) {
            game_.world().define_property(defined, L"m_WorldItemDefinition");
        }
    }
    for (const SceneClass& c : scenario.character_classes) {
        UClass* super = game_.interactive_class(c.super);
        if (super == nullptr || !derives_from(super, game_.klass(kCharacterBase))) {
            throw ScenarioError(c.line, "character class " + in_quotes(c.name) + ": " + in_quotes(c.super) +
                                            " is not a character class of the game");
        }
        // Interactive and character classes are found through the same lookup, so a character
        // class cannot take the name of an interactive class defined in the loop before.
        if (game_.interactive_class(c.name) != nullptr) {
            throw ScenarioError(c.line, "character class " + in_quotes(c.name) + " exists already");
        }
        define_functions(game_.define_character_class(c.name, c.super), c);
    }
    for (const SceneItemClass& c : scenario.item_classes) {
        if (game_.klass(c.path) != nullptr) {
            throw ScenarioError(c.line, "item class " + in_quotes(c.path) + " exists already");
        }
        if (c.path.find(L'.') == std::wstring::npos) {
            throw ScenarioError(c.line, "item class " + in_quotes(c.path) +
                                            ": expected a full path such as "
                                            "\"/Script/G1R.ItMw_Axe_C\"");
        }
        game_.define_item_class(c.path, c.type);
    }
}

void Scene::define_functions(UClass* cls, const SceneClass& wanted) {
    for (const std::wstring& name : wanted.functions) {
        // A function the game never calls: a child of the class that is not a property.
        game_.world().define_function(cls, FunctionDesc{name, 0, 0, [](Call&) {}});
    }
}

// A single copy, or a spread of zero or less, stays exactly at the given location and uses up no
// random numbers. The height is left as it is.
Vec3 Scene::scattered(Vec3 location, int count, double spread) {
    if (count > 1 && spread > 0.0) {
        // Uniform over the disc around the given location: points of the enclosing square are drawn until
        // one falls inside, by plain arithmetic, so that every build scatters a seed's copies alike.
        double x = 0.0;
        double y = 0.0;
        do {
            x = random_.uniform(-1.0, 1.0);
            y = random_.uniform(-1.0, 1.0);
        } while (x * x + y * y >= 1.0);
        // With a spread of 50 around (100, 200), the draw (0.9, 0.8) is rejected, as 0.81 + 0.64
        // is over 1; the draw (0.6, -0.5) gives 0.61 and puts the copy at (130, 175).
        location.x += spread * x;
        location.y += spread * y;
    }
    return location;
}

// An entry without an item class gives null, and items and slots keep that null in its place, so
// that the list has as many entries as the scenario wrote. A class that is named but cannot be
// spawned is an error instead.
UObject* Scene::item(const SceneEntry& entry) {
    if (!entry.item) {
        return nullptr;
    }
    UObject* made = game_.spawn_item(*entry.item);
    if (made == nullptr) {
        throw ScenarioError(entry.line,
                            "item class " + in_quotes(*entry.item) +
                                " is not an item class the game has loaded (late classes load later)");
    }
    return made;
}

std::vector<UObject*> Scene::items(const std::vector<SceneEntry>& wanted) {
    std::vector<UObject*> out;
    for (const SceneEntry& entry : wanted) {
        out.push_back(item(entry));
    }
    return out;
}

std::vector<ContainerSlot> Scene::slots(const std::vector<SceneSlot>& wanted) {
    std::vector<ContainerSlot> out;
    for (const SceneSlot& slot : wanted) {
        ContainerSlot made;
        made.type = slot.type;
        for (const SceneEntry& entry : slot.entries) {
            made.entries.push_back(ContainerEntry{item(entry), entry.quantity});
        }
        out.push_back(std::move(made));
    }
    return out;
}

void Scene::spawn_object(const SceneObject& wanted, void* reuse_address) {
    UClass* cls = game_.interactive_class(wanted.class_name);
    if (cls == nullptr || !derives_from(cls, game_.klass(kInteractiveBase))) {
        throw ScenarioError(wanted.line, "object \"" + wanted.id + "\": " + in_quotes(wanted.class_name) +
                                             " is not an interactive class of the game");
    }
    // A count of zero or less spawns nothing, though the class has been checked by then.
    for (int i = 1; i <= wanted.count; ++i) {
        InteractiveDesc made;
        made.class_name = wanted.class_name;
        made.location = scattered(wanted.location, wanted.count, wanted.spread);
        // A lone object keeps its plain id, while three copies of "box" become "box.1", "box.2"
        // and "box.3". Engine names follow the same rule with an underscore, and an empty one
        // stays empty for each copy.
        std::string id = wanted.count == 1 ? wanted.id : wanted.id + "." + std::to_string(i);
        made.name = wanted.name.empty() ? L""
                    : wanted.count == 1 ? wanted.name
                                        : wanted.name + L"_" + std::to_wstring(i);
        // Told apart from the slots because contents may be given and yet be empty: that is a
        // container with nothing in it, not an object without one.
        made.has_container = wanted.contents.has_value();
        if (wanted.contents) {
            made.slots = slots(*wanted.contents);
        }
        made.ready = wanted.ready;
        made.relation = wanted.relation;
        // An address chosen by a reuse event comes first; otherwise the next one freed by a level
        // change is taken, or null when there is none.
        made.reuse_address = reuse_address != nullptr ? reuse_address : take_freed_address();
        UObject* actor = game_.spawn_interactive(made);
        if (actor == nullptr) {
            throw ScenarioError(wanted.line, "object \"" + id + "\" could not be spawned");
        }
        live_[id] = actor;
        // The id is live again, so what was kept of an earlier actor under it goes; a later reuse
        // event would otherwise find that actor's old address.
        destroyed_.erase(id);
        gone_.erase(id);
    }
}

void Scene::spawn_character(const SceneCharacter& wanted, void* reuse_address) {
    UClass* cls = game_.interactive_class(wanted.class_name);
    if (cls == nullptr || !derives_from(cls, game_.klass(kCharacterBase))) {
        throw ScenarioError(wanted.line, "character \"" + wanted.id + "\": " + in_quotes(wanted.class_name) +
                                             " is not a character class of the game");
    }
    if (wanted.sensor && !derives_from(cls, game_.klass(kPlayerClass))) {
        throw ScenarioError(wanted.line, "character \"" + wanted.id + "\": " + in_quotes(wanted.class_name) +
                                             " is not a player class (PlayerCharacterBP_C or one derived "
                                             "from it); only those carry an InteractSensor");
    }
    for (int i = 1; i <= wanted.count; ++i) {
        CharacterDesc made;
        made.class_name = wanted.class_name;
        made.name = wanted.name.empty() ? L""
                    : wanted.count == 1 ? wanted.name
                                        : wanted.name + L"_" + std::to_wstring(i);
        made.location = scattered(wanted.location, wanted.count, wanted.spread);
        made.state = wanted.state;
        made.items = items(wanted.inventory);
        made.has_container = wanted.contents.has_value();
        if (wanted.contents) {
            made.slots = slots(*wanted.contents);
        }
        made.sensor = wanted.sensor;
        made.reuse_address = reuse_address != nullptr ? reuse_address : take_freed_address();
        const std::string id = wanted.count == 1 ? wanted.id : wanted.id + "." + std::to_string(i);
        UObject* actor = game_.spawn_character(made);
        if (actor == nullptr) {
            throw ScenarioError(wanted.line, "character \"" + id + "\" could not be spawned");
        }
        // Set on the finished actor, since the call needs it; a scenario that gives no count
        // leaves the inventory as it was spawned.
        if (wanted.reported_count) {
            game_.set_inventory_reported_count(actor, wanted.reported_count);
        }
        live_[id] = actor;
        destroyed_.erase(id);
        gone_.erase(id);
    }
}

// The player is asked of the game at each call, since it can be destroyed and spawned anew. Other
// targets need the exact id of one actor: of a group of three boxes "box.2" is found and "box" is
// not. References of kind None or Automatic must be dealt with before the call.
UObject* Scene::actor(const TargetRef& ref, int line) const {
    if (ref.kind == TargetRef::Kind::Player) {
        if (game_.player() == nullptr) {
            throw ScenarioError(line, "the player does not exist at this tick");
        }
        return game_.player();
    }
    auto found = live_.find(ref.id);
    if (found == live_.end()) {
        throw ScenarioError(line, "\"" + ref.id + "\" does not exist at this tick (destroyed?)");
    }
    return found->second;
}

void Scene::forget(UObject* object) {
    // The table is keyed by id, so the object is searched for by address. One that has no id here
    // changes nothing.
    for (auto at = live_.begin(); at != live_.end(); ++at) {
        if (at->second == object) {
            gone_[at->first] =
                GoneActor{game_.location(object), game_.world().read<const UClass*>(object, Layout::kClass)};
            destroyed_[at->first] = object;
            live_.erase(at);
            return;
        }
    }
}

std::vector<UObject*> Scene::actors_named(const std::string& id) const {
    if (id == "player") {
        return game_.player() != nullptr ? std::vector<UObject*>{game_.player()} : std::vector<UObject*>{};
    }
    // An actor with exactly this id wins; copies are looked for when there is none. An id that
    // names nothing alive gives an empty list, not an error.
    if (auto found = live_.find(id); found != live_.end()) {
        return {found->second};
    }
    std::vector<UObject*> copies;
    const std::string prefix = id + ".";
    // The map is sorted, so ids with a common prefix are neighbours and the loop can stop at the
    // first without it. The order is that of text: "box.1", "box.10", "box.2".
    for (auto at = live_.lower_bound(prefix); at != live_.end() && at->first.starts_with(prefix); ++at) {
        const std::string_view rest = std::string_view(at->first).substr(prefix.size());
        // Copies have a number after the dot, so an object with an id of its own such as "box.lid"
        // is not taken for a copy of "box".
        if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos) {
            copies.push_back(at->second);
        }
    }
    return copies;
}

void* Scene::take_freed_address() {
    if (freed_by_level_.empty()) {
        return nullptr;
    }
    void* address = freed_by_level_.back();
    freed_by_level_.pop_back();
    return address;
}

// What loading a level does to the game: every actor of the old world goes, the player included, the
// three subsystems are replaced (some at their old addresses), and the new world's player, objects and
// characters are built, taking freed addresses in a seeded order as the engine's allocator would.
void Scene::change_level(const SceneLevel& level) {
    std::vector<void*> freed;
    for (UObject* actor : game_.actors()) {
        freed.push_back(actor);
        game_.destroy(actor);
    }
    for (const Subsystem which : {Subsystem::Outline, Subsystem::Ownership, Subsystem::NearbyActors}) {
        UObject* old = game_.subsystem(which);
        // A list given by the level decides alone, and an empty list means that no subsystem keeps
        // its address. Without a list each subsystem gets an even chance, which costs one draw.
        const bool reuse = level.reuse_subsystems
                               ? std::find(level.reuse_subsystems->begin(), level.reuse_subsystems->end(),
                                           which) != level.reuse_subsystems->end()
                               : random_.chance(0.5);
        game_.remove_subsystem(which);
        // An address goes into the pool only when the new subsystem does not take it; otherwise an
        // actor could be placed on top of that subsystem.
        if (old != nullptr && !reuse) {
            freed.push_back(old);
        }
        game_.create_subsystem(which, reuse ? old : nullptr);
    }
    random_.shuffle(freed);
    // The ids of the old world end here, so the new level may use them again, and no reuse event
    // can reach back to an address from before the change.
    live_.clear();
    destroyed_.clear();
    gone_.clear();
    destroyed_player_ = nullptr;
    // Addresses are taken from the back: after a shuffle to A, B, C the player gets C, the first
    // object B and the next A, and whatever is spawned after that gets null.
    freed_by_level_ = std::move(freed);

    game_.spawn_player(level.player.location, take_freed_address());
    game_.set_player_identity(level.player.identity);
    for (const SceneObject& o : level.objects) {
        spawn_object(o, nullptr);
    }
    for (const SceneCharacter& c : level.characters) {
        spawn_character(c, nullptr);
    }
    // Left-over addresses are dropped, so that a later spawn event gets an old address only when
    // it asks for one.
    freed_by_level_.clear();
}

std::string Scene::describe(const UObject* object) const {
    if (object == nullptr) {
        return "(none)";
    }
    if (object == game_.player()) {
        return "player";
    }
    for (const auto& [id, actor] : live_) {
        if (actor == object) {
            return id;
        }
    }
    // Liveness is checked before the name is read, because a destroyed object's memory must not be
    // touched.
    return game_.world().is_alive(object) ? narrow(game_.world().object_name(object)) : "(destroyed)";
}

std::string Scene::id_of(const UObject* object) const {
    if (object != nullptr && object == game_.player()) {
        return "player";
    }
    for (const auto& [id, actor] : live_) {
        if (actor == object) {
            return id;
        }
    }
    // The destroyed ids are searched only for an address where nothing lives. An address can be
    // used again, and a new object there must not answer to the id of the old one.
    if (!game_.world().is_alive(object)) {
        for (const auto& [id, address] : destroyed_) {
            if (address == object) {
                return id;
            }
        }
    }
    return {};
}

} // namespace Lanternwick::Sim
