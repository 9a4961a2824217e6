// The guarded primitives: ProcessEvent, the liveness test and raw reads, each turning a fault into a
// neutral result, a count and a throttled report.
#include "host/guard.h"

#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectArray.hpp"
#include "host/fault_log.h"
#include "host/object_memory.h"
#include "platform/contract.h"
#include "platform/platform.h"

#include <array>
#include <utility>

namespace Lanternwick {

namespace {

thread_local FaultLog* t_current_log = nullptr;

struct CallStep {
    UObject* object;
    UFunction* function;
    void* block;
};

struct LiveStep {
    const UObject* object;
    bool live;
};

template <typename T>
struct ReadStep {
    std::uintptr_t address;
    T value;
};

template <typename T>
std::optional<T> guarded_read(std::uintptr_t address, const wchar_t* label) {
    ReadStep<T> step{address, 0};
    std::uint32_t code = 0;
    const bool ok = Platform::run_guarded(
        [](void* context) {
            auto* s = static_cast<ReadStep<T>*>(context);
            s->value = *reinterpret_cast<const volatile T*>(s->address);
        },
        &step, code);
    if (ok) {
        return step.value;
    }
    report_fault(code, nullptr, label, address);
    return std::nullopt;
}

// Says once per function that its parameter block outgrew the one the mod reserves: after a game update
// the mod would otherwise stay silent about a feature that stopped working.
void report_block_too_small(UFunction* function, std::size_t needed, std::size_t reserved) {
    if (current_fault_log().first_report_of(function)) {
        RC::Output::send(
            L"[LWK] game function {} needs a {}-byte parameter block, more than the {} bytes reserved "
            L"— not called.\n",
            function->GetName(), needed, reserved);
    }
}

} // namespace

GuardScope::GuardScope(FaultLog& log) : previous_(std::exchange(t_current_log, &log)) {}

GuardScope::~GuardScope() {
    t_current_log = previous_;
}

FaultLog& current_fault_log() {
    thread_local FaultLog outside_any_mod;
    return t_current_log != nullptr ? *t_current_log : outside_any_mod;
}

std::uint32_t swallow_count() {
    return current_fault_log().count();
}

void report_fault(std::uint32_t code, const UObject* named_object, const wchar_t* label,
                  std::uintptr_t address) {
    const std::uint32_t number = current_fault_log().add();
    if (number > 8 && number % 512 != 0) {
        return;
    }
    std::wstring name;
    if (named_object != nullptr) {
        name = named_object->GetName();
    } else {
        name = label != nullptr ? label : kRawReadLabel;
    }
    RC::Output::send(
        L"[LWK] guarded game call faulted (SEH 0x{:08X}) at [{}] obj=0x{:012X} — skipped it; swallow #{}\n",
        code, name, address, number);
}

namespace {

using RC::Unreal::FUObjectItem;

// The object's slot in the object array, whose place its header gives. To be called under the guard.
const FUObjectItem* slot_of(const UObject* object) {
    return RC::Unreal::FUObjectArray::IndexToObject(object->GetInternalIndex());
}

// The slot must still hold this very object: in the game a destroyed object's memory stays mapped, so its
// stale index may name a slot that a newer object took over.
bool slot_holds(const FUObjectItem* item, const UObject* object) {
    return item != nullptr && item->GetUObject() == object && !item->IsUnreachable();
}

// To be called under the guard.
bool live_in_object_array(const UObject* object) {
    return slot_holds(slot_of(object), object);
}

// Objects whose slots are looked up ahead of their visit, the one visited included.
inline constexpr std::size_t kSlotsAhead = kFetchAhead + 1;

// How far take_live_handles got, kept across a fault: the object visited, the objects whose slots were looked
// up ahead of their visit and those slots (by position modulo kSlotsAhead), and whose memory was being read.
struct HandleStep {
    std::span<HeldObject> objects;
    std::size_t next = 0;
    std::size_t looked = 0;
    std::size_t touching = 0;
    std::array<const FUObjectItem*, kSlotsAhead> slots{};
};

// Ahead of the visits, in two stages: an object's header is fetched, and once it has arrived, its slot in the
// object array is looked up, kept for the visit and fetched; each visit then finds it in the cache. Headers
// are read in the objects' order, so that faults come in that order too. Only for a list longer than the
// look-ahead, which a short one would not repay. To be called under the guard.
void fetch_ahead(HandleStep& step) {
    const std::size_t size = step.objects.size();
    if (step.next + 2 * kFetchAhead < size) {
        prefetch_memory(step.objects[step.next + 2 * kFetchAhead].seen, 0);
    }
    for (; step.looked < size && step.looked <= step.next + kFetchAhead; ++step.looked) {
        step.touching = step.looked;
        const auto* soon = static_cast<const UObject*>(step.objects[step.looked].seen);
        const FUObjectItem* slot = is_plausible_object(soon) ? slot_of(soon) : nullptr;
        step.slots[step.looked % kSlotsAhead] = slot;
        prefetch_memory(slot, 0);
    }
}

} // namespace

bool is_live(const UObject* object) {
    LiveStep step{object, false};
    std::uint32_t code = 0;
    const bool ok = Platform::run_guarded(
        [](void* context) {
            auto* s = static_cast<LiveStep*>(context);
            s->live = live_in_object_array(s->object);
        },
        &step, code);
    if (ok) {
        return step.live;
    }
    report_fault(code, nullptr, L"is_live", reinterpret_cast<std::uintptr_t>(object));
    return false;
}

void take_live_handles(std::span<HeldObject> objects) {
    HandleStep step{objects};
    while (step.next < objects.size()) {
        std::uint32_t code = 0;
        const bool ok = Platform::run_guarded(
            [](void* context) {
                auto* s = static_cast<HandleStep*>(context);
                const bool ahead = s->objects.size() > 2 * kFetchAhead;
                for (; s->next < s->objects.size(); ++s->next) {
                    if (ahead) {
                        fetch_ahead(*s);
                    }
                    s->touching = s->next;
                    HeldObject& held = s->objects[s->next];
                    const auto* object = static_cast<const UObject*>(held.seen);
                    if (is_plausible_object(object) &&
                        slot_holds(ahead ? s->slots[s->next % kSlotsAhead] : slot_of(object), object)) {
                        held.handle = object;
                    } else {
                        held.seen = nullptr;
                    }
                }
            },
            &step, code);
        if (!ok) {
            // The object whose memory faulted is left out, whether visited or looked at ahead.
            HeldObject& faulted = objects[step.touching];
            report_fault(code, nullptr, L"is_live", reinterpret_cast<std::uintptr_t>(faulted.seen));
            faulted.seen = nullptr;
            if (step.touching == step.next) {
                ++step.next;
            }
        }
    }
}

HeldObject hold_if_usable(const void* object) {
    HeldObject held{object, {}};
    take_live_handles(std::span<HeldObject>(&held, 1));
    return held;
}

GuardedCall call_guarded_raw(UObject* object, UFunction* function, void* block, std::size_t block_size) {
    LWK_ASSERT(object != nullptr && "a game function is called on an object: test it before the call");
    LWK_ASSERT(function != nullptr &&
               "a game function may be missing from the build: test it before the call");
    const std::size_t needed = function->GetParmsSize();
    if (needed > block_size) {
        report_block_too_small(function, needed, block_size);
        return GuardedCall::Refused;
    }
    CallStep step{object, function, block};
    std::uint32_t code = 0;
    const bool ok = Platform::run_guarded(
        [](void* context) {
            auto* s = static_cast<CallStep*>(context);
            s->object->ProcessEvent(s->function, s->block);
        },
        &step, code);
    if (ok) {
        return GuardedCall::Ran;
    }
    report_fault(code, function, nullptr, reinterpret_cast<std::uintptr_t>(object));
    return GuardedCall::Faulted;
}

std::uint64_t guarded_read_u64(std::uintptr_t address, const wchar_t* label) {
    return guarded_read<std::uint64_t>(address, label).value_or(0);
}

std::int32_t guarded_read_u32(std::uintptr_t address, const wchar_t* label) {
    return guarded_read<std::int32_t>(address, label).value_or(0);
}

std::optional<std::uint64_t> try_guarded_read_u64(std::uintptr_t address, const wchar_t* label) {
    return guarded_read<std::uint64_t>(address, label);
}

std::optional<std::int32_t> try_guarded_read_u32(std::uintptr_t address, const wchar_t* label) {
    return guarded_read<std::int32_t>(address, label);
}

} // namespace Lanternwick
