// The game model with the mod as its tick leaves it once it has found everything: symbols resolved from the
// game's own, the subsystems and the player known. Tests of one of the mod's questions ask it directly and
// read the game's answers and calls. The game must be left without contract violations or unfreed arrays.
#pragma once

#include "tests/support/mod_world.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Testing {

class ReadyWorld : public ModWorld {
public:
    explicit ReadyWorld(Sim::Game::Options options = {}) : ModWorld(std::move(options)) {
        mod = std::make_unique<LanternwickMod>();
        resolve_symbols(mod->symbols);
        // Records a test sets up belong to this instance.
        mod->outlines.outline_subsystem = game.subsystem(Sim::Subsystem::Outline);
        mod->driver.nearby_actors_subsystem = game.subsystem(Sim::Subsystem::NearbyActors);
        mod->driver.ownership_subsystem = game.subsystem(Sim::Subsystem::Ownership);
        mod->tracker.player = game.player();
        mod->tracker.player_sensor = game.player_sensor();
    }

    ~ReadyWorld() {
        uninstall();
        EXPECT_EQ(world.outstanding_engine_blocks(), 0u) << "engine arrays left unfreed";
        for (const std::string& violation : world.violations()) {
            ADD_FAILURE() << violation;
        }
    }

    LanternwickMod& m() { return *mod; }
    const std::vector<std::wstring>& log() const { return host.log(); }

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

    // Calls of a game function so far, by "Class full path:Name".
    std::uint64_t calls_of(std::wstring_view function_path) const {
        return world.call_count(game.function(function_path));
    }
};

} // namespace Lanternwick::Testing
