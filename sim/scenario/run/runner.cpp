// The run from the command line's options to its exit code: the plan, the install, the stage, the mod's run.
#include "sim/scenario/run/runner.h"

#include "sim/scenario/run/mod_run.h"
#include "sim/scenario/run/run_plan.h"
#include "sim/scenario/run/run_stage.h"

#include <filesystem>
#include <optional>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

int run_scenario(const RunOptions& options) {
    std::optional<Plan> plan = make_plan(options);
    if (!plan) {
        return kRunSetupError;
    }
    if (options.check_only) {
        return check_only(*plan);
    }
    if (!prepare_outputs(*plan)) {
        return kRunSetupError;
    }
    std::optional<Install> install;
    if (!lay_out_install(*plan, install)) {
        return kRunSetupError;
    }
    const fs::path log_file = options.log_file.value_or(install->game_folder() / "UE4SS.log");
    announce(*plan, *install, log_file);

    CurrentFolder in_game_folder(install->game_folder());
    Stage stage(*plan, log_file);
    if (!build_scene(stage, *plan)) {
        return kRunSetupError;
    }
    return run_mod(*plan, *install, stage);
}

} // namespace Lanternwick::Sim
