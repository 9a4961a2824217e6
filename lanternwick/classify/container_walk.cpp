/*
 * Takes the first steps from an actor towards its container contents, and reads the type of a
 * single slot. The module found here is what walk_container expects, and slot_type takes the slot
 * address that a StoredItem carries.
 */
#include "classify/container_walk.h"

#include "platform/contract.h"

namespace Lanternwick {

RC::Unreal::UObject* find_container_module(const RC::Unreal::UObject* actor,
                                           RC::Unreal::UClass* module_class) {
    LWK_ASSERT(module_class != nullptr && "the container module class may be missing: test it first");
    const void* owner = read_pointer(actor, offsetof(InteractiveActorLayout, module_owner));
    if (!is_usable(owner)) {
        return nullptr;
    }
    const auto modules = read_field<std::uintptr_t>(owner, offsetof(DataModuleOwnerLayout, modules_data));
    const auto module_count = read_field<std::int32_t>(owner, offsetof(DataModuleOwnerLayout, modules_count));
    // An empty array ends here too, as a count below 1.
    if (!is_plausible_object(modules) || module_count < 1 || module_count > kMaxModules) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < module_count; ++i) {
        // The array holds 8-byte pointers, so module 2 is read at modules + 16.
        auto* candidate = reinterpret_cast<RC::Unreal::UObject*>(
            guarded_read_u64(modules + static_cast<std::uintptr_t>(i) * sizeof(void*), kRawReadLabel));
        // Usability comes first because IsA reads the candidate's own memory.
        if (is_usable(candidate) && candidate->IsA(module_class)) {
            return candidate;
        }
    }
    return nullptr;
}

std::uint8_t slot_type(std::uintptr_t slot) {
    // Reads four bytes and keeps the lowest, the one at the type's offset: 0x00000102 gives 2.
    return static_cast<std::uint8_t>(
        guarded_read_u32(slot + offsetof(ContainerSlotLayout, type), kRawReadLabel));
}

} // namespace Lanternwick
