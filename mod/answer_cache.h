// Answer caches keyed by object address. An entry carries the tick it was taken at and a weak handle to
// its object; it is used only while young and while the handle still resolves to the same object.
#pragma once

#include "Unreal/FWeakObjectPtr.hpp"

#include <cstdint>
#include <unordered_map>

namespace Lanternwick {

using ObjectAddress = std::uintptr_t;

inline ObjectAddress address_of(const void* object) {
    return reinterpret_cast<ObjectAddress>(object);
}

// Key of the ownership answers: the object's address, whose low bits are free (objects are 8-byte
// aligned), with the relation asked in bit 0.
inline ObjectAddress ownership_key(const void* object, bool is_item) {
    return address_of(object) | static_cast<ObjectAddress>(is_item);
}

// Ticks from stamp to now as a signed 32-bit difference, so that the counter may wrap.
inline std::int32_t ticks_since(std::uint32_t now, std::uint32_t stamp) {
    return static_cast<std::int32_t>(now - stamp);
}

inline constexpr std::int32_t kFreshTicks = 120;
inline constexpr std::int32_t kMaxCacheAge = 600;
// Uncached character queries (dead or defeated tests and loot counts together) allowed in one pass.
inline constexpr std::int32_t kQueryBudget = 32;

// Whether two handles name the same object: the same slot with the same serial number.
inline bool same_handle(const RC::Unreal::FWeakObjectPtr& a, const RC::Unreal::FWeakObjectPtr& b) {
    return a.ObjectIndex == b.ObjectIndex && a.ObjectSerialNumber == b.ObjectSerialNumber;
}

// Whether the weak handle still names the object at this address.
inline bool resolves_to(const RC::Unreal::FWeakObjectPtr& handle, const void* object) {
    return handle.Get() == object;
}

// Erases every entry whose stamp is more than max_age ticks before now; an entry exactly max_age old stays,
// and so does one stamped after now.
template <typename Map>
void prune_stale_entries(Map& cache, std::uint32_t now, std::int32_t max_age) {
    std::erase_if(cache, [&](const auto& entry) {
        return ticks_since(now, static_cast<std::uint32_t>(entry.second.stamp)) > max_age;
    });
}

} // namespace Lanternwick
