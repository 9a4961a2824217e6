// A world with the game model in it, and parameter blocks built byte by byte at the offsets the mod uses, so
// that a model whose layout drifted from the game build's is caught here rather than agreed with.
#pragma once

#include "sim/engine/world.h"
#include "sim/game_model/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Testing {

using RC::Unreal::UClass;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;
using Sim::Game;
using Sim::World;

// A parameter block of the function's own size, zeroed.
class Block {
public:
    explicit Block(std::size_t size) : bytes_(size) {}
    template <typename T>
    Block& put(std::size_t offset, const T& value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof(T));
        return *this;
    }
    template <typename T>
    T get(std::size_t offset) const {
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }
    void* data() { return bytes_.data(); }

private:
    std::vector<std::byte> bytes_;
};

class GameWorld {
public:
    explicit GameWorld(Game::Options options = {}) : game(world, std::move(options)) {}

    UFunction* fn(std::wstring_view path) const { return game.function(path); }

    Block block(std::wstring_view function_path) const {
        return Block(world.read<std::uint16_t>(fn(function_path), Sim::Layout::kParmsSize));
    }

    // Calls the function as the mod does, through the engine's ProcessEvent.
    void call(UObject* self, std::wstring_view function_path, Block& parms) {
        world.process_event(self, fn(function_path), parms.data());
    }

    template <typename T>
    T at(const void* object, std::size_t offset) const {
        return world.read<T>(object, offset);
    }

    // A violation that names both texts.
    bool violated(std::string_view text, std::string_view also = {}) const {
        return std::any_of(world.violations().begin(), world.violations().end(), [&](const std::string& v) {
            return v.find(text) != std::string::npos && v.find(also) != std::string::npos;
        });
    }

    World world;
    Game game;
};

} // namespace Lanternwick::Testing
