// A running game with the mod in it: world, game model, host and one mod object, ticked together the way
// the runner does it. Tests poke the game through `game` and read the log through `host`.
#pragma once

#include "mod/lanternwick_mod.h"
#include "sim/engine/world.h"
#include "sim/game_model/game.h"
#include "sim/reference_host/host.h"

#include <memory>
#include <string>

namespace Lanternwick::Testing {

class ModWorld {
public:
    explicit ModWorld(Sim::Game::Options options = {}, Sim::World::Options engine = {})
        : world(engine), game(world, std::move(options)), host(world) {}

    ~ModWorld() { uninstall(); }

    // Builds the mod object and runs its engine-init handler, as the host does at start.
    LanternwickMod& start() {
        mod = std::make_unique<LanternwickMod>();
        mod->on_unreal_init();
        return *mod;
    }

    void uninstall() { mod.reset(); }

    // Engine ticks: the host runs the mod's tick callback, then the game does its own work.
    void run_ticks(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            host.tick();
            game.tick();
        }
    }

    std::size_t lines_containing(std::wstring_view text) const { return host.count_lines_containing(text); }

    Sim::World world;
    Sim::Game game;
    Sim::Host host;
    std::unique_ptr<LanternwickMod> mod;
};

} // namespace Lanternwick::Testing
