// Game: construction of the model on a World, the per-tick entry point, and the scenario's view of the game
// and its mutations.
#include "sim/game_model/game_impl.h"

#include <algorithm>
#include <stdexcept>

namespace Lanternwick::Sim {

using namespace GameLayout;

namespace {

// Indexed by the value of the Subsystem enum, so the order must be Outline, Ownership,
// NearbyActors; an entry added to one has to be added at the same place in the other.
constexpr const wchar_t* kSubsystemClasses[] = {
    L"/Script/G1R.OutlineSubsystem",
    L"/Script/G1R.OwnershipSubsystem",
    L"/Script/G1R.NearbyActorsSubsystem",
};

// Used where a wrong actor is an error in the scenario: it throws before any raw read or write at
// a field offset. Lookups that may be asked about anything call record directly and answer null
// instead.
ActorRecord& require_record(Game::Impl& game, const UObject* actor) {
    ActorRecord* found = game.record(actor);
    if (found == nullptr) {
        throw std::invalid_argument("not a live actor of the game");
    }
    return *found;
}

} // namespace

Game::Impl::Impl(World& world_, Options options_) : world(world_), options(std::move(options_)) {}

// The order matters: symbols come first because creating a subsystem looks up its class. The
// options have been moved into the Impl by then, so they are read from there and not from the
// parameter.
Game::Game(World& world, Options options) : impl_(std::make_unique<Impl>(world, std::move(options))) {
    impl_->define_symbols();
    create_subsystem(Subsystem::Outline);
    create_subsystem(Subsystem::Ownership);
    create_subsystem(Subsystem::NearbyActors);
    impl_->spawn_collections();
    if (impl_->options.spawn_player) {
        impl_->spawn_player(impl_->options.player_location, nullptr);
    }
    // A faulted AddOutline or QueueRemoveOutline may or may not have done its work: the caller cannot know.
    impl_->world.set_fault_observer([impl = impl_.get()](UFunction* function, const std::byte* params) {
        // The function is recognised by its own name without its class.
        const std::wstring name = impl->world.object_name(function);
        if (name == L"AddOutline" || name == L"QueueRemoveOutline") {
            // Target is the first parameter of both functions, at offset 0 of the block, so one
            // read serves both.
            impl->outline_call_faulted.insert(impl->world.read<const UObject*>(params, 0));
        }
    });
}

Game::Game(World& world) : Game(world, Options{}) {}

Game::~Game() {
    // The observer holds a bare pointer to the Impl, and the World outlives this object; left in
    // place, it would reach into freed memory at the next fault.
    impl_->world.set_fault_observer({});
}

World& Game::world() {
    return impl_->world;
}

const Game::Options& Game::options() const {
    return impl_->options;
}

// The counter goes up first, so the due test and the sensor's cadence both see the new tick.
// Queued removals are applied before the sensor runs, so it works on a table without those rows.
void Game::tick() {
    Impl& game = *impl_;
    ++game.tick;
    game.apply_queued_removals();
    if (!game.pending_late.empty()) {
        // Classes still waiting are moved to the front and due ones to the back, each group
        // keeping its order. A class with tick 5 stays in the list at tick 4, since 4 < 5, and
        // loads at tick 5.
        auto due = std::stable_partition(game.pending_late.begin(), game.pending_late.end(),
                                         [&](const Impl::LateClass& c) { return game.tick < c.tick; });
        // The due classes are moved out and erased from the list before any is defined, so the
        // loop below does not walk the list it has just shortened.
        std::vector<Impl::LateClass> loading(std::make_move_iterator(due),
                                             std::make_move_iterator(game.pending_late.end()));
        game.pending_late.erase(due, game.pending_late.end());
        for (const Impl::LateClass& c : loading) {
            game.define_item_class(c.path, c.type, c.super);
        }
    }
    // The test for zero must stand first, since a period of 0 means no sensor and would otherwise
    // divide by zero. With a period of 3 the sensor runs at ticks 3, 6, 9 and so on.
    if (game.options.sensor_period != 0 && game.tick % game.options.sensor_period == 0) {
        game.run_sensor();
    }
}

std::uint64_t Game::tick_count() const {
    return impl_->tick;
}

// --- symbols

UClass* Game::klass(std::wstring_view full_path) const {
    return impl_->cls(full_path);
}

UFunction* Game::function(std::wstring_view full_path) const {
    auto found = impl_->functions.find(full_path);
    return found != impl_->functions.end() ? found->second : nullptr;
}

// Defines every waiting class whatever tick it was given. The list is emptied, so tick finds
// nothing left and does not define the same class a second time.
void Game::load_late_classes() {
    Impl& game = *impl_;
    game.late_loaded = true;
    auto pending = std::move(game.pending_late);
    // A moved-from vector is valid but its contents are unspecified; the clear makes it surely
    // empty.
    game.pending_late.clear();
    for (const Impl::LateClass& c : pending) {
        game.define_item_class(c.path, c.type, c.super);
    }
}

// The map of short names is shared with character and item classes, so this finds those as well;
// item_class relies on that and filters the result.
UClass* Game::interactive_class(std::wstring_view short_name) const {
    auto found = impl_->classes_by_short.find(short_name);
    return found != impl_->classes_by_short.end() ? found->second : nullptr;
}

// The parent must already be defined, so a chain of classes is made from the top down; an unknown
// parent gives null and defines nothing.
UClass* Game::define_interactive_class(std::wstring_view short_name, std::wstring_view super_short_name,
                                       bool declares_world_item_definition) {
    UClass* super = interactive_class(super_short_name);
    if (super == nullptr) {
        return nullptr;
    }
    UClass* defined = impl_->define_class(std::wstring(L"/Script/G1R.") + std::wstring(short_name), super);
    if (defined != nullptr && declares_world_item_definition) {
        impl_->world.define_property(defined, L"m_WorldItemDefinition");
    }
    return defined;
}

UClass* Game::define_character_class(std::wstring_view short_name, std::wstring_view super_short_name) {
    auto found = impl_->classes_by_short.find(super_short_name);
    UClass* super = found != impl_->classes_by_short.end() ? found->second : nullptr;
    return super != nullptr
               ? impl_->define_class(std::wstring(L"/Script/G1R.") + std::wstring(short_name), super)
               : nullptr;
}

// A parent is accepted if it is ItemDefinition itself or a class that has an item type. An unknown
// short name, or that of a chest, gives null, and no class is made.
UClass* Game::define_item_class(std::wstring_view full_path, std::wstring_view item_type,
                                std::wstring_view super_short_name) {
    auto super = impl_->classes_by_short.find(super_short_name);
    if (super == impl_->classes_by_short.end() ||
        (super->second != impl_->cls(L"/Script/G1R.ItemDefinition") &&
         !impl_->item_types.contains(super->second))) {
        return nullptr;
    }
    return impl_->define_item_class(full_path, item_type, super->second);
}

// A class found under the name but without an item type, such as a chest, gives null like an
// unknown name.
UClass* Game::item_class(std::wstring_view short_name) const {
    UClass* found = interactive_class(short_name);
    return found != nullptr && impl_->item_types.contains(found) ? found : nullptr;
}

std::optional<std::wstring> Game::item_type(const UClass* item_class) const {
    const auto found = impl_->item_types.find(item_class);
    return found != impl_->item_types.end() ? std::optional<std::wstring>(found->second) : std::nullopt;
}

// --- objects

UObject* Game::spawn_interactive(const InteractiveDesc& desc) {
    return impl_->spawn_interactive(desc);
}

UObject* Game::spawn_character(const CharacterDesc& desc) {
    return impl_->spawn_character(desc);
}

UObject* Game::spawn_item(std::wstring_view class_short_name, void* reuse_address) {
    UClass* cls = item_class(class_short_name);
    return cls != nullptr ? impl_->spawn(cls, L"", nullptr, reuse_address) : nullptr;
}

void Game::destroy(UObject* object) {
    impl_->destroy_object(object);
}

// The list is returned as a copy, so a caller may destroy or spawn actors while going through it.
std::vector<UObject*> Game::actors() const {
    return impl_->actor_order;
}

UObject* Game::player() const {
    return impl_->player;
}

UObject* Game::player_sensor() const {
    return impl_->sensor;
}

UObject* Game::player_controller() const {
    return impl_->controller;
}

UObject* Game::ownership_identity() const {
    return impl_->identity;
}

// An existing player is returned as it is; the location and the reuse address are then ignored.
UObject* Game::spawn_player(Vec3 location, void* reuse_address) {
    return impl_->player != nullptr ? impl_->player : impl_->spawn_player(location, reuse_address);
}

// Asking for the state that already holds does nothing, and neither does asking for an identity
// while there is no player.
void Game::set_player_identity(bool present) {
    Impl& game = *impl_;
    if (present && game.identity == nullptr && game.player != nullptr) {
        game.identity = game.spawn(game.cls(L"/Script/G1R.OwnershipIdentityComponent"), L"OwnershipIdentity",
                                   game.player);
        // The offset comes from the options and not from kOwnershipIdentity, because a scenario
        // may model a build that keeps the field elsewhere.
        game.world.write(game.player, game.options.identity_offset, game.identity);
    } else if (!present && game.identity != nullptr) {
        game.destroy_object(game.identity);
    }
}

// Like the next few lookups, this answers null both for an object that is not a live actor and for
// an actor that has no such part.
UObject* Game::outline_target(UObject* actor) const {
    const ActorRecord* found = impl_->record(actor);
    return found != nullptr ? found->target : nullptr;
}

UObject* Game::module_owner(UObject* actor) const {
    const ActorRecord* found = impl_->record(actor);
    return found != nullptr ? found->owner : nullptr;
}

UObject* Game::container_module(UObject* actor) const {
    const ActorRecord* found = impl_->record(actor);
    return found != nullptr ? found->container : nullptr;
}

UObject* Game::inventory(UObject* character) const {
    const ActorRecord* found = impl_->record(character);
    return found != nullptr ? found->inventory : nullptr;
}

bool Game::is_character(UObject* actor) const {
    const ActorRecord* found = impl_->record(actor);
    return found != nullptr && found->kind == ActorRecord::Kind::Character;
}

LifeState Game::life_state(UObject* character) const {
    require_record(*impl_, character);
    return impl_->world.read<LifeState>(character, kLifeState);
}

// The items come from the actor's record, not from a walk through object memory as for a
// container.
std::vector<UObject*> Game::inventory_items(UObject* character) const {
    return require_record(*impl_, character).items;
}

// Rebuilds the slots from the module's raw memory, using the same offsets the mod reads, so it
// shows what the mod would find there.
std::optional<std::vector<ContainerSlot>> Game::container_contents(UObject* actor) const {
    const ActorRecord& rec = require_record(*impl_, actor);
    // The module can have been destroyed on its own while the record still points at it, so it
    // must be known to be alive before its memory is read.
    if (rec.container == nullptr || !impl_->world.is_alive(rec.container)) {
        return std::nullopt;
    }
    const World& world = impl_->world;
    const auto* slot_array = world.read<const std::byte*>(rec.container, kModuleSlots);
    // The array's data pointer takes 8 bytes at 0x168, which puts the count at 0x170.
    const auto slot_count = world.read<std::int32_t>(rec.container, kModuleSlots + 8);
    std::vector<ContainerSlot> slots;
    // A null array, or a count of zero or less, gives an empty list, which differs from the
    // nullopt that stands for no module.
    for (std::int32_t s = 0; slot_array != nullptr && s < slot_count; ++s) {
        // Slots lie back to back at 0x88 bytes each, so slot 2 starts at 0x110. The index is
        // widened before the multiplication, so the product is not limited to 32 bits.
        const std::byte* slot = slot_array + static_cast<std::size_t>(s) * kSlotSize;
        ContainerSlot read;
        read.type = world.read<std::uint8_t>(slot, kSlotType);
        const auto* entries = world.read<const std::byte*>(slot, kSlotEntries);
        const auto entry_count = world.read<std::int32_t>(slot, kSlotEntryCount);
        for (std::int32_t e = 0; entries != nullptr && e < entry_count; ++e) {
            // Entries are 0xB0 bytes apart: the item of entry 1 is at 0xB0 + 0x08 = 0xB8 and its
            // quantity at 0xC0.
            const std::byte* entry = entries + static_cast<std::size_t>(e) * kEntrySize;
            read.entries.push_back(ContainerEntry{world.read<UObject*>(entry, kEntryItem),
                                                  world.read<std::int32_t>(entry, kEntryQuantity)});
        }
        slots.push_back(std::move(read));
    }
    return slots;
}

bool Game::is_ready(UObject* world_item) const {
    require_record(*impl_, world_item);
    return impl_->world.read<std::uint64_t>(world_item, kItemReadiness) != 0;
}

// --- mutations

void Game::move(UObject* actor, Vec3 location) {
    require_record(*impl_, actor);
    // The location is kept in the object's memory, where K2_GetActorLocation reads it, so the mod
    // sees the move at its next call.
    impl_->world.write(actor, kActorLocation, location);
}

Vec3 Game::location(UObject* actor) const {
    require_record(*impl_, actor);
    return impl_->world.read<Vec3>(actor, kActorLocation);
}

void Game::set_life_state(UObject* character, LifeState state) {
    // The life state's offset has its meaning in characters alone; writing it into another kind of
    // actor would change whatever that actor holds there.
    if (require_record(*impl_, character).kind != ActorRecord::Kind::Character) {
        throw std::invalid_argument("not a character");
    }
    impl_->world.write(character, kLifeState, state);
}

// An actor without a container module gets one first, so furniture can become a container; in both
// cases the given slots are then written through its record.
void Game::set_container(UObject* actor, std::vector<ContainerSlot> slots) {
    Impl& game = *impl_;
    ActorRecord& rec = require_record(game, actor);
    if (rec.container == nullptr) {
        // The module belongs to the actor's module owner where there is one, and otherwise to the
        // actor itself.
        UObject* outer = rec.owner != nullptr ? rec.owner : actor;
        rec.container = game.spawn(game.cls(L"/Script/G1R.DataModule_Container"), L"ContainerModule", outer);
        if (rec.module_array != nullptr) {
            // The owner's array holds 8-byte pointers, so byte 8 is its second place; the module
            // already in the first place stays.
            game.world.write(rec.module_array, 8, rec.container);
            // The count follows the 8-byte data pointer, at 0xA0 + 8 = 0xA8. Without raising it to
            // 2, a reader that goes by the count would stop before the new module.
            game.world.write(rec.owner, kOwnerModules + 8, std::int32_t{2});
        }
    }
    game.write_container(rec, slots);
}

// Replaces the list and leaves a reported count set earlier in force, so that has to be undone
// separately.
void Game::set_inventory(UObject* character, std::vector<UObject*> items) {
    require_record(*impl_, character).items = std::move(items);
}

void Game::set_inventory_reported_count(UObject* character, std::optional<std::int32_t> count) {
    require_record(*impl_, character).reported_count = count;
}

std::optional<std::int32_t> Game::inventory_reported_count(UObject* character) const {
    return require_record(*impl_, character).reported_count;
}

void Game::set_ready(UObject* world_item, bool ready) {
    require_record(*impl_, world_item);
    // All 8 bytes are written, because is_ready tests the whole field for non-zero; clearing part
    // of it could leave the item ready.
    impl_->world.write(world_item, kItemReadiness, std::uint64_t{ready ? 1u : 0u});
}

// Relations are kept by object address without asking for a live actor, so one can be set for any
// object; relation answers 0 where none was set.
void Game::set_relation(UObject* object, std::uint8_t relation) {
    impl_->relations[object] = relation;
}

std::uint8_t Game::relation(UObject* object) const {
    auto found = impl_->relations.find(object);
    return found != impl_->relations.end() ? found->second : 0;
}

// Without a controller there is no field to hold the target, so the call does nothing and
// view_target answers null.
void Game::set_view_target(UObject* target) {
    if (impl_->controller != nullptr) {
        impl_->world.write(impl_->controller, kViewTarget, target);
    }
}

// With a controller but no player this sets the target to null.
void Game::reset_view_target() {
    set_view_target(impl_->player);
}

UObject* Game::view_target() const {
    return impl_->controller != nullptr ? impl_->world.read<UObject*>(impl_->controller, kViewTarget)
                                        : nullptr;
}

// An optional holding null is stored as an override that names no actor, which is different from
// nullopt, the absence of an override.
void Game::set_sensor_focus(std::optional<UObject*> actor) {
    impl_->focus_override = actor;
}

void Game::set_action_object(std::optional<UObject*> target) {
    impl_->action_override = target;
}

void Game::set_sensor_array_fault(SensorArrayFault fault) {
    // Stored in the options themselves, so options() shows the fault now in force and not the one
    // given at construction.
    impl_->options.sensor_array_fault = fault;
}

void Game::set_fault(std::wstring_view function_path, FaultKind kind) {
    UFunction* found = function(function_path);
    if (found == nullptr) {
        throw std::invalid_argument("no such game function");
    }
    // FaultKind::None is let through, so clearing a fault works for every function, this one
    // included.
    if (function_path == L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate" && kind != FaultKind::None) {
        // The game calls it itself, outside any guard of the mod's: a fault there would end the game.
        throw std::invalid_argument("the game's own sensor call cannot fault");
    }
    impl_->world.set_fault(found, kind);
}

void Game::set_parameter_block_size(std::wstring_view function_path, std::optional<std::uint16_t> size) {
    UFunction* found = function(function_path);
    if (found == nullptr) {
        throw std::invalid_argument("no such game function");
    }
    // The game's own size is kept the first time it changes.
    const auto own = impl_->own_parms_sizes.try_emplace(
        found, impl_->world.read<std::uint16_t>(found, Layout::kParmsSize));
    // try_emplace leaves an existing entry alone, so the stored size survives repeated changes: a
    // block of 16 set to 32, then to 48, goes back to 16 on nullopt, not to 32.
    impl_->world.write(found, Layout::kParmsSize, size.value_or(own.first->second));
}

// --- subsystems

UObject* Game::subsystem(Subsystem which) const {
    return impl_->current(which);
}

void Game::remove_subsystem(Subsystem which) {
    if (UObject* instance = impl_->current(which)) {
        impl_->destroy_object(instance);
    }
}

// The new instance joins the list of its kind, and earlier ones are not destroyed here;
// remove_subsystem does that. If spawning fails, nothing is recorded.
UObject* Game::create_subsystem(Subsystem which, void* reuse_address) {
    Impl& game = *impl_;
    UClass* cls = game.cls(kSubsystemClasses[static_cast<std::size_t>(which)]);
    UObject* instance = game.spawn(cls, L"", nullptr, reuse_address);
    if (instance == nullptr) {
        return nullptr;
    }
    game.subsystems[static_cast<std::size_t>(which)].push_back(instance);
    if (which == Subsystem::Outline) {
        // Assigning an empty state, rather than inserting one if missing, matters when an address
        // is reused: the new instance must not take over the rows of the destroyed one.
        game.outline_state[instance] = {};
    } else if (which == Subsystem::NearbyActors) {
        game.tracking[instance] = {};
    }
    return instance;
}

// Tracking is kept per instance, so a newly created subsystem starts with no classes, and with no
// current instance the answer is an empty list.
std::vector<UClass*> Game::tracked_classes() const {
    auto found = impl_->tracking.find(impl_->current(Subsystem::NearbyActors));
    return found != impl_->tracking.end() ? found->second : std::vector<UClass*>{};
}

// The path is resolved to a class at once, so a class that loads late must be loaded before this
// is called.
void Game::set_search_throws(std::wstring_view class_path, bool throws) {
    UClass* cls = impl_->cls(class_path);
    if (cls == nullptr) {
        throw std::invalid_argument("no such game class");
    }
    if (throws) {
        impl_->throwing_searches.insert(cls);
    } else {
        impl_->throwing_searches.erase(cls);
    }
}

void Game::run_sensor() {
    impl_->run_sensor();
}

std::uint64_t Game::sensor_updates() const {
    return impl_->sensor_updates;
}

// --- outline table and trace

const std::vector<OutlineEntry>& Game::outlines() const {
    // The function returns a reference, so the empty answer needs an object that lives beyond the
    // call.
    static const std::vector<OutlineEntry> kNone;
    const OutlineSubsystemState* state = impl_->outline_table(impl_->current(Subsystem::Outline));
    return state != nullptr ? state->table : kNone;
}

bool Game::sensor_reports(const UObject* target) const {
    const OutlineSubsystemState* state = impl_->outline_table(impl_->current(Subsystem::Outline));
    return state != nullptr && std::find(state->sensor_report.begin(), state->sensor_report.end(), target) !=
                                   state->sensor_report.end();
}

bool Game::outline_changed_in_sensor_update(const UObject* target) const {
    return impl_->changed_in_sensor_update.contains(target);
}

bool Game::last_outline_call_faulted(const UObject* target) const {
    return impl_->outline_call_faulted.contains(target);
}

// The pointer leads into the table itself, so it holds until the table next changes; a caller that
// needs the row longer has to copy it.
const OutlineEntry* Game::outline(const UObject* target) const {
    for (const OutlineEntry& entry : outlines()) {
        if (entry.target == target) {
            return &entry;
        }
    }
    return nullptr;
}

const std::vector<OutlineCall>& Game::trace() const {
    return impl_->trace;
}

void Game::clear_trace() {
    impl_->trace.clear();
}

// --- material parameter collections

UObject* Game::collection(std::wstring_view name) const {
    for (UObject* candidate : impl_->collection_order) {
        // The comparison is exact, including case, which is what tells "MPC_StencilColor" from the
        // decoy "MPC_StencilColoR".
        if (impl_->world.object_name(candidate) == name) {
            return candidate;
        }
    }
    return nullptr;
}

// An unknown collection and an unknown parameter both give nullopt. Scalars and vectors are looked
// up in separate maps, so a vector's name asked for here is not found among them.
std::optional<float> Game::scalar_parameter(const UObject* collection, std::wstring_view parameter) const {
    auto state = impl_->collections.find(collection);
    if (state == impl_->collections.end()) {
        return std::nullopt;
    }
    auto found = state->second.scalars.find(parameter);
    return found != state->second.scalars.end() ? std::optional<float>(found->second) : std::nullopt;
}

std::optional<Colour> Game::vector_parameter(const UObject* collection, std::wstring_view parameter) const {
    auto state = impl_->collections.find(collection);
    if (state == impl_->collections.end()) {
        return std::nullopt;
    }
    auto found = state->second.vectors.find(parameter);
    return found != state->second.vectors.end() ? std::optional<Colour>(found->second) : std::nullopt;
}

// A collection the game does not know gives 0, the same as a known one that has not been written
// to.
std::uint64_t Game::parameter_writes(const UObject* collection) const {
    auto state = impl_->collections.find(collection);
    return state != impl_->collections.end() ? state->second.writes : 0;
}

} // namespace Lanternwick::Sim
