// The mod's run on the stage: loads the mod, plays the ticks and the scenario's events while the checks
// watch, unloads it, and judges what the checks and the game's record found.
#pragma once

#include "sim/scenario/run/run_plan.h"
#include "sim/scenario/run/run_stage.h"
#include "sim/scenario/stage/install.h"

namespace Lanternwick::Sim {

// The exit code of the run, once every failure found is said.
int run_mod(const Plan& plan, Install& install, Stage& stage);

} // namespace Lanternwick::Sim
