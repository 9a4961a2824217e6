// The game model's state, shared by the files that implement Game: the symbol table it defines, the records
// of its actors, the subsystems with their per-instance state, the collections and the outline tables.
#pragma once

#include "sim/game_model/game.h"

#include <array>
#include <unordered_map>

namespace Lanternwick::Sim {

// What the game keeps about one actor beyond its memory.
struct ActorRecord {
    enum class Kind { Interactive, Character };
    Kind kind = Kind::Interactive;
    UObject* actor = nullptr;
    UObject* target = nullptr;
    UObject* owner = nullptr;          // interactive: data-module owner (0x318)
    UObject* other_module = nullptr;   // interactive: the module that is not a container
    UObject* container = nullptr;      // container data module, when it has one
    std::byte* module_array = nullptr; // owner's module pointers
    UObject* inventory = nullptr;      // character
    UObject* sensor = nullptr;         // character: an InteractSensor of its own (not the player's)
    std::vector<UObject*> items;       // character inventory
    std::optional<std::int32_t> reported_count;
};

struct CollectionState {
    std::map<std::wstring, float, std::less<>> scalars;
    std::map<std::wstring, Colour, std::less<>> vectors;
    std::uint64_t writes = 0;
};

struct OutlineSubsystemState {
    std::vector<OutlineEntry> table;
    std::vector<UObject*> sensor_report; // targets of the last sensor update
};

struct Game::Impl {
    Impl(World& world, Options options);

    World& world;
    Options options;
    std::uint64_t tick = 0;
    std::uint64_t name_counter = 0;
    std::uint64_t sensor_updates = 0;
    // While the game runs OnActorsInSensorUpdate (its own logic and the post-hooks after it), and the
    // targets whose outline was last changed then: the runner's checks leave those to the sensor.
    bool in_sensor_update = false;
    // A destroyed actor's outline target, by the actor's address: an actor built at that address later
    // takes the target's old address too, as the engine's allocator hands out same-sized blocks again.
    std::map<const void*, UObject*> freed_target_of;
    std::set<const UObject*> changed_in_sensor_update;
    std::set<const UObject*> outline_call_faulted;
    std::map<const UFunction*, std::uint16_t> own_parms_sizes; // of functions whose block a test grew

    // --- symbols, by the game's own full path (also when defined under another name)
    std::map<std::wstring, UClass*, std::less<>> classes;
    std::map<std::wstring, UClass*, std::less<>> classes_by_short;
    std::map<std::wstring, UFunction*, std::less<>> functions;
    std::unordered_map<const void*, std::wstring> item_types; // item class -> type text
    struct LateClass {
        std::wstring path;
        std::wstring type;
        std::uint64_t tick; // the game tick it loads at
        UClass* super = nullptr;
    };
    std::vector<LateClass> pending_late; // item classes not loaded yet
    bool late_loaded = false;

    // --- objects
    std::vector<UObject*> actor_order;
    std::unordered_map<const void*, ActorRecord> actors;
    std::unordered_map<const void*, std::uint8_t> relations;
    UObject* player = nullptr;
    UObject* sensor = nullptr;
    UObject* controller = nullptr;
    UObject* identity = nullptr;
    std::optional<UObject*> focus_override;
    std::optional<UObject*> action_override;

    std::array<std::vector<UObject*>, 3> subsystems; // live instances per Subsystem, oldest first
    std::unordered_map<const void*, std::vector<UClass*>> tracking;       // per NearbyActorsSubsystem
    std::unordered_map<const void*, OutlineSubsystemState> outline_state; // per OutlineSubsystem
    std::vector<OutlineCall> trace;
    std::set<const UClass*> throwing_searches; // a search for one of these classes throws

    std::vector<UObject*> collection_order;
    std::unordered_map<const void*, CollectionState> collections;

    std::vector<UObject*> sensor_buffer; // what the sensor reports, gathered
    // the game's own array handed to OnActorsInSensorUpdate, in game memory (so at the same address each run)
    UObject** sensor_array = nullptr;
    std::size_t sensor_capacity = 0;

    // --- symbols (symbols.cpp)
    bool omitted(std::wstring_view path) const;
    UClass* define_class(std::wstring_view full_path, UClass* super);
    // owner_path: the game's full path of the class, e.g. "/Script/G1R.OutlineSubsystem"
    UFunction* define_function(std::wstring_view owner_path, FunctionDesc desc);
    // The parameters the call trace shows for "Class full path:Name".
    void describe(std::wstring_view function_path, std::vector<ParamField> fields);
    UObject* define_default_object(std::wstring_view class_path);
    // super: the item class it derives from; null for ItemDefinition itself.
    UClass* define_item_class(std::wstring_view full_path, std::wstring_view item_type,
                              UClass* super = nullptr);
    // The game tick a late item class loads at; nothing for a class that is not late.
    std::optional<std::uint64_t> late_tick(std::wstring_view full_path) const;
    void define_symbols();
    UClass* cls(std::wstring_view full_path) const; // by the game's path; null when absent

    // --- objects (objects.cpp)
    std::wstring fresh_name(UClass* cls);
    UObject* spawn(UClass* cls, std::wstring_view name, UObject* outer, void* reuse_address = nullptr);
    bool is_a(const UObject* object, const UClass* cls) const; // the object must be alive
    bool is_a(const UObject* object, std::wstring_view class_path) const;
    ActorRecord* record(const void* actor);
    void write_container(ActorRecord& record, const std::vector<ContainerSlot>& slots);
    void destroy_object(UObject* object);
    void forget_override(const UObject* object);
    void forget_target(const UObject* target);
    void note_outline_change(const UObject* target);
    // Builds an actor's outline target, at its predecessor's target address when the actor reuses a block.
    UObject* spawn_target(UClass* target_class, std::wstring_view name, UObject* actor, void* reuse_address);
    // The part every actor shares: the object of the class with that short name, its record and location.
    ActorRecord* begin_actor(std::wstring_view class_name, std::wstring_view name, void* reuse_address,
                             ActorRecord::Kind kind, const Vec3& location);
    UObject* spawn_interactive(const InteractiveDesc& desc);
    UObject* spawn_character(const CharacterDesc& desc);
    UObject* spawn_player(Vec3 location, void* reuse_address);
    void spawn_collections();

    // --- outlines (outline_subsystem.cpp)
    UObject* current(Subsystem which) const;
    OutlineSubsystemState* outline_table(const UObject* subsystem);
    void place_outline(UObject* subsystem, UObject* target, std::uint8_t stencil, OutlineCaller caller);
    void queue_removal(UObject* subsystem, UObject* target, OutlineCaller caller);
    void drop_outline(UObject* subsystem, UObject* target, OutlineCaller caller); // at once
    void apply_queued_removals();
    void record_call(OutlineCaller caller, bool add, UObject* target, std::uint8_t stencil);

    // --- sensor (sensor.cpp)
    void run_sensor();
    UObject* gather_sensor_report(const Vec3& at);
};

// Text of a wide name for violation messages.
std::string narrow_text(std::wstring_view text);

// The game's functions, class by class, each with its native.
void define_engine_functions(Game::Impl& game);
void define_material_functions(Game::Impl& game);
void define_character_functions(Game::Impl& game);
void define_ownership_functions(Game::Impl& game);
void define_nearby_actors_functions(Game::Impl& game);
void define_outline_functions(Game::Impl& game);
// Every function's parameters as reflected properties, with the build's parameter changes.
void reflect_function_parameters(Game::Impl& game);

} // namespace Lanternwick::Sim
