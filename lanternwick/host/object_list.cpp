/*
 * Checks a list's shape once, at construction, then reads each element from game memory on demand.
 */
#include "host/object_list.h"

#include "host/guard.h"
#include "platform/contract.h"

namespace Lanternwick {

ObjectList::ObjectList(std::uintptr_t data, std::int32_t count, std::int32_t capacity) {
    // An empty list passes with any data pointer, null included; a count of 5 with capacity 4 is
    // refused.
    const bool malformed = count < 0 || count > capacity || (count > 0 && !is_plausible_object(data));
    if (!malformed) {
        data_ = data;
        count_ = count;
    }
}

ObjectList::ObjectList(const EngineArray<RC::Unreal::UObject*>& array)
    : ObjectList(reinterpret_cast<std::uintptr_t>(array.data()), array.count(), array.capacity()) {}

RC::Unreal::UObject* ObjectList::operator[](std::int32_t index) const {
    LWK_ASSERT(index >= 0 && index < count_ && "list element index outside 0..size()-1");
    // Elements are 8 bytes wide, so index 3 reads at data_ + 24.
    const std::uintptr_t address = data_ + static_cast<std::uintptr_t>(index) * sizeof(std::uint64_t);
    return reinterpret_cast<RC::Unreal::UObject*>(guarded_read_u64(address, kRawReadLabel));
}

} // namespace Lanternwick
