// A small game with only what the highlight code and the report meet: interactive objects with outline
// targets and container contents, characters that may be dead or defeated, the outline, nearby-actors and
// ownership subsystems, the material library with its collections, and the player with its sensor. Every
// outline change, search and parameter write the mod makes is recorded in order.
#pragma once

#include "tests/support/small_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanternwick::Testing {

// The game's name table holds the outline parameter names from the start; the mod looks them up once per
// process, whichever test comes first.
inline const bool kOutlineParameterNamesKnown = [] {
    // Runs once during static initialisation, before any test body, and the returned true is there
    // merely to give the variable a value.
    for (const wchar_t* name :
         {L"Outline Closest Alpha", L"Outline Farthest Alpha", L"Outline Closest Thickness",
          L"Outline Farthest Thickness", L"Outline Closest Distance", L"Outline Farthest Distance",
          L"Outline In Sight", L"Outline Telekinesis Out Range", L"Outline Action"}) {
        Sim::World::name(name);
    }
    return true;
}();

// One call of AddOutline or QueueRemoveOutline as the game received it. The target is kept as a
// plain address and may be destroyed by the time a test looks at it.
struct OutlineChange {
    bool add = true;
    UObject* target = nullptr;
    std::uint8_t stencil = 0; // 0 for removals
};

// One call of either setter. A scalar write leaves the colour at zero and a colour write leaves
// the scalar at zero, so the parameter name tells which of the two counts.
struct ParameterWrite {
    std::wstring parameter;
    UObject* context = nullptr;
    UObject* collection = nullptr;
    float scalar = 0.0f;
    LinearColour colour{};
};

// The name becomes the name of the spawned item object, and the amount is stored in the container
// entry.
struct ItemStack {
    std::wstring name;
    std::int32_t amount = 1;
};

// Object fields only this game model uses, clear of every offset the mod reads.
inline constexpr std::size_t kLifeStateOffset = 0x1C0; // character: 0 alive, 1 defeated, 2 dead

// Tests fill the public lists that stand for the surroundings, call pass, and read the recorded
// changes. The native functions answer from those lists at call time, so editing a list between
// passes is enough to change the world.
class OutlineGame {
public:
    // The order is fixed by what needs what: classes with parents first, then the functions on
    // them, then the objects, and last the mod's pointers to those objects.
    OutlineGame() {
        Sim::World& w = world();
        actor = w.define_class(L"/Script/Engine.Actor", nullptr);
        interactive = w.define_class(L"/Script/G1R.InteractiveObjectActor", actor);
        character = w.define_class(L"/Script/G1R.GothicCharacter", actor);
        // Derives from the character class, so IsA treats the player as a character and target_of
        // reads its target from the character offset.
        player_class = w.define_class(L"/Script/G1R.PlayerCharacterBP_C", character);
        pouch = w.define_class(L"/Script/G1R.PouchActor", interactive);
        item_visual = w.define_class(L"/Script/G1R.ItemVisualWorld", interactive);
        // Has its own parent below ItemVisualWorld. Since it exists already, spawn_interactive
        // finds it by short name instead of creating it directly under InteractiveObjectActor.
        world_item = w.define_class(L"/Script/G1R.BP_WorldItem_C", item_visual);
        w.define_property(world_item, L"m_WorldItemDefinition");
        target_class = w.define_class(L"/Script/G1R.OutlineTargetComponent", nullptr);
        module_owner_class = w.define_class(L"/Script/G1R.DataModuleOwner", nullptr);
        container_module = w.define_class(L"/Script/G1R.DataModule_Container", nullptr);
        item_class = w.define_class(L"/Script/G1R.ItMi_Gold_C", nullptr);
        inventory_class = w.define_class(L"/Script/G1R.InventoryComponent", nullptr);
        sensor_class = w.define_class(L"/Script/G1R.InteractSensor", nullptr);
        identity_class = w.define_class(L"/Script/G1R.OwnershipIdentity", nullptr);
        collection_class = w.define_class(L"/Script/Engine.MaterialParameterCollection", nullptr);

        UClass* outline_class = w.define_class(L"/Script/G1R.OutlineSubsystem", nullptr);
        UClass* nearby_class = w.define_class(L"/Script/G1R.NearbyActorsSubsystem", nullptr);
        UClass* ownership_class = w.define_class(L"/Script/G1R.OwnershipSubsystem", nullptr);
        UClass* material_library = w.define_class(L"/Script/Engine.KismetMaterialLibrary", nullptr);
        UClass* data_module_library = w.define_class(L"/Script/G1R.DataModuleLibrary", nullptr);

        LanternwickMod& m = mod();
        m.interactive_class = interactive;
        m.character_class = character;
        m.pouch_class = pouch;
        m.item_visual_class = item_visual;
        m.container_module_class = container_module;
        // 24 bytes hold the three 8-byte coordinates. The position is constant because the search
        // below ignores distance and hands out whatever the test listed.
        m.get_location_fn = function(actor, L"K2_GetActorLocation", 24, 0, [](Sim::Call& call) {
            write_param(call, 0, Location{1.0, 2.0, 3.0});
        });
        // Being dead and being defeated exclude each other here, as both functions compare the
        // same byte with different values.
        m.is_dead_fn = function(character, L"IsDead", 1, 0, [](Sim::Call& call) {
            write_param<std::uint8_t>(call, 0,
                                      call.world.read<std::uint8_t>(call.self, kLifeStateOffset) == 2);
        });
        m.is_defeated_fn = function(character, L"IsDefeated", 1, 0, [](Sim::Call& call) {
            write_param<std::uint8_t>(call, 0,
                                      call.world.read<std::uint8_t>(call.self, kLifeStateOffset) == 1);
        });
        // The result array starts at 40 and takes 16 bytes, a pointer and two 32-bit numbers,
        // which makes 56.
        m.find_in_radius_fn = function(nearby_class, L"FindActorsOfClassInRadius", 56, 40,
                                       [this](Sim::Call& call) { search(call); });
        // The target is at 0 and the stencil at 8. Where the result offset equals the block size,
        // as it does here, the native writes no result.
        m.add_outline_fn = function(outline_class, L"AddOutline", 11, 11, [this](Sim::Call& call) {
            changes.push_back({true, read_param<UObject*>(call, 0), read_param<std::uint8_t>(call, 8)});
        });
        m.remove_outline_fn = function(outline_class, L"QueueRemoveOutline", 9, 9, [this](Sim::Call& call) {
            changes.push_back({false, read_param<UObject*>(call, 0), 0});
        });
        // No native body is given: the game model itself does nothing when this is called.
        sensor_update_fn = function(outline_class, L"OnActorsInSensorUpdate", 24, 24, nullptr);
        // One answer for both ownership functions. The identity at 0 is ignored, and an object
        // without an entry gets 0, so tests name only the objects that should be forbidden.
        const auto ownership = [this](Sim::Call& call) {
            const auto relation = relations.find(read_param<UObject*>(call, 8));
            write_param<std::uint8_t>(call, 16, relation == relations.end() ? 0 : relation->second);
        };
        m.own_item_fn = function(ownership_class, L"GetOwnershipRelationOfItemInWorld", 17, 16, ownership);
        m.own_object_fn =
            function(ownership_class, L"GetOwnershipRelationOfInteractiveObjectInWorld", 17, 16, ownership);
        // The block holds the context at 0, the collection at 8, the parameter name at 16 and the
        // value at 24. A 4-byte float gives 28 bytes here, and a 16-byte colour gives 40 in the
        // vector setter below.
        m.set_scalar_fn =
            function(material_library, L"SetScalarParameterValue", 28, 28, [this](Sim::Call& call) {
                parameter_writes.push_back({Sim::World::name_text(read_param<FName>(call, 16)),
                                            read_param<UObject*>(call, 0), read_param<UObject*>(call, 8),
                                            read_param<float>(call, 24), LinearColour{}});
            });
        m.set_vector_fn =
            function(material_library, L"SetVectorParameterValue", 40, 40, [this](Sim::Call& call) {
                parameter_writes.push_back({Sim::World::name_text(read_param<FName>(call, 16)),
                                            read_param<UObject*>(call, 0), read_param<UObject*>(call, 8),
                                            0.0f, read_param<LinearColour>(call, 24)});
            });
        // Static library functions in Unreal are called on the class's default object, so the mod
        // is given that object rather than a spawned one.
        m.material_library_cdo = w.define_default_object(material_library);
        // Takes the character at 0 and returns its module at 8. Characters the test did not
        // register get null, which stands for having no container.
        m.get_container_module_fn =
            function(data_module_library, L"GetContainerDataModule", 16, 8, [this](Sim::Call& call) {
                const auto module = character_modules.find(read_param<UObject*>(call, 0));
                write_param<UObject*>(call, 8, module == character_modules.end() ? nullptr : module->second);
            });
        m.data_module_library_cdo = w.define_default_object(data_module_library);
        m.get_inventory_fn = function(character, L"GetInventory", 8, 0, [this](Sim::Call& call) {
            const auto inventory = inventories.find(call.self);
            write_param<UObject*>(call, 0, inventory == inventories.end() ? nullptr : inventory->second);
        });
        // Only the array at the start of the 80-byte block is filled in.
        m.get_items_fn =
            function(inventory_class, L"GetItems", 80, 0, [this](Sim::Call& call) { list_items(call); });

        outline_subsystem = w.spawn(outline_class, L"OutlineSubsystem_0");
        nearby_subsystem = w.spawn(nearby_class, L"NearbyActorsSubsystem_0");
        ownership_subsystem = w.spawn(ownership_class, L"OwnershipSubsystem_0");
        player = w.spawn(player_class, L"PlayerCharacter_0");
        // The identity the ownership query passes along. Without it the query would answer allowed
        // without asking, and no relation set by a test would have an effect.
        w.write(player, 0x938, w.spawn(identity_class, L"Identity_0"));
        // The player gets a real outline target, so a test can tell that it was passed over and
        // not merely impossible to outline.
        w.write(player, kCharacterTargetOffset, spawn_target(player));
        sensor = w.spawn(sensor_class, L"InteractSensor_0", player);
        m.outline_subsystem = outline_subsystem;
        m.outlines_placed_in = outline_subsystem; // records a test sets up belong to this instance
        m.nearby_actors_subsystem = nearby_subsystem;
        m.ownership_subsystem = ownership_subsystem;
        m.player = player;
        m.player_sensor = sensor;
    }

    ~OutlineGame() {
        // The mod goes first, while the world and the lists used by the native functions still
        // exist. The checks below then also cover whatever its destruction frees or breaks.
        small.mod.reset();
        EXPECT_EQ(world().outstanding_engine_blocks(), 0u) << "engine arrays left unfreed";
        EXPECT_EQ(small.violations(), "");
    }
    // The native functions capture this, so a copy would leave them answering from the original
    // object's lists.
    OutlineGame(const OutlineGame&) = delete;
    OutlineGame& operator=(const OutlineGame&) = delete;

    Sim::World& world() { return small.world; }
    // Valid until the destructor resets the mod.
    LanternwickMod& mod() { return *small.mod; }
    const std::vector<std::wstring>& log() const { return small.host.log(); }

    // An interactive object of a class with this short name (made on first use under
    // InteractiveObjectActor unless it is one of the built-in ones). `items` is the number of stacks in its
    // container module; -1 gives it no container module at all.
    UObject* spawn_interactive(std::wstring_view class_name, std::int32_t items = -1) {
        std::vector<ItemStack> stacks;
        for (std::int32_t i = 0; i < items; ++i) {
            // Distinct names Gold_0, Gold_1 and so on, each with an amount of one.
            stacks.push_back({L"Gold_" + std::to_wstring(i), 1});
        }
        // -1 passes null and leaves the object without a module, so its count is unknown. 0 passes
        // an empty list and gives a module that is known to be empty. The filter tests depend on
        // this difference.
        return spawn_interactive_with(class_name, items < 0 ? nullptr : &stacks);
    }

    // Null means no module; an empty list means a module with nothing in it.
    UObject* spawn_interactive_with(std::wstring_view class_name, const std::vector<ItemStack>* stacks) {
        UObject* object = world().spawn(interactive_subclass(class_name), next_name(class_name));
        world().write(object, kInteractiveTargetOffset, spawn_target(object));
        if (stacks != nullptr) {
            UObject* owner = world().spawn(module_owner_class, L"Modules", object);
            // Room for a single pointer. The chain the mod follows is object + 0x318 to the owner,
            // owner + 0xA0 to this array with its length at 0xA8, then to the module.
            std::byte* modules = world().alloc_game_memory(8);
            // All containers of interactive objects use slot type 3, which the report prints.
            world().write(modules, 0, build_container_module(*stacks, 3));
            world().write(owner, 0xA0, modules);
            world().write<std::int32_t>(owner, 0xA8, 1);
            world().write(object, 0x318, owner);
        }
        return object;
    }

    // A container module with one slot of the given type holding the stacks.
    UObject* build_container_module(const std::vector<ItemStack>& stacks, std::uint8_t slot_type) {
        UObject* module = world().spawn(container_module, L"DataModule_Container");
        std::byte* slot = world().alloc_game_memory(0x88);
        // One entry more than needed, so an empty list still gets a real block. Three stacks take
        // 4 * 0xB0 = 0x2C0 bytes.
        std::byte* entries = world().alloc_game_memory(0xB0 * (stacks.size() + 1));
        for (std::size_t i = 0; i < stacks.size(); ++i) {
            // Entries are 0xB0 apart, with the item pointer at 0x08 and the amount at 0x10. The
            // second stack's item therefore lies at 0xB8 and its amount at 0xC0.
            world().write(entries + i * 0xB0, 0x08, world().spawn(item_class, stacks[i].name));
            world().write(entries + i * 0xB0, 0x10, stacks[i].amount);
        }
        // The slot refers to its entries by pointer at 0x48 and count at 0x50, and the module
        // refers to the slot in the same way at 0x168 and 0x170. The bounds test overwrites just
        // the two counts.
        world().write(slot, 0x48, entries);
        world().write(slot, 0x50, static_cast<std::int32_t>(stacks.size()));
        world().write(slot, 0x58, slot_type);
        world().write(module, 0x168, slot);
        world().write<std::int32_t>(module, 0x170, 1);
        return module;
    }

    // Spawns a plain character with its own outline target. The state is one of the values named
    // at kLifeStateOffset.
    UObject* spawn_character(std::uint8_t life_state) {
        UObject* object = world().spawn(character, next_name(L"Npc"));
        world().write(object, kCharacterTargetOffset, spawn_target(object));
        world().write(object, kLifeStateOffset, life_state);
        return object;
    }
    UObject* spawn_dead_character() { return spawn_character(2); }

    // Gives the character an inventory holding items of these names.
    void give_inventory(UObject* who, const std::vector<std::wstring>& item_names) {
        // A second call for the same character replaces the inventory and does not add to it,
        // since a new component is registered each time.
        UObject* inventory = world().spawn(inventory_class, L"Inventory", who);
        inventories[who] = inventory;
        for (const std::wstring& name : item_names) {
            inventory_items[inventory].push_back(world().spawn(item_class, name));
        }
    }

    // Characters, the player included, keep their target at a different offset than interactive
    // objects. The value is read from memory, so it follows a pointer that a test has redirected.
    UObject* target_of(UObject* object) {
        const bool is_character = object->IsA(character);
        return read_pointer_at(object, is_character ? kCharacterTargetOffset : kInteractiveTargetOffset);
    }

    UObject* read_pointer_at(UObject* object, std::size_t offset) {
        return world().read<UObject*>(object, offset);
    }

    // One highlight pass, thirty ticks after the last.
    void pass() {
        // The clock moves before the pass runs. An ownership answer cached in one pass is 120
        // ticks old in the fourth pass after it and is asked anew there.
        mod().tick_count += 30;
        mod().run_highlight_pass();
    }

    // Compares addresses only. When a new target takes the address of a destroyed one, changes to
    // both match, so such a test clears the list first.
    std::vector<OutlineChange> changes_for(const UObject* target) const {
        std::vector<OutlineChange> found;
        for (const OutlineChange& change : changes) {
            if (change.target == target) {
                found.push_back(change);
            }
        }
        return found;
    }
    // Counts since the list was last cleared, over all targets.
    std::size_t adds() const { return count_changes(true); }
    std::size_t removals() const { return count_changes(false); }

    // The game's own call of the sensor function, as its sensor does it.
    void sensor_report(std::uintptr_t data, std::int32_t count, std::int32_t capacity, UObject* action) {
        // Block layout: array address at 0, count at 8, capacity at 12, action object at 16. The
        // array arrives as three raw values, so a test can also report an address or a count that
        // does not fit together.
        std::byte block[24] = {};
        std::memcpy(block, &data, 8);
        std::memcpy(block + 8, &count, 4);
        std::memcpy(block + 12, &capacity, 4);
        std::memcpy(block + 16, &action, 8);
        world().call_from_game(outline_subsystem, sensor_update_fn, block);
    }

    UObject* spawn_collection(std::wstring_view name) { return world().spawn(collection_class, name); }

    // Declared first and so destroyed last among the members. The lists below would already be
    // gone by then, which is why the destructor resets the mod itself.
    Testing::SmallWorld small;
    UClass* actor = nullptr;
    UClass* interactive = nullptr;
    UClass* character = nullptr;
    UClass* player_class = nullptr;
    UClass* pouch = nullptr;
    UClass* item_visual = nullptr;
    UClass* world_item = nullptr;
    UClass* target_class = nullptr;
    UClass* module_owner_class = nullptr;
    UClass* container_module = nullptr;
    UClass* item_class = nullptr;
    UClass* inventory_class = nullptr;
    UClass* sensor_class = nullptr;
    UClass* identity_class = nullptr;
    UClass* collection_class = nullptr;
    UFunction* sensor_update_fn = nullptr;
    UObject* outline_subsystem = nullptr;
    UObject* nearby_subsystem = nullptr;
    UObject* ownership_subsystem = nullptr;
    UObject* player = nullptr;
    UObject* sensor = nullptr;

    // What the nearby-actors search returns, per class asked for, in order.
    std::vector<UObject*> nearby_objects;
    // Returned exactly as listed; the player is not filtered out and can be put in like anyone
    // else.
    std::vector<UObject*> nearby_characters;
    // Affects the search for the interactive class alone.
    bool object_search_fails = false;
    // One entry per search in call order, including a search that then fails.
    std::vector<float> search_radii;
    std::unordered_map<const UObject*, std::uint8_t> relations; // ownership relation per object asked about
    // Keyed by the object passed to GetContainerDataModule. Interactive objects carry their module
    // in memory instead and are not listed here.
    std::unordered_map<const UObject*, UObject*> character_modules;
    std::unordered_map<const UObject*, UObject*> inventories;
    std::unordered_map<const UObject*, std::vector<UObject*>> inventory_items;
    // Changes the count that is reported and not the elements that are handed out, so the two can
    // be made to disagree.
    std::unordered_map<const UObject*, std::int32_t> reported_item_counts; // GetItems count overrides

    // Grows until a test clears it. Tests do so after the setup passes to look at one pass on its
    // own.
    std::vector<OutlineChange> changes;
    std::vector<ParameterWrite> parameter_writes;

private:
    UFunction* function(UClass* owner, std::wstring name, std::uint16_t parms_size, std::size_t result_offset,
                        Sim::NativeFunction native) {
        return small.define_function(owner, std::move(name), parms_size, result_offset, std::move(native));
    }

    UClass* interactive_subclass(std::wstring_view short_name) {
        // A second object of the same class reuses the class made for the first, and built-in
        // names such as PouchActor keep their own parent.
        if (UClass* known = world().find_class(short_name)) {
            return known;
        }
        return world().define_class(L"/Script/G1R." + std::wstring(short_name), interactive);
    }

    UObject* spawn_target(UObject* owner) { return world().spawn(target_class, L"OutlineTarget", owner); }

    std::wstring next_name(std::wstring_view base) {
        // One counter serves all bases, so the first two objects could be BP_Chest_C_1 and Npc_2.
        // Names stay distinct even for objects of the same class.
        return std::wstring(base) + L"_" + std::to_wstring(++spawned_);
    }

    void search(Sim::Call& call) {
        const auto* cls = read_param<UClass*>(call, 0);
        // Recorded before the failure check, so a failing search leaves its radius too.
        search_radii.push_back(read_param<float>(call, 32));
        if (cls == interactive && object_search_fails) {
            throw std::runtime_error("search failed");
        }
        // Because one branch is a temporary, the whole expression yields a copy. The reference
        // keeps that copy alive to the end of the function, so the data pointer passed on below
        // stays valid. A class other than these two finds nothing.
        const std::vector<UObject*>& found = cls == interactive ? nearby_objects
                                             : cls == character ? nearby_characters
                                                                : std::vector<UObject*>{};
        hand_out(call, 40, found.data(), found.size() * sizeof(UObject*),
                 static_cast<std::int32_t>(found.size()));
    }

    void list_items(Sim::Call& call) {
        // An inventory that was given no items gets an empty list here, so it reports zero items
        // instead of failing.
        const std::vector<UObject*>& items = inventory_items[call.self];
        // Elements are 16 bytes wide with the item pointer in the first eight; the other eight
        // stay zero.
        std::vector<std::byte> elements(items.size() * 16);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::memcpy(elements.data() + i * 16, &items[i], 8);
        }
        const auto reported = reported_item_counts.find(call.self);
        // With an override of 4097 on one item, the count says 4097 while the block holds 16
        // bytes, so a reader has to check the count before it walks the array.
        const auto count = reported == reported_item_counts.end() ? static_cast<std::int32_t>(items.size())
                                                                  : reported->second;
        hand_out(call, 0, elements.data(), elements.size(), count);
    }

    // Writes an engine array (data, count, capacity) at the offset; the caller must free it.
    static void hand_out(Sim::Call& call, std::size_t offset, const void* bytes, std::size_t size,
                         std::int32_t count) {
        // An empty array still gets a block of eight bytes. The mod therefore has to free empty
        // results as well, or the destructor counts them as outstanding.
        void* data = call.world.engine_alloc(std::max<std::size_t>(size, 8));
        // An empty vector may hand over a null pointer, which must not be given to memcpy even for
        // zero bytes.
        if (size > 0) {
            std::memcpy(data, bytes, size);
        }
        write_param(call, offset, data);
        write_param(call, offset + 8, count);
        // Capacity repeats the count, so a false count arrives with a capacity that agrees with
        // it.
        write_param(call, offset + 12, count);
    }

    std::size_t count_changes(bool add) const {
        std::size_t n = 0;
        for (const OutlineChange& change : changes) {
            // Adds one for each change in the wanted direction, which lets adds and removals share
            // the loop.
            n += change.add == add ? 1 : 0;
        }
        return n;
    }

    int spawned_ = 0;
};

} // namespace Lanternwick::Testing
