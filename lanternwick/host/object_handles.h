// A game object's address and its weak handle: the mod keys what it knows of an object by address, and
// trusts it only while the handle still names the object at that address.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"

#include <cstdint>

namespace Lanternwick {

using ObjectAddress = std::uintptr_t;

inline ObjectAddress address_of(const void* object) {
    return reinterpret_cast<ObjectAddress>(object);
}

// An object by the address it was found at and its handle: the handle says whether it is still that
// object; the address lets its memory be fetched ahead of a visit.
struct HeldObject {
    RC::Unreal::UObject* object() const { return static_cast<RC::Unreal::UObject*>(const_cast<void*>(seen)); }

    const void* seen = nullptr;
    RC::Unreal::FWeakObjectPtr handle;
};

// Whether two handles name the same object: the same slot with the same serial number.
inline bool same_handle(const RC::Unreal::FWeakObjectPtr& a, const RC::Unreal::FWeakObjectPtr& b) {
    return a.ObjectIndex == b.ObjectIndex && a.ObjectSerialNumber == b.ObjectSerialNumber;
}

// Whether the weak handle still names the object at this address.
inline bool resolves_to(const RC::Unreal::FWeakObjectPtr& handle, const void* object) {
    return handle.Get() == object;
}

} // namespace Lanternwick
