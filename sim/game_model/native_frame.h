// The calling convention of the game's functions, strict as the real game is: the parameter struct is copied
// whole out of the caller's block and back into it (a block too small for it is caught by the address
// sanitizer), result fields must arrive zeroed, and every object handed over must be alive and of the kind
// the function expects. Each breach is recorded as a contract violation naming the function and the object.
#pragma once

#include "sim/engine/world.h"
#include "sim/game_model/game_impl.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace Lanternwick::Sim {

template <typename Parms>
class NativeFrame {
public:
    NativeFrame(Call& call, const Game::Impl& game) : call_(call), game_(game) {
        static_assert(std::is_trivially_copyable_v<Parms>);
        std::memcpy(&parms, call.params, sizeof(Parms));
    }
    ~NativeFrame() { std::memcpy(call_.params, &parms, sizeof(Parms)); }
    NativeFrame(const NativeFrame&) = delete;
    NativeFrame& operator=(const NativeFrame&) = delete;

    Parms parms;

    void violation(std::string_view what) {
        call_.world.violation(fmt::format("{} on {}: {}",
                                          narrow_text(call_.world.object_name(call_.function)),
                                          narrow_text(call_.world.object_name(call_.self)), what));
    }

    // The object the function runs on.
    bool self_alive() { return object(call_.self, "self"); }

    // A live object; null is accepted (and answers false) only when allow_null is set.
    bool object(const void* object, std::string_view field, bool allow_null = false) {
        if (object == nullptr) {
            if (!allow_null) {
                violation(fmt::format("{} is null", field));
            }
            return false;
        }
        if (call_.world.is_alive(object)) {
            return true;
        }
        if (call_.world.was_destroyed(object)) {
            call_.world.check_object(
                object, fmt::format("{} on {}: {}", narrow_text(call_.world.object_name(call_.function)),
                                    narrow_text(call_.world.object_name(call_.self)), field));
        } else {
            violation(fmt::format("{} 0x{:012X} is not an object", field,
                                  reinterpret_cast<std::uintptr_t>(object)));
        }
        return false;
    }

    // A live object that is an instance of the class at class_path (the game's path).
    bool object_of(const void* object, std::string_view field, std::wstring_view class_path,
                   bool allow_null = false) {
        if (!this->object(object, field, allow_null)) {
            return false;
        }
        if (!game_.is_a(static_cast<const UObject*>(object), class_path)) {
            violation(fmt::format("{} {} is not a {}", field,
                                  narrow_text(call_.world.object_name(static_cast<const UObject*>(object))),
                                  narrow_text(class_path)));
            return false;
        }
        return true;
    }

    // A result field must be all zero before the call.
    bool zeroed(const void* field, std::size_t size, std::string_view name) {
        const auto* bytes = static_cast<const std::byte*>(field);
        if (std::all_of(bytes, bytes + size, [](std::byte b) { return b == std::byte{0}; })) {
            return true;
        }
        violation(fmt::format("result field {} was not zeroed before the call", name));
        return false;
    }

private:
    Call& call_;
    const Game::Impl& game_;
};

} // namespace Lanternwick::Sim
