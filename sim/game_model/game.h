// The game "G1R" as the mod meets it: its reflected classes, functions and default objects at their full
// paths, its actors with the fields the mod reads at the game build's byte offsets, its subsystems (outline,
// ownership, nearby actors), its inventories and container data modules, its material parameter
// collections, and the player with its sensor, controller and view target.
//
// The functions are strict, as the real game is: each has its own parameter struct, copied whole in and out
// (so a block too small for it is caught), a result field that was not zeroed before the call, a destroyed or
// null object handed to it, or an object of the wrong kind, is recorded as a contract violation on the World.
//
// Every path the game defines can be left out per scenario (Options::omit): the object is then missing from
// the object search only, as in a game build that lacks the symbol, while it stays in the game, so that the
// instances, subclasses and functions of a left-out class, or the game's own calls of a left-out function,
// keep working.
#pragma once

#include "sim/engine/world.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

// Byte offsets of game memory in the game build the mod serves, and the model's own fields.
namespace GameLayout {
// read by the mod
inline constexpr std::size_t kItemReadiness = 0x2E0;     // world item actor: 8 bytes, 0 = not ready
inline constexpr std::size_t kInteractiveTarget = 0x300; // interactive actor: outline target
inline constexpr std::size_t kModuleOwner = 0x318;       // interactive actor: data-module owner object
inline constexpr std::size_t kSensorFocus = 0x340;       // InteractSensor: focused actor
inline constexpr std::size_t kOwnershipIdentity = 0x938; // player character: ownership identity object
inline constexpr std::size_t kCharacterTarget = 0x9B0;   // character: outline target
inline constexpr std::size_t kOwnerModules = 0xA0;       // owner: module pointers (data, count, capacity)
inline constexpr std::size_t kModuleSlots = 0x168;       // container module: slot records (data, count)
inline constexpr std::size_t kSlotSize = 0x88;           // one slot record
inline constexpr std::size_t kSlotEntries = 0x48;        // slot: entries data pointer
inline constexpr std::size_t kSlotEntryCount = 0x50;     // slot: entry count (int32)
inline constexpr std::size_t kSlotType = 0x58;           // slot: type (uint8)
inline constexpr std::size_t kEntrySize = 0xB0;          // one entry
inline constexpr std::size_t kEntryItem = 0x08;          // entry: item object
inline constexpr std::size_t kEntryQuantity = 0x10;      // entry: quantity (int32)
inline constexpr std::size_t kInventoryElementSize = 16; // GetItems element: item pointer first
// the model's own (clear of every offset above)
inline constexpr std::size_t kActorLocation = 0x1A0; // actor: X, Y, Z as doubles
inline constexpr std::size_t kLifeState = 0x1C0;     // character: LifeState byte
inline constexpr std::size_t kInventory = 0x1C8;     // character: InventoryComponent
inline constexpr std::size_t kController = 0x1D0;    // pawn: its controller
inline constexpr std::size_t kViewTarget = 0x1D8;    // controller: its view target
} // namespace GameLayout

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const Colour&) const = default;
};

enum class LifeState : std::uint8_t { Alive = 0, Defeated = 1, Dead = 2 };

// Who asked for an outline change: the mod through AddOutline/QueueRemoveOutline, or the game's own sensor.
enum class OutlineCaller { Mod, Sensor };

// Ways the game's sensor report can be malformed, to show that the mod survives it.
enum class SensorArrayFault { None, CountAboveCapacity, NegativeCount, ImplausibleData };

enum class Subsystem { Outline, Ownership, NearbyActors };

struct ContainerEntry {
    UObject* item = nullptr;
    std::int32_t quantity = 1;
};

struct ContainerSlot {
    std::uint8_t type = 0;
    std::vector<ContainerEntry> entries{};
};

// An interactive object. class_name is the short name of an interactive class: one of the built-in ones
// (listed at Game::interactive_class) or one made with define_interactive_class.
struct InteractiveDesc {
    std::wstring class_name = L"BP_Chest_C";
    std::wstring name{}; // generated when empty
    Vec3 location{};
    // With a container module (a chest, a loot body, an ore vein); without one it is furniture: its module
    // owner then holds only a module of another kind.
    bool has_container = false;
    std::vector<ContainerSlot> slots{};
    bool ready = true;             // world items: the readiness field is non-zero
    std::uint8_t relation = 0;     // ownership relation answered for it
    void* reuse_address = nullptr; // build it in this freed block (same address as a destroyed object)
};

struct CharacterDesc {
    std::wstring class_name = L"GothicCharacter";
    std::wstring name{};
    Vec3 location{};
    LifeState state = LifeState::Alive;
    std::vector<UObject*> items{}; // inventory, in order
    bool has_inventory = true;     // without one, GetInventory answers null
    bool has_container = false;    // a container module, answered by GetContainerDataModule
    std::vector<ContainerSlot> slots{};
    void* reuse_address = nullptr;
    // An InteractSensor component of its own, as the player has (the game never runs it: only the player's
    // sensor reports).
    bool sensor = false;
};

// One row of the game's outline table.
struct OutlineEntry {
    UObject* target = nullptr;
    std::uint8_t stencil = 0;
    UObject* actor = nullptr; // the actor the target belongs to (its outer)
    std::wstring actor_name{};
    OutlineCaller placed_by = OutlineCaller::Mod;
    bool removal_queued = false; // QueueRemoveOutline was called; the row goes at the next game tick
};

// One call that reached AddOutline or QueueRemoveOutline (or the sensor's own placement and removal).
struct OutlineCall {
    std::uint64_t tick = 0;
    OutlineCaller caller = OutlineCaller::Mod;
    bool add = true;
    UObject* target = nullptr;
    std::uint8_t stencil = 0; // 0 for removals
    std::wstring actor_name{};
};

// One parameter of a game function as a later game build has it: moved, resized, of another kind or naming
// another class; a name the function does not have adds the parameter. Unset fields stay as they were.
struct ParameterChange {
    std::wstring function;                    // "Class full path:Name"
    std::wstring parameter;                   // the game's name for it, e.g. L"Stencil"
    std::optional<std::wstring> kind;         // property class, e.g. L"IntProperty"
    std::optional<std::int32_t> size;         // bytes
    std::optional<std::int32_t> offset;       // in the block
    std::optional<std::wstring> object_class; // full class path
};

class Game {
public:
    struct Options {
        // Full paths of classes, functions and default objects the game build lacks.
        std::set<std::wstring> omit{};
        // Full paths of item classes (e.g. the seven /Script/Angelscript ones) that load only at game tick
        // late_class_tick (or at load_late_classes).
        std::set<std::wstring> late_classes{};
        std::uint64_t late_class_tick = 0;
        // More item classes that load late, each at the game tick given with it (or at load_late_classes).
        std::map<std::wstring, std::uint64_t> late_class_ticks{};
        // The game's sensor: every sensor_period game ticks (0: never) it reports the outline targets of
        // the interactive objects within sensor_radius of the player through OnActorsInSensorUpdate.
        std::uint64_t sensor_period = 0;
        double sensor_radius = 300.0;
        double action_radius = 150.0; // the nearest interactive object this close is the sensor focus
        std::uint8_t sensor_stencil = 1;
        std::uint8_t action_stencil = 2;
        bool sensor_reports_dead_characters = false;
        SensorArrayFault sensor_array_fault = SensorArrayFault::None;
        // The same faults in the arrays FindActorsOfClassInRadius hands out.
        SensorArrayFault search_array_fault = SensorArrayFault::None;
        // Whether a search or an item list with no elements still hands out an engine-allocated block.
        bool allocate_empty_arrays = true;
        // PouchActor derives from ItemVisualWorld instead of InteractiveObjectActor, as in a build whose
        // pouches are world items too: a pouch class that declares m_WorldItemDefinition then has both
        // traits.
        bool pouch_is_item_visual = false;
        bool spawn_player = true;
        Vec3 player_location{};
        bool player_identity = true; // the ownership identity at 0x938 exists from the start
        bool record_trace = true;
        // A later game build: the parameters of its functions that differ, and where it keeps the outline
        // targets and the player's ownership identity. At the old place of a moved field the build keeps
        // another object (the actor's data-module owner, the player's mesh), as a reused field would.
        std::vector<ParameterChange> parameter_changes{};
        std::size_t interactive_target_offset = GameLayout::kInteractiveTarget;
        std::size_t character_target_offset = GameLayout::kCharacterTarget;
        std::size_t identity_offset = GameLayout::kOwnershipIdentity;
    };

    Game(World& world, Options options);
    explicit Game(World& world);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    World& world();
    const Options& options() const;

    // Runs after each engine tick: applies queued outline removals, loads late classes when due, and runs
    // the sensor on its cadence.
    void tick();
    std::uint64_t tick_count() const;

    // --- symbols
    // A class by full path as the game defines it (a left-out class is found under its original path
    // here), or null when it is not (yet) loaded.
    UClass* klass(std::wstring_view full_path) const;
    // A function by "Class full path:Name", found here even when left out of the game's symbols.
    UFunction* function(std::wstring_view full_path) const;
    void load_late_classes();

    // Classes of interactive objects. Built in (short names, all in /Script/G1R):
    //   BP_Chest_C (container), BP_Bench_C (furniture), ItemVisualWorld, BP_WorldItem_C (declares
    //   m_WorldItemDefinition), BP_WorldItem_Sword_C (inherits it), BP_ItemVisualNoDef_C (lacks it),
    //   PouchActor, BP_Pouch_C, BP_LootBody_Wolf_C, BP_MiningSpot_Iron_C, BP_miningspot_gold_C,
    //   BP_ItAI_Trigger_C.
    UClass* interactive_class(std::wstring_view short_name) const;
    UClass* define_interactive_class(std::wstring_view short_name, std::wstring_view super_short_name,
                                     bool declares_world_item_definition = false);
    // Character classes: GothicCharacter, PlayerCharacterBP_C (the player's), BP_Npc_C.
    UClass* define_character_class(std::wstring_view short_name, std::wstring_view super_short_name);
    // Item classes derive from ItemDefinition; GetItemType answers item_type for their instances.
    // Built in: ItMw_Sword_C ("Item.Weapon.Sword"), ItRw_Bow_C ("Item.Weapon.Bow"), ItMs_Fireball_C
    // ("Item.Weapon.Spell"), ItAt_WolfFur_C ("Item.Trophy"), ItFo_Apple_C ("Item.Food"),
    // ItMi_Gold_C ("Item.Misc"), Wpn_Claw_C ("Item.Weapon.Natural"), and the seven unlootable classes
    // of /Script/Angelscript (weapons, Sfb_Armor_L an armour). A new one derives from the item class with
    // the short name super_short_name (a creature's own weapon from MeleeWeaponBase_Creature, say).
    UClass* define_item_class(std::wstring_view full_path, std::wstring_view item_type,
                              std::wstring_view super_short_name = L"ItemDefinition");
    UClass* item_class(std::wstring_view short_name) const;
    // The type GetItemType answers for instances of the item class; nothing for a class that is not one.
    std::optional<std::wstring> item_type(const UClass* item_class) const;

    // --- objects
    UObject* spawn_interactive(const InteractiveDesc& desc);
    UObject* spawn_character(const CharacterDesc& desc);
    // An item object of a loaded item class; null when the class is not loaded.
    UObject* spawn_item(std::wstring_view class_short_name, void* reuse_address = nullptr);
    // Destroys an actor with its outline target, module owner, modules and inventory component; any other
    // object alone. A destroyed view target makes the player the view target again.
    void destroy(UObject* object);
    std::vector<UObject*> actors() const; // live actors in spawn order

    UObject* player() const;
    UObject* player_sensor() const;
    UObject* player_controller() const;
    UObject* ownership_identity() const;
    // Builds the player (with its sensor, controller and identity) when it does not exist.
    UObject* spawn_player(Vec3 location, void* reuse_address = nullptr);
    void set_player_identity(bool present);

    UObject* outline_target(UObject* actor) const;
    UObject* module_owner(UObject* actor) const;
    UObject* container_module(UObject* actor) const;
    UObject* inventory(UObject* character) const;
    // What a live actor holds, as the game keeps it (for the runner's pictures and reports).
    bool is_character(UObject* actor) const;
    LifeState life_state(UObject* character) const;
    std::vector<UObject*> inventory_items(UObject* character) const;
    // The slots of the actor's container module; nothing when it has none.
    std::optional<std::vector<ContainerSlot>> container_contents(UObject* actor) const;
    bool is_ready(UObject* world_item) const; // the readiness field is non-zero

    // --- mutations
    void move(UObject* actor, Vec3 location);
    Vec3 location(UObject* actor) const;
    void set_life_state(UObject* character, LifeState state);
    void set_container(UObject* actor, std::vector<ContainerSlot> slots);
    void set_inventory(UObject* character, std::vector<UObject*> items);
    // GetItems then reports this count (the elements handed out stay the real ones); nullopt undoes it.
    void set_inventory_reported_count(UObject* character, std::optional<std::int32_t> count);
    std::optional<std::int32_t> inventory_reported_count(UObject* character) const;
    void set_ready(UObject* world_item, bool ready);
    void set_relation(UObject* object, std::uint8_t relation);
    std::uint8_t relation(UObject* object) const;
    // The camera's view target; null means none. The player's controller answers it through GetViewTarget.
    void set_view_target(UObject* target);
    void reset_view_target();
    UObject* view_target() const;
    // The sensor's focus (0x340) and action object; nullopt returns them to the automatic choice.
    void set_sensor_focus(std::optional<UObject*> actor);
    void set_action_object(std::optional<UObject*> target);
    void set_sensor_array_fault(SensorArrayFault fault);
    void set_fault(std::wstring_view function_path, FaultKind kind);
    // The function as a later game build may have it: its parameter block grown to `size` bytes (its native
    // still reads only its own fields); nullopt gives it back its own size.
    void set_parameter_block_size(std::wstring_view function_path, std::optional<std::uint16_t> size);

    // --- subsystems
    UObject* subsystem(Subsystem which) const;
    void remove_subsystem(Subsystem which);
    // A new instance (in the freed block of the old one when reuse_address is given).
    UObject* create_subsystem(Subsystem which, void* reuse_address = nullptr);
    std::vector<UClass*> tracked_classes() const;
    // FindActorsOfClassInRadius throws for searches of this class (as game code on a half-built subsystem
    // may), while searches of other classes still answer; false undoes it.
    void set_search_throws(std::wstring_view class_path, bool throws);

    // Runs the sensor now: places the game's own outlines, then calls OnActorsInSensorUpdate from the game.
    void run_sensor();
    std::uint64_t sensor_updates() const;

    // --- outline table and trace
    const std::vector<OutlineEntry>& outlines() const;
    const OutlineEntry* outline(const UObject* target) const; // null when not in the table
    // The game's sensor reported the target at its last update (it takes that outline down itself).
    bool sensor_reports(const UObject* target) const;
    // The target's outline was last changed during a sensor update, by the game's sensor logic or by a
    // post-hook of it.
    bool outline_changed_in_sensor_update(const UObject* target) const;
    // The mod's last AddOutline or QueueRemoveOutline for the target faulted, so the mod cannot know
    // whether it took effect.
    bool last_outline_call_faulted(const UObject* target) const;
    const std::vector<OutlineCall>& trace() const;
    void clear_trace();

    // --- material parameter collections ("MPC_StencilColor", and the decoy "MPC_StencilColoR")
    UObject* collection(std::wstring_view name) const;
    std::optional<float> scalar_parameter(const UObject* collection, std::wstring_view parameter) const;
    std::optional<Colour> vector_parameter(const UObject* collection, std::wstring_view parameter) const;
    // Writes that reached the collection (scalar and vector, known parameters only).
    std::uint64_t parameter_writes(const UObject* collection) const;

    // The model's state; only the model's own files see inside it.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace Lanternwick::Sim
