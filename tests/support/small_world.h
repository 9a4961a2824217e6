// A bare world for tests of one mod feature: an engine holding only the classes, functions and objects the
// test defines, a host that keeps the log, and a mod object whose symbols the test sets by hand.
#pragma once

#include "mod/lanternwick_mod.h"
#include "sim/engine/world.h"
#include "sim/host/host.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    // Log lines that contain the text, whole.
    std::vector<std::wstring> lines_with(std::wstring_view text) const {
        std::vector<std::wstring> found;
        for (const std::wstring& line : host.log()) {
            if (line.find(text) != std::wstring::npos) {
                found.push_back(line);
            }
        }
        return found;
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

template <typename T>
T read_param(const Sim::Call& call, std::size_t offset) {
    T value;
    std::memcpy(&value, call.params + offset, sizeof(T));
    return value;
}

template <typename T>
void write_param(const Sim::Call& call, std::size_t offset, const T& value) {
    std::memcpy(call.params + offset, &value, sizeof(T));
}

} // namespace Lanternwick::Testing
