// Direct reads of fields of game objects at the byte offsets of the game build the mod serves. Only for
// objects that just passed is_usable; anything read through game-owned arrays goes through the guard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <xmmintrin.h> // _mm_prefetch: the same on every x86-64 compiler the mod is built with

namespace Lanternwick {

template <typename T>
T read_field(const void* object, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::byte*>(object) + offset, sizeof(T));
    return value;
}

template <typename T = void>
T* read_pointer(const void* object, std::size_t offset) {
    return reinterpret_cast<T*>(read_field<std::uintptr_t>(object, offset));
}

// Objects ahead of the one being visited whose memory is fetched early: in a crowd, objects lie far apart
// in memory, and visits that each wait for their object's memory in turn spend most of their time waiting.
inline constexpr std::size_t kFetchAhead = 8;

// Asks the processor to fetch the memory at object + offset into its cache. Never faults, whatever the
// address: it is a hint, and a hint for memory that is gone is dropped.
inline void prefetch_memory(const void* object, std::size_t offset) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(object) + offset),
                 _MM_HINT_T0);
}

} // namespace Lanternwick
