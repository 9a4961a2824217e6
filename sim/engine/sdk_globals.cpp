// The host's searches, object array and weak handles, on the current world.
#include "sim/engine/world.h"

namespace RC::Unreal {

using Lanternwick::Sim::World;

UObject* UObjectGlobals::FindObject(UClass* cls, UObject* /*outer*/, StringViewType full_path,
                                    bool exact_class, void* /*searcher*/) {
    World* world = World::current();
    UObject* found = world != nullptr ? world->find_object(full_path) : nullptr;
    if (found != nullptr && cls != nullptr) {
        const bool matches = exact_class ? found->GetClassPrivate() == cls : found->IsA(cls);
        return matches ? found : nullptr;
    }
    return found;
}

void UObjectGlobals::FindAllOf(StringViewType class_short_name, std::vector<UObject*>& out) {
    if (World* world = World::current()) {
        world->find_all_of(class_short_name, out);
    }
}

FUObjectItem* FUObjectArray::IndexToObject(int32 index) {
    World* world = World::current();
    return world != nullptr ? world->item(index) : nullptr;
}

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* object) {
    Reset();
    World* world = World::current();
    if (object == nullptr || world == nullptr) {
        return *this;
    }
    const int32 index = object->GetInternalIndex();
    const FUObjectItem* item = world->item(index);
    if (item != nullptr && item->Object == object) {
        object_index_ = index;
        serial_number_ = item->SerialNumber;
    }
    return *this;
}

UObject* FWeakObjectPtr::Get() const {
    World* world = World::current();
    const FUObjectItem* item = world != nullptr ? world->item(object_index_) : nullptr;
    if (item == nullptr || item->Object == nullptr || item->SerialNumber != serial_number_ ||
        item->IsUnreachable()) {
        return nullptr;
    }
    return item->Object;
}

} // namespace RC::Unreal
