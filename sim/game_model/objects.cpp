// The game's objects: actors with their outline targets, data modules and inventories laid out in memory
// where the mod reads them, the player with its sensor, controller and identity, and their destruction.
#include "sim/game_model/game_impl.h"

#include <algorithm>

namespace Lanternwick::Sim {

using namespace GameLayout;

// Builds the actors and their parts as objects in simulated game memory and keeps a host-side
// record of them beside it. The spawn functions go through begin_actor, which creates the actor
// and its ActorRecord, then attach the parts and write their pointers at the offsets where readers
// look. destroy_object runs the other way: it clears the host-side tables of an address before the
// block is freed, because a later spawn may put a new object at the same address. freed_target_of
// links the two paths, so that a respawned actor can get its old outline target address back too.
std::wstring Game::Impl::fresh_name(UClass* cls) {
    return world.object_name(cls) + L"_" + std::to_wstring(name_counter++);
}

UObject* Game::Impl::spawn(UClass* cls, std::wstring_view name, UObject* outer, void* reuse_address) {
    // An empty name asks for a generated one, the class name plus a running number. A given name
    // is used as it stands, with no check here that it is unique.
    const std::wstring object_name = name.empty() ? fresh_name(cls) : std::wstring(name);
    // In packed memory the allocator may have handed the freed block to another object already; the new
    // object then goes where the allocator puts it.
    const bool taken = reuse_address != nullptr && world.memory_mode() == MemoryMode::Packed &&
                       !world.was_destroyed(reuse_address);
    // Outside packed mode a given reuse_address is used as it is. In packed mode it is used only
    // while was_destroyed still holds for it; otherwise the request falls back to an ordinary
    // spawn, so callers must use the returned pointer and not assume the address they asked for.
    return reuse_address != nullptr && !taken ? world.spawn_at(reuse_address, cls, object_name, outer)
                                              : world.spawn(cls, object_name, outer);
}

bool Game::Impl::is_a(const UObject* object, const UClass* wanted) const {
    // Without this test the loop would simply run to the root class and give the same false; a
    // null class matches nothing.
    if (wanted == nullptr) {
        return false;
    }
    // The walk starts at the object's own class, so an exact match counts as well as an inherited
    // one, and it ends at the class whose super pointer is null. Both links are read from game
    // memory.
    for (auto* cls = world.read<const UStruct*>(object, Layout::kClass); cls != nullptr;
         cls = world.read<const UStruct*>(cls, Layout::kSuperStruct)) {
        if (cls == wanted) {
            return true;
        }
    }
    return false;
}

bool Game::Impl::is_a(const UObject* object, std::wstring_view class_path) const {
    return is_a(object, cls(class_path));
}

// The result points into the actors map and ends with the entry that destroy_object erases. Null
// is a normal answer for objects that are not actors, such as components, controllers and
// subsystems.
ActorRecord* Game::Impl::record(const void* actor) {
    auto found = actors.find(actor);
    return found != actors.end() ? &found->second : nullptr;
}

// The container module's slot records and their entries, in game memory. A container always has at least one
// slot; an empty one has a slot without entries.
void Game::Impl::write_container(ActorRecord& record, const std::vector<ContainerSlot>& slots) {
    if (record.container == nullptr || !world.is_alive(record.container)) {
        return;
    }
    // For an empty slots vector this gives 1: one slot record is allocated, the loop below does
    // not run, and the record stays as alloc_game_memory returned it. With three slots it gives 3
    // and all three are filled.
    const std::size_t slot_count = std::max<std::size_t>(slots.size(), 1);
    std::byte* slot_array = world.alloc_game_memory(slot_count * kSlotSize);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        std::byte* slot = slot_array + s * kSlotSize;
        const auto& entries = slots[s].entries;
        // A slot without entries gets a null entry pointer together with a count of 0, so readers
        // must go by the count before they follow the pointer.
        std::byte* entry_array =
            entries.empty() ? nullptr : world.alloc_game_memory(entries.size() * kEntrySize);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            world.write(entry_array + e * kEntrySize, kEntryItem, entries[e].item);
            world.write(entry_array + e * kEntrySize, kEntryQuantity, entries[e].quantity);
        }
        world.write(slot, kSlotEntries, entry_array);
        world.write(slot, kSlotEntryCount, static_cast<std::int32_t>(entries.size()));
        // Capacity follows the count by four bytes and is set equal to it, as in a full dynamic
        // array.
        world.write(slot, kSlotEntryCount + 4, static_cast<std::int32_t>(entries.size()));
        world.write(slot, kSlotType, slots[s].type);
    }
    // The module is pointed at the new slot array after its contents are written. Each call builds
    // new blocks instead of editing the ones the module named before.
    world.write(record.container, kModuleSlots, slot_array);
    world.write(record.container, kModuleSlots + 8, static_cast<std::int32_t>(slot_count));
    world.write(record.container, kModuleSlots + 12, static_cast<std::int32_t>(slot_count));
}

// Rows are matched by address alone. If one survived the target, an object spawned later at the
// same address would appear to be outlined already, so all subsystems' tables are cleared, not
// just the current one's.
void Game::Impl::forget_target(const UObject* target) {
    changed_in_sensor_update.erase(target);
    outline_call_faulted.erase(target);
    for (auto& [subsystem, state] : outline_state) {
        std::erase_if(state.table, [&](const OutlineEntry& entry) { return entry.target == target; });
        std::erase(state.sensor_report, target);
    }
}

// The sensor's chosen focus or action object goes with the object it names (an actor's outline target is a
// part of it): the sensor falls back to its own choice rather than handing on a freed block.
void Game::Impl::forget_override(const UObject* object) {
    // An override that is not set compares unequal to the object. One that is set to null, which
    // forces the sensor to have no focus, is likewise kept.
    if (focus_override == object) {
        focus_override.reset();
    }
    if (action_override == object) {
        action_override.reset();
    }
}

void Game::Impl::destroy_object(UObject* object) {
    if (object == nullptr || !world.is_alive(object)) {
        world.destroy(object); // records the misuse
        return;
    }
    // The part comes in by reference so that the caller's pointer ends up null. A part may already
    // have been destroyed on its own, hence the alive test; the host-side tables are cleared
    // first, while the address still belongs to this part.
    auto destroy_part = [&](UObject*& part) {
        if (part != nullptr && world.is_alive(part)) {
            forget_target(part);
            forget_override(part);
            world.destroy(part);
        }
        part = nullptr;
    };
    if (ActorRecord* found = record(object)) {
        // The record is moved out before the map entry is erased, since erasing ends the storage
        // that found points to. The parts are then destroyed from the local copy.
        ActorRecord gone = std::move(*found);
        actors.erase(object);
        if (gone.target != nullptr) {
            // This must come before destroy_part, which sets gone.target to null. spawn_target
            // later looks the address up under the actor's old address.
            freed_target_of[object] = gone.target;
        }
        std::erase(actor_order, object);
        // Parts go before the objects they were spawned under: the modules before their owner
        // component, and all of them before the actor itself.
        destroy_part(gone.target);
        destroy_part(gone.other_module);
        destroy_part(gone.container);
        destroy_part(gone.owner);
        destroy_part(gone.inventory);
        destroy_part(gone.sensor);
        // The player's sensor and identity are held in members of the model and not in its
        // ActorRecord, so they need their own step. The controller is left alive for the next
        // spawn_player.
        if (object == player) {
            destroy_part(sensor);
            destroy_part(identity);
            player = nullptr;
        }
    }
    // Subsystem instances are destroyed through here as well. Once one is gone from the list,
    // current() settles on the newest instance still alive.
    for (auto& instances : subsystems) {
        std::erase(instances, object);
    }
    tracking.erase(object);
    outline_state.erase(object);
    collections.erase(object);
    std::erase(collection_order, object);
    relations.erase(object);
    forget_target(object);
    if (object == sensor) {
        sensor = nullptr;
    }
    if (object == identity) {
        identity = nullptr;
        // When the identity goes alone, the living player must not keep a pointer to it. When the
        // player itself is being destroyed, identity was set to null above and this branch is not
        // reached.
        if (player != nullptr) {
            world.write<UObject*>(player, options.identity_offset, nullptr);
        }
    }
    if (object == controller) {
        controller = nullptr;
    }
    forget_override(object);
    world.destroy(object);
    // The camera falls back to the player when what it looked at is gone.
    if (controller != nullptr && world.read<UObject*>(controller, kViewTarget) == object) {
        // If the destroyed object was the player, player is already null here and the view target
        // becomes null until spawn_player sets it again.
        world.write<UObject*>(controller, kViewTarget, player);
    }
}

UObject* Game::Impl::spawn_target(UClass* target_class, std::wstring_view name, UObject* actor,
                                  void* reuse_address) {
    void* target_at = nullptr;
    // With no reuse address, or one no destroyed actor had, nothing is found and the target goes
    // where the allocator puts it. A found entry is used up even if its block is no longer free,
    // so one destruction serves one respawn at most.
    if (auto freed = freed_target_of.find(reuse_address); freed != freed_target_of.end()) {
        if (world.was_destroyed(freed->second) && !world.is_alive(freed->second)) {
            target_at = freed->second;
        }
        freed_target_of.erase(freed);
    }
    return spawn(target_class, name, actor, target_at);
}

ActorRecord* Game::Impl::begin_actor(std::wstring_view class_name, std::wstring_view name,
                                     void* reuse_address, ActorRecord::Kind kind, const Vec3& location) {
    auto found = classes_by_short.find(std::wstring(class_name));
    if (found == classes_by_short.end()) {
        return nullptr;
    }
    UObject* actor = spawn(found->second, name, nullptr, reuse_address);
    if (actor == nullptr) {
        return nullptr;
    }
    ActorRecord& rec = actors[actor];
    // At a reused address the map could hold an older entry, so the record is reset before it is
    // filled.
    rec = ActorRecord{};
    rec.kind = kind;
    rec.actor = actor;
    // Spawn order is also the order of the sensor's report. Of two interactive objects equally
    // near, the one spawned later becomes the nearest, as gather_sensor_report compares with <=.
    actor_order.push_back(actor);
    world.write(actor, kActorLocation, location);
    return &rec;
}

UObject* Game::Impl::spawn_interactive(const InteractiveDesc& desc) {
    ActorRecord* made = begin_actor(desc.class_name, desc.name, desc.reuse_address,
                                    ActorRecord::Kind::Interactive, desc.location);
    if (made == nullptr) {
        return nullptr;
    }
    ActorRecord& rec = *made;
    UObject* actor = rec.actor;

    rec.target =
        spawn_target(cls(L"/Script/Engine.StaticMeshComponent"), L"OutlineMesh", actor, desc.reuse_address);
    rec.owner = spawn(cls(L"/Script/G1R.DataModuleOwnerComponent"), L"DataModules", actor);
    if (options.interactive_target_offset != kInteractiveTarget) {
        // If the scenario moves the target to another offset, the usual one receives a living
        // object of the wrong class. A reader that sticks to the usual offset then finds the
        // module owner, not the outline mesh.
        world.write(actor, kInteractiveTarget, rec.owner);
    }
    world.write(actor, options.interactive_target_offset, rec.target);
    world.write(actor, kModuleOwner, rec.owner);
    // The module that is not a container comes first, so the container is found by its class, not its place.
    rec.other_module = spawn(cls(L"/Script/G1R.DataModule_Interaction"), L"InteractionModule", rec.owner);
    if (desc.has_container) {
        rec.container = spawn(cls(L"/Script/G1R.DataModule_Container"), L"ContainerModule", rec.owner);
    }
    rec.module_array = world.alloc_game_memory(2 * sizeof(UObject*));
    world.write(rec.module_array, 0, rec.other_module);
    world.write(rec.module_array, 8, rec.container);
    world.write(rec.owner, kOwnerModules, rec.module_array);
    // The array has room for two modules. Without a container the count is 1 and the second place
    // holds null, beyond the count.
    world.write(rec.owner, kOwnerModules + 8, static_cast<std::int32_t>(desc.has_container ? 2 : 1));
    world.write(rec.owner, kOwnerModules + 12, std::int32_t{2});
    write_container(rec, desc.slots);

    if (desc.ready && is_a(actor, L"/Script/G1R.ItemVisualWorld")) {
        world.write(actor, kItemReadiness, std::uint64_t{1});
    }
    // Zero needs no entry, because the ownership functions answer 0 for an object that has none.
    if (desc.relation != 0) {
        relations[actor] = desc.relation;
    }
    return actor;
}

UObject* Game::Impl::spawn_character(const CharacterDesc& desc) {
    ActorRecord* made = begin_actor(desc.class_name, desc.name, desc.reuse_address,
                                    ActorRecord::Kind::Character, desc.location);
    if (made == nullptr) {
        return nullptr;
    }
    ActorRecord& rec = *made;
    UObject* actor = rec.actor;
    world.write(actor, kLifeState, desc.state);

    rec.target = spawn_target(cls(L"/Script/Engine.SkeletalMeshComponent"), L"CharacterMesh0", actor,
                              desc.reuse_address);
    world.write(actor, options.character_target_offset, rec.target);
    if (desc.has_inventory) {
        rec.inventory = spawn(cls(L"/Script/G1R.InventoryComponent"), L"Inventory", actor);
        world.write(actor, kInventory, rec.inventory);
    }
    // The items are kept in the record; unlike the container slots, they are not written to game
    // memory here.
    rec.items = desc.items;
    if (desc.has_container) {
        rec.container = spawn(cls(L"/Script/G1R.DataModule_Container"), L"ContainerModule", actor);
        write_container(rec, desc.slots);
    }
    if (desc.sensor) {
        // This sensor belongs to the character's record and is separate from the member named
        // sensor, which run_sensor writes its focus to.
        rec.sensor = spawn(cls(L"/Script/G1R.InteractSensor"), L"InteractSensor", actor);
    }
    return actor;
}

UObject* Game::Impl::spawn_player(Vec3 location, void* reuse_address) {
    CharacterDesc desc;
    desc.class_name = L"PlayerCharacterBP_C";
    desc.name = L"PlayerCharacterBP_C_0";
    desc.location = location;
    desc.reuse_address = reuse_address;
    UObject* spawned = spawn_character(desc);
    if (spawned == nullptr) {
        return nullptr;
    }
    player = spawned;
    sensor = spawn(cls(L"/Script/G1R.InteractSensor"), L"InteractSensor", spawned);
    // A controller that outlived an earlier player is used again; its view target is moved to the
    // new one just below.
    if (controller == nullptr) {
        controller = spawn(cls(L"/Script/Engine.PlayerController"), L"PlayerController_0", nullptr);
    }
    world.write(spawned, kController, controller);
    world.write(controller, kViewTarget, spawned);
    if (options.player_identity) {
        identity = spawn(cls(L"/Script/G1R.OwnershipIdentityComponent"), L"OwnershipIdentity", spawned);
        world.write(spawned, options.identity_offset, identity);
    }
    if (options.identity_offset != kOwnershipIdentity) {
        // When the identity lives at another offset, the usual one gets the player's mesh, a
        // living object of the wrong class, as spawn_interactive does with the module owner.
        world.write(spawned, kOwnershipIdentity,
                    world.read<UObject*>(spawned, options.character_target_offset));
    }
    return spawned;
}

void Game::Impl::spawn_collections() {
    struct Row {
        const wchar_t* name;
        float value;
    };
    static constexpr Row kScalars[] = {
        {L"Outline Closest Alpha", 1.0f},      {L"Outline Farthest Alpha", 0.5f},
        {L"Outline Closest Thickness", 2.0f},  {L"Outline Farthest Thickness", 1.0f},
        {L"Outline Closest Distance", 100.0f}, {L"Outline Farthest Distance", 2000.0f},
    };
    struct ColourRow {
        const wchar_t* name;
        Colour value;
    };
    static constexpr ColourRow kVectors[] = {
        {L"Outline In Sight", {1.0f, 1.0f, 1.0f, 1.0f}},
        {L"Outline Telekinesis Out Range", {1.0f, 0.0f, 0.0f, 1.0f}},
        {L"Outline Action", {1.0f, 0.8f, 0.2f, 1.0f}},
    };
    // The decoy comes first, so that a search that takes the first collection takes the wrong one.
    for (const wchar_t* name : {L"MPC_StencilColoR", L"MPC_StencilColor"}) {
        UObject* collection = spawn(cls(L"/Script/Engine.MaterialParameterCollection"), name, nullptr);
        CollectionState& state = collections[collection];
        // Both collections get the same values, and their names differ only in the case of the
        // last letter. Neither the values nor a comparison that ignores case can tell them apart.
        for (const Row& row : kScalars) {
            World::name(row.name);
            state.scalars.emplace(row.name, row.value);
        }
        for (const ColourRow& row : kVectors) {
            World::name(row.name);
            state.vectors.emplace(row.name, row.value);
        }
        collection_order.push_back(collection);
    }
}

} // namespace Lanternwick::Sim
