// Engine objects: the object array with serial numbers, destruction and reuse of addresses.
#include "sim/engine/world_impl.h"

#include <fmt/format.h>

namespace Lanternwick::Sim {

namespace {
constexpr std::int32_t kClassDefaultObjectFlag = 0x10;
} // namespace

UObject* World::Impl::new_object(ObjectKind kind, UClass* cls, std::wstring_view name, const UObject* outer,
                                 std::size_t size) {
    return build_object(allocate_block(size), kind, cls, name, outer);
}

// The block must be readable and zeroed on entry; only the header fields are written here. Name,
// outer and kind are also kept in the block record, outside the object's own memory, so they can
// still be asked for once that memory has become unreadable.
UObject* World::Impl::build_object(ObjectBlock& block, ObjectKind kind, UClass* cls, std::wstring_view name,
                                   const UObject* outer) {
    std::int32_t index;
    // The index freed last is taken first: after objects 5 and then 7 are destroyed, the next
    // object gets 7 and the one after it 5. Only when no index is free does the array grow.
    if (!free_indices.empty()) {
        index = free_indices.back();
        free_indices.pop_back();
    } else {
        index = static_cast<std::int32_t>(items.size());
        items.push_back({});
        item_kinds.push_back(kind);
    }
    auto* object = reinterpret_cast<UObject*>(block.base);
    world.write<std::int32_t>(object, Layout::kObjectFlags,
                              kind == ObjectKind::DefaultObject ? kClassDefaultObjectFlag : 0);
    world.write(object, Layout::kInternalIndex, index);
    world.write(object, Layout::kClass, cls);
    world.write(object, Layout::kName, World::name(name));
    world.write(object, Layout::kOuter, outer);

    block.live = true;
    block.index = index;
    block.kind = kind;
    block.name = name;
    block.outer = outer;
    // The serial number is fresh even when the index is reused, so an index and serial remembered
    // for the old object do not match the new one.
    items[static_cast<std::size_t>(index)] = ObjectItem{object, 0, 0, next_serial++, 0};
    item_kinds[static_cast<std::size_t>(index)] = kind;

    // This has to follow the record's name and outer, because object_path reads those. An object
    // whose path is already registered takes the entry over.
    const ObjectBlock* outer_block = block_of(outer);
    if (kind != ObjectKind::Instance ||
        (outer_block != nullptr && outer_block->kind == ObjectKind::Package)) {
        paths[world.object_path(object)] = object;
    }
    return object;
}

UObject* World::spawn(UClass* cls, std::wstring_view name, UObject* outer, std::size_t size) {
    return impl_->new_object(ObjectKind::Instance, cls, name, outer, size);
}

void World::destroy(UObject* object) {
    ObjectBlock* block = impl_->block_of(object);
    if (block == nullptr || !block->live) {
        violation(fmt::format("destroy: {} is not a live object", hex_address(object)));
        return;
    }
    auto path = impl_->paths.find(object_path(object));
    // A later object of the same path may own the entry by now, and it must stay findable.
    if (path != impl_->paths.end() && path->second == object) {
        impl_->paths.erase(path);
    }
    // The slot is emptied but stays in the array, so the indices of other objects do not shift.
    impl_->items[static_cast<std::size_t>(block->index)] = ObjectItem{nullptr, 0, 0, 0, 0};
    impl_->free_indices.push_back(block->index);
    block->live = false;
    // The record stays in the block table with live set to false, which is how was_destroyed and
    // spawn_at recognise the address later.
    impl_->release_block(*block);
}

UObject* World::spawn_at(void* freed_address, UClass* cls, std::wstring_view name, UObject* outer) {
    ObjectBlock* block = impl_->block_of(freed_address);
    if (block == nullptr || block->live) {
        violation(
            fmt::format("spawn_at: {} is not the address of a destroyed object", hex_address(freed_address)));
        return nullptr;
    }
    // Reclaiming comes first: in strict memory the header writes would fault on unreadable pages,
    // and in packed memory the block would stay on the free list and be handed out a second time.
    impl_->reclaim_block(*block);
    return impl_->build_object(*block, ObjectKind::Instance, cls, name, outer);
}

void World::set_unreachable(UObject* object, bool unreachable) {
    const ObjectBlock* block = impl_->block_of(object);
    if (block == nullptr || !block->live) {
        violation(fmt::format("set_unreachable: {} is not a live object", hex_address(object)));
        return;
    }
    // Only the flag in the object array changes; is_alive still answers true for the object.
    ObjectItem& item = impl_->items[static_cast<std::size_t>(block->index)];
    if (unreachable) {
        item.flags |= Layout::kUnreachableFlag;
    } else {
        item.flags &= ~Layout::kUnreachableFlag;
    }
}

bool World::is_alive(const void* address) const {
    const ObjectBlock* block = impl_->block_of(address);
    return block != nullptr && block->live;
}

// False for an address without a block record, as is is_alive, and false again once a new object
// is built in the block.
bool World::was_destroyed(const void* address) const {
    const ObjectBlock* block = impl_->block_of(address);
    return block != nullptr && !block->live;
}

std::wstring World::object_name(const UObject* object) const {
    const ObjectBlock* block = impl_->block_of(object);
    return block != nullptr ? block->name : std::wstring();
}

// Full path from the world's records: "/Script/G1R.Class", "/Script/G1R.Class:Function", deeper levels
// joined with a dot.
std::wstring World::object_path(const UObject* object) const {
    const ObjectBlock* block = impl_->block_of(object);
    if (block == nullptr) {
        return std::wstring();
    }
    const ObjectBlock* outer = impl_->block_of(block->outer);
    // The outermost object ends the recursion with its bare name.
    if (outer == nullptr) {
        return block->name;
    }
    const ObjectBlock* outer_outer = impl_->block_of(outer->outer);
    // The colon goes only below an outer that itself sits directly in a package. For something
    // inside a function of a class, the outer's outer is the class, so a dot is used.
    const bool top_level_outer = outer->kind != ObjectKind::Package && outer_outer != nullptr &&
                                 outer_outer->kind == ObjectKind::Package;
    return object_path(block->outer) + (top_level_outer ? L":" : L".") + block->name;
}

// The slot of a destroyed object is still returned, with a null object in it; null means the index
// is out of range.
ObjectItem* World::item(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->items.size()) {
        return nullptr;
    }
    return &impl_->items[static_cast<std::size_t>(index)];
}

// Counts slots, not live objects: destroying one of three leaves the count at 3.
std::int32_t World::object_count() const {
    return static_cast<std::int32_t>(impl_->items.size());
}

} // namespace Lanternwick::Sim
