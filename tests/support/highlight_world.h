// The game model with the mod as it stands once its tick has found everything (see ReadyWorld), and the two
// classes it searches for tracked. A test runs one pass, the sensor hook or the report on its own and reads
// what the mod asked of the game: its outline calls from the game's trace, its parameter writes as they
// reached the material library. Objects stand at the player's feet unless moved away.
#pragma once

#include "Unreal/FFrame.hpp"
#include "tests/support/ready_world.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Testing {

struct ParameterWrite {
    std::wstring parameter;
    UObject* context = nullptr;
    UObject* collection = nullptr;
    float scalar = 0.0f;
    Sim::Colour colour{};
};

// Out of every search's reach.
inline constexpr Sim::Vec3 kFarAway{100000.0, 0.0, 0.0};

class HighlightWorld : public ReadyWorld {
public:
    HighlightWorld() {
        for (UClass* cls : {mod->symbols.interactive_class, mod->symbols.character_class}) {
            UClass* block = cls;
            world.process_event(game.subsystem(Sim::Subsystem::NearbyActors),
                                game.function(L"/Script/G1R.NearbyActorsSubsystem:TrackActorsOfClass"),
                                &block);
        }
        record_writes(L"SetScalarParameterValue", false);
        record_writes(L"SetVectorParameterValue", true);
    }

    // An interactive object of a built-in class. `items` is the number of stacks (one piece of gold each)
    // in the one slot of its container module; -1 gives it no container module at all.
    UObject* spawn_interactive(std::wstring_view class_name, std::int32_t items = -1) {
        Sim::InteractiveDesc desc;
        desc.class_name = class_name;
        desc.has_container = items >= 0;
        if (items >= 0) {
            desc.slots.push_back(slot(3, static_cast<std::size_t>(items)));
        }
        return game.spawn_interactive(desc);
    }

    // A character carrying one piece of gold, so that the empty-loot filter keeps it when it is dead.
    UObject* spawn_character(Sim::LifeState state) {
        Sim::CharacterDesc desc;
        desc.state = state;
        desc.items = {gold()};
        return game.spawn_character(desc);
    }
    UObject* spawn_dead_character() { return spawn_character(Sim::LifeState::Dead); }

    UObject* gold() { return game.spawn_item(L"ItMi_Gold_C"); }

    // A slot of this type holding `stacks` stacks of one piece of gold.
    Sim::ContainerSlot slot(std::uint8_t type, std::size_t stacks) {
        Sim::ContainerSlot made{type, {}};
        for (std::size_t i = 0; i < stacks; ++i) {
            made.entries.push_back({gold(), 1});
        }
        return made;
    }

    UObject* target_of(UObject* actor) const { return game.outline_target(actor); }

    // One whole highlight pass, thirty ticks after the last, with the shares of a large one played out at
    // once.
    void pass() {
        mod->driver.tick_count += 30;
        mod->run_highlight_pass();
        while (mod->outlines.work.under_way()) {
            mod->continue_highlight_pass();
        }
    }

    // The mod's AddOutline and QueueRemoveOutline calls since the last forget_calls, in order.
    std::vector<Sim::OutlineCall> calls() const {
        std::vector<Sim::OutlineCall> found;
        for (const Sim::OutlineCall& call : game.trace()) {
            if (call.caller == Sim::OutlineCaller::Mod) {
                found.push_back(call);
            }
        }
        return found;
    }
    std::vector<Sim::OutlineCall> calls_for(const UObject* target) const {
        std::vector<Sim::OutlineCall> found = calls();
        std::erase_if(found, [&](const Sim::OutlineCall& call) { return call.target != target; });
        return found;
    }
    std::size_t adds() const { return count_calls(true); }
    std::size_t removals() const { return count_calls(false); }
    void forget_calls() { game.clear_trace(); }

    // The game's own call of the sensor function, as its sensor makes it.
    void sensor_report(std::uintptr_t data, std::int32_t count, std::int32_t capacity, UObject* action) {
        std::byte block[24] = {};
        std::memcpy(block, &data, 8);
        std::memcpy(block + 8, &count, 4);
        std::memcpy(block + 12, &capacity, 4);
        std::memcpy(block + 16, &action, 8);
        world.call_from_game(game.subsystem(Sim::Subsystem::Outline),
                             game.function(L"/Script/G1R.OutlineSubsystem:OnActorsInSensorUpdate"), block);
    }

    std::vector<ParameterWrite> parameter_writes;

private:
    // Each write that reached the material library, after the library ran it.
    void record_writes(std::wstring_view function_name, bool colour) {
        UFunction* function =
            game.function(L"/Script/Engine.KismetMaterialLibrary:" + std::wstring(function_name));
        world.add_post_hook(
            function,
            [this, colour](RC::Unreal::UnrealScriptFunctionCallableContext& context, void*) {
                const std::uint8_t* block = context.TheStack.Locals();
                ParameterWrite write;
                write.parameter = Sim::World::name_text(read<FName>(block, 16));
                write.context = read<UObject*>(block, 0);
                write.collection = read<UObject*>(block, 8);
                if (colour) {
                    write.colour = read<Sim::Colour>(block, 24);
                } else {
                    write.scalar = read<float>(block, 24);
                }
                parameter_writes.push_back(write);
            },
            nullptr);
    }

    template <typename T>
    static T read(const std::uint8_t* block, std::size_t offset) {
        T value;
        std::memcpy(&value, block + offset, sizeof(T));
        return value;
    }

    std::size_t count_calls(bool add) const {
        std::size_t n = 0;
        for (const Sim::OutlineCall& call : calls()) {
            n += call.add == add ? 1 : 0;
        }
        return n;
    }
};

} // namespace Lanternwick::Testing
