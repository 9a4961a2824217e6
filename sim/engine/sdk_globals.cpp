// The host's searches, object array and weak handles, on the current world.
#include "sim/engine/world_impl.h"

#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/UObjectGlobals.hpp"

#include <fmt/format.h>

namespace RC::Unreal {

using Lanternwick::Sim::ObjectItem;
using Lanternwick::Sim::World;
namespace Layout = Lanternwick::Sim::Layout;

namespace {

// The world to tell of a host call, when its call trace is on.
World* traced() {
    World* world = World::current();
    return world != nullptr && world->tracing_calls() ? world : nullptr;
}

// The class test of the search, read straight from memory so that it stays out of the call trace.
bool is_a(const World& world, const UObject* object, const UClass* cls, bool exact) {
    // The object's memory is read without a check, so the object must be alive. An exact test
    // compares just its own class; otherwise that class and each super are tried, and a missing
    // class gives false.
    const auto* at = world.read<const void*>(object, Layout::kClass);
    if (exact) {
        return at == cls;
    }
    for (; at != nullptr; at = world.read<const void*>(at, Layout::kSuperStruct)) {
        if (at == cls) {
            return true;
        }
    }
    return false;
}

} // namespace

// The name is taken as a full path; the outer and the searcher play no part. Since a path leads to
// a single object, a class mismatch ends in null and not in a search for another candidate.
UObject* UObjectGlobals::FindObject(UClass* Class, UObject* /*InOuter*/, const TCHAR* InName,
                                    bool bExactClass, ObjectSearcher* /*searcher*/) {
    World* world = World::current();
    UObject* found = world != nullptr && InName != nullptr ? world->find_object(InName) : nullptr;
    // The local is_a is used because the member IsA would write a trace line of its own in the
    // middle of this call.
    if (found != nullptr && Class != nullptr && !is_a(*world, found, Class, bExactClass)) {
        found = nullptr;
    }
    if (World* tracing = traced()) {
        tracing->trace_call(fmt::format("FindObject \"{}\" -> {}",
                                        InName != nullptr ? Lanternwick::Sim::narrow(InName) : "",
                                        tracing->describe_object(found)));
    }
    return found;
}

auto UObjectGlobals::FindAllOf(StringViewType ClassName, std::vector<UObject*>& OutStorage) -> void {
    World* world = World::current();
    if (world == nullptr) {
        return;
    }
    // The caller's vector may already hold objects. Remembering its size lets the trace report
    // this search alone: 2 entries before and 5 after are told as 3 found.
    const std::size_t before = OutStorage.size();
    world->find_all_of(ClassName, OutStorage);
    if (traced() != nullptr) {
        std::string found;
        for (std::size_t i = before; i < OutStorage.size(); ++i) {
            found += (i == before ? "" : ", ") + world->describe_object(OutStorage[i]);
        }
        world->trace_call(fmt::format("FindAllOf {} -> {} [{}]", Lanternwick::Sim::narrow(ClassName),
                                      OutStorage.size() - before, found));
    }
}

FUObjectItem* FUObjectArray::IndexToObject(int32_t Index) {
    World* world = World::current();
    ObjectItem* item = world != nullptr ? world->item(Index) : nullptr;
    // A non-null traced() implies a current world, so world can be used here without another test.
    if (traced() != nullptr) {
        world->trace_index_lookup(Index, item);
    }
    // The host's item type is only a view of the slot: its members cast back to ObjectItem before
    // reading. The pointer refers to the live slot, so it shows whatever the slot holds at the
    // time of reading.
    return reinterpret_cast<FUObjectItem*>(item);
}

auto FWeakObjectPtr::Reset() -> void {
    // Index 0 does not mark emptiness by itself; the zero serial number does, and Get tests that
    // one.
    ObjectIndex = 0;
    ObjectSerialNumber = 0;
}

auto FWeakObjectPtr::operator=(const class UObject* Object) -> void {
    // Clearing first means that each path that does not fill in the handle, be it a null object,
    // no world or a mismatched slot, leaves it empty instead of naming its former object.
    Reset();
    World* world = World::current();
    if (Object == nullptr || world == nullptr) {
        return;
    }
    // This line must go out before the index is read below, because on unreadable memory that read
    // faults and nothing after it would be traced.
    if (world->tracing_calls() && world->unreadable(Object)) {
        world->trace_call("weak handle made for " + world->describe_object(Object) +
                          " -> fault: the object's memory is unreadable");
    }
    const auto index = world->read<int32>(Object, Layout::kInternalIndex);
    const ObjectItem* item = world->item(index);
    // The index comes from the object's memory, which may be stale. If a destroyed object's old
    // bytes still say slot 7 but slot 7 is empty or holds another object, the addresses differ and
    // the handle stays empty.
    if (item != nullptr && item->object == Object) {
        ObjectIndex = index;
        ObjectSerialNumber = item->serial_number;
    }
    if (world->tracing_calls()) {
        world->trace_call(fmt::format("weak handle made for {} -> index {}, serial {}",
                                      world->describe_object(Object), ObjectIndex, ObjectSerialNumber));
    }
}

// A handle whose serial number is zero names nothing; serial numbers of live objects start at one.
auto FWeakObjectPtr::Get() const -> class UObject* {
    World* world = World::current();
    const ObjectItem* item = world != nullptr && ObjectSerialNumber != 0 ? world->item(ObjectIndex) : nullptr;
    UObject* object = nullptr;
    // Only the slot is examined, not the object's memory, so this works even when that memory is
    // unreadable. A handle with index 5 and serial 12 yields null once slot 5 holds an object with
    // serial 20. The unreachable mark hides the object without altering the handle, so it resolves
    // again if the mark is cleared.
    if (item != nullptr && item->object != nullptr && item->serial_number == ObjectSerialNumber &&
        (item->flags & Layout::kUnreachableFlag) == 0) {
        object = item->object;
    }
    if (traced() != nullptr) {
        // A handle that resolves to nothing says why: what its slot holds now.
        std::string why;
        // The order matters: the second branch catches a null item, so the third can read
        // item->serial_number, and what is left over can only be the unreachable mark. A handle
        // that resolves matches no branch and adds no text.
        if (ObjectSerialNumber == 0) {
            why = " (an empty handle)";
        } else if (object == nullptr && (item == nullptr || item->object == nullptr)) {
            why = " (its slot is empty)";
        } else if (object == nullptr && item->serial_number != ObjectSerialNumber) {
            why = fmt::format(" (its slot holds {}, serial {})", world->describe_object(item->object),
                              item->serial_number);
        } else if (object == nullptr) {
            why = " (unreachable)";
        }
        world->trace_call(fmt::format("weak handle Get (index {}, serial {}) -> {}{}", ObjectIndex,
                                      ObjectSerialNumber, world->describe_object(object), why));
    }
    return object;
}

} // namespace RC::Unreal
