// What a container actor holds that counts as loot, read from the game's memory along the chain actor ->
// data-module owner -> container module -> slots -> entries. Lengths are capped so that a corrupt count
// cannot make a pass walk a huge range; any unreadable link makes the whole count unknown (-1).
#include "game/layouts.h"
#include "host/guard.h"
#include "host/object_memory.h"
#include "mod/lanternwick_mod.h"

#include <cstddef>

namespace Lanternwick {

namespace {

inline constexpr std::int32_t kUnknown = -1;

} // namespace

// Counts stored entries, not pieces: a stack with quantity 20 adds one. With use_cache false the
// cache is neither consulted nor updated, so the caller gets a fresh walk that leaves no trace.
std::int32_t LanternwickMod::count_container_items(UObject* actor, bool use_cache) {
    if (!is_usable(actor) || container_module_class == nullptr) {
        return kUnknown;
    }
    if (use_cache) {
        // An address alone does not identify an actor, since a new object can take over a freed
        // one's address. The stored weak reference must therefore still resolve to this actor
        // before its count is reused, and the entry must be younger than kFreshTicks.
        const auto cached = container_loot_cache.find(address_of(actor));
        if (cached != container_loot_cache.end() && resolves_to(cached->second.object, actor) &&
            ticks_since(tick_count, static_cast<std::uint32_t>(cached->second.stamp)) < kFreshTicks) {
            return cached->second.count;
        }
    }

    const void* owner = read_pointer(actor, offsetof(InteractiveActorLayout, module_owner));
    if (!is_usable(owner)) {
        return kUnknown;
    }
    const auto modules = read_field<std::uintptr_t>(owner, offsetof(DataModuleOwnerLayout, modules_data));
    const auto module_count = read_field<std::int32_t>(owner, offsetof(DataModuleOwnerLayout, modules_count));
    if (!is_plausible_object(modules) || module_count < 1 || module_count > kMaxModules) {
        return kUnknown;
    }
    UObject* module = nullptr;
    // The first usable module of the container class wins and ends the loop; candidates that are
    // unusable are passed over rather than making the result unknown.
    for (std::int32_t i = 0; i < module_count && module == nullptr; ++i) {
        auto* candidate = reinterpret_cast<UObject*>(
            guarded_read_u64(modules + static_cast<std::uintptr_t>(i) * sizeof(void*), L"rawread"));
        if (is_usable(candidate) && candidate->IsA(container_module_class)) {
            module = candidate;
        }
    }
    if (module == nullptr) {
        return kUnknown;
    }

    const auto slots = read_field<std::uintptr_t>(module, offsetof(ContainerModuleLayout, slots_data));
    const auto slot_count = read_field<std::int32_t>(module, offsetof(ContainerModuleLayout, slots_count));
    // No slots at all means unknown, while slots that are all empty give a count of 0.
    if (!is_plausible_object(slots) || slot_count < 1 || slot_count > kMaxSlots) {
        return kUnknown;
    }
    std::int32_t count = 0;
    for (std::int32_t s = 0; s < slot_count; ++s) {
        const std::uintptr_t slot = slots + static_cast<std::uintptr_t>(s) * sizeof(ContainerSlotLayout);
        // A slot whose count cannot be read makes the contents unknown, not empty.
        const std::optional<std::int32_t> read_count =
            try_guarded_read_u32(slot + offsetof(ContainerSlotLayout, entries_count), L"rawread");
        if (!read_count) {
            return kUnknown;
        }
        const std::int32_t entry_count = *read_count;
        // Emptiness is tested before the entries pointer, so an empty slot with a null pointer
        // does not turn the result into unknown.
        if (entry_count == 0) {
            continue;
        }
        const std::uintptr_t entries =
            guarded_read_u64(slot + offsetof(ContainerSlotLayout, entries_data), L"rawread");
        // One bad slot discards what was counted so far: 3 items in the first slot and a count of
        // -1 in the second give -1, not 3.
        if (entry_count < 0 || entry_count > kMaxEntries || !is_plausible_object(entries)) {
            return kUnknown;
        }
        for (std::int32_t e = 0; e < entry_count; ++e) {
            const std::uintptr_t entry =
                entries + static_cast<std::uintptr_t>(e) * sizeof(ContainerEntryLayout);
            const std::int32_t quantity =
                guarded_read_u32(entry + offsetof(ContainerEntryLayout, quantity), L"rawread");
            auto* item = reinterpret_cast<UObject*>(
                guarded_read_u64(entry + offsetof(ContainerEntryLayout, item), L"rawread"));
            // A bad entry, unlike a bad slot, is merely left out. The liveness test must come
            // before the class is read from the item below.
            if (quantity <= 0 || !is_plausible_object(item) || !is_live(item)) {
                continue;
            }
            if (!highlight_trophies && is_trophy_class(item->GetClassPrivate())) {
                continue;
            }
            ++count;
        }
    }

    if (use_cache) {
        // Unknown results returned earlier and never get here, so they are tried again on the next
        // call; a count of 0 is kept like any other.
        container_loot_cache[address_of(actor)] =
            LootCountEntry{static_cast<std::int32_t>(tick_count), count, FWeakObjectPtr(actor)};
    }
    return count;
}

} // namespace Lanternwick
