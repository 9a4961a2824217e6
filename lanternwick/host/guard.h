// Fault-guarded access to game code and game memory, and the usability test every game object passes
// before it is touched.
#pragma once

#include "Unreal/UFunction.hpp"
#include "Unreal/UObject.hpp"
#include "host/object_handles.h"

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace Lanternwick {

using RC::Unreal::UFunction;
using RC::Unreal::UObject;

// Faults counted in the current fault log (host/fault_log.h): the mod object's whose code runs.
std::uint32_t swallow_count();

// Address from 0x10000 to 0x7FFFFFFFFFFF and a multiple of 8.
constexpr bool is_plausible_object(std::uintptr_t p) {
    return p >= 0x10000 && p <= 0x7FFFFFFFFFFF && p % 8 == 0;
}
inline bool is_plausible_object(const void* p) {
    return is_plausible_object(reinterpret_cast<std::uintptr_t>(p));
}

// The object's entry in the engine's object array exists, still holds this object and is not marked
// unreachable; a fault counts as not live.
bool is_live(const UObject* object);

// For each object, its handle when it is plausible and live; else its address is set to null. One guarded
// step for them all, resumed past an object whose memory faulted (that fault counted and reported as
// is_live reports one).
void take_live_handles(std::span<HeldObject> objects);

// The object with its handle when it is plausible and live; else with a null address and an empty handle.
// One guarded step for both, where is_usable and a handle made after it take two.
HeldObject hold_if_usable(const void* object);

// Plausible, then live.
inline bool is_usable(const void* p) {
    return is_plausible_object(p) && is_live(static_cast<const UObject*>(p));
}

// Counts a caught fault in the current fault log and logs it, throttled (faults 1 to 8, then every 512th).
void report_fault(std::uint32_t code, const UObject* named_object, const wchar_t* label,
                  std::uintptr_t address);

// How a guarded call ended: it ran to the end; the game code faulted (caught, counted and reported as a
// fault); or the guard refused to make it, since the block is too small for the function (said once per
// function; nothing reached the game, nothing faulted).
enum class GuardedCall { Ran, Faulted, Refused };

// ProcessEvent under the guard. The block's size is checked against the function's own parameter size
// first; a block too small for the function is never handed to it.
GuardedCall call_guarded_raw(UObject* object, UFunction* function, void* block, std::size_t block_size);

// A game function as the mod holds it: typed by its parameter block (game/functions.h), so that a call
// with any other block does not compile. Null when the game lacks it or it did not pass the check at engine
// init.
template <typename Block>
struct TypedFunction {
    UFunction* function = nullptr;
    bool missing() const { return function == nullptr; }
};

template <typename Block>
GuardedCall guarded_call(UObject* object, TypedFunction<Block> function, Block& block) {
    static_assert(std::is_trivially_copyable_v<Block>, "parameter blocks are plain bytes");
    return call_guarded_raw(object, function.function, &block, sizeof(Block));
}

// Whether the call ran to the end, for callers to whom a fault and a refusal mean the same: no answer.
template <typename Block>
bool call_guarded(UObject* object, TypedFunction<Block> function, Block& block) {
    return guarded_call(object, function, block) == GuardedCall::Ran;
}

// The label of a plain guarded read of the game's memory, as a fault report names it.
inline constexpr const wchar_t* kRawReadLabel = L"rawread";

// One guarded read; 0 after a fault. A null label reports as kRawReadLabel.
std::uint64_t guarded_read_u64(std::uintptr_t address, const wchar_t* label);
std::int32_t guarded_read_u32(std::uintptr_t address, const wchar_t* label);

// The same, for callers that must tell a fault from a value of 0: nothing after a fault.
std::optional<std::uint64_t> try_guarded_read_u64(std::uintptr_t address, const wchar_t* label);
std::optional<std::int32_t> try_guarded_read_u32(std::uintptr_t address, const wchar_t* label);

} // namespace Lanternwick
