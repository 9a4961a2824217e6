// The host's searches, object array and weak handles, on the current world.
#include "sim/engine/world.h"

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObjectGlobals.hpp"

namespace RC::Unreal {

using Lanternwick::Sim::ObjectItem;
using Lanternwick::Sim::World;

UObject* UObjectGlobals::FindObject(UClass* Class, UObject* /*InOuter*/, const TCHAR* InName,
                                    bool bExactClass, ObjectSearcher* /*searcher*/) {
    World* world = World::current();
    UObject* found = world != nullptr && InName != nullptr ? world->find_object(InName) : nullptr;
    if (found != nullptr && Class != nullptr) {
        const bool matches = bExactClass ? found->GetClassPrivate() == Class : found->IsA(Class);
        return matches ? found : nullptr;
    }
    return found;
}

auto UObjectGlobals::FindAllOf(StringViewType ClassName, std::vector<UObject*>& OutStorage) -> void {
    if (World* world = World::current()) {
        world->find_all_of(ClassName, OutStorage);
    }
}

FUObjectItem* FUObjectArray::IndexToObject(int32_t Index) {
    World* world = World::current();
    return world != nullptr ? reinterpret_cast<FUObjectItem*>(world->item(Index)) : nullptr;
}

auto FWeakObjectPtr::Reset() -> void {
    ObjectIndex = 0;
    ObjectSerialNumber = 0;
}

auto FWeakObjectPtr::operator=(const class UObject* Object) -> void {
    Reset();
    World* world = World::current();
    if (Object == nullptr || world == nullptr) {
        return;
    }
    const int32 index = Object->GetInternalIndex();
    const ObjectItem* item = world->item(index);
    if (item != nullptr && item->object == Object) {
        ObjectIndex = index;
        ObjectSerialNumber = item->serial_number;
    }
}

// A handle whose serial number is zero names nothing; serial numbers of live objects start at one.
auto FWeakObjectPtr::Get() const -> class UObject* {
    World* world = World::current();
    const ObjectItem* item = world != nullptr && ObjectSerialNumber != 0 ? world->item(ObjectIndex) : nullptr;
    if (item == nullptr || item->object == nullptr || item->serial_number != ObjectSerialNumber ||
        (item->flags & Lanternwick::Sim::Layout::kUnreachableFlag) != 0) {
        return nullptr;
    }
    return item->object;
}

} // namespace RC::Unreal
