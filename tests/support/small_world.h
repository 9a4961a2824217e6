// A bare engine for tests of the engine's own reflection as the mod reads it: only the classes, functions
// and objects the test defines, a host, and a mod object. Tests of the mod's questions run on the game model
// instead (ready_world.h).
#pragma once

#include "mod/lanternwick_mod.h"
#include "sim/engine/world.h"
#include "sim/reference_host/host.h"

#include <memory>
#include <string>
#include <string_view>

namespace Lanternwick::Testing {

class SmallWorld {
public:
    explicit SmallWorld(Sim::World::Options engine = {})
        : world(engine), host(world), mod(std::make_unique<LanternwickMod>()) {}
    ~SmallWorld() { mod.reset(); }
    SmallWorld(const SmallWorld&) = delete;
    SmallWorld& operator=(const SmallWorld&) = delete;

    UClass* define_class(std::wstring_view full_path, UClass* super = nullptr) {
        return world.define_class(full_path, super);
    }

    // A game function whose block is `parms_size` bytes and whose result starts at `result_offset`.
    UFunction* define_function(UClass* owner, std::wstring name, std::uint16_t parms_size,
                               std::size_t result_offset, Sim::NativeFunction native) {
        return world.define_function(
            owner, Sim::FunctionDesc{std::move(name), parms_size, result_offset, std::move(native)});
    }

    // Every contract violation the engine recorded, one per line.
    std::string violations() const {
        std::string all;
        for (const std::string& v : world.violations()) {
            all += v + "\n";
        }
        return all;
    }

    Sim::World world;
    Sim::Host host;
    std::unique_ptr<LanternwickMod> mod;
};

} // namespace Lanternwick::Testing
