// The mod object: owns every piece of the mod's state, from start_mod to uninstall_mod, as parts with their
// own types: the settings, the symbol table, the answer caches, the outline state, the material parameters,
// the player tracker and the tick driver's own state. Each part's operations are free functions over the
// state they need; the mod object's entry points (its tick, the sensor hook, the report) and its lifecycle
// hand them the parts, or gather them in a frame. Only they see the whole object, and nothing below
// includes this.
#pragma once

#include "Mod/CppUserModBase.hpp"
#include "Unreal/FWeakObjectPtr.hpp"
#include "Unreal/Hooks/Hooks.hpp"
#include "Unreal/NameTypes.hpp"
#include "Unreal/UClass.hpp"
#include "Unreal/UFunction.hpp"
#include "Unreal/UObject.hpp"
#include "classify/answer_caches.h"
#include "classify/class_traits.h"
#include "classify/classify.h"
#include "classify/contents.h"
#include "game/layouts.h"
#include "game/symbols.h"
#include "game/values.h"
#include "highlight/highlight_pass.h"
#include "highlight/material_params.h"
#include "highlight/outline_ops.h"
#include "highlight/outline_parameter_names.h"
#include "highlight/outline_record.h"
#include "highlight/outline_state.h"
#include "highlight/sensor_hook.h"
#include "host/engine_array.h"
#include "host/fault_log.h"
#include "mod/tick_driver.h"
#include "player/player_tracker.h"
#include "report/report_state.h"
#include "settings/settings_values.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Lanternwick {

using RC::Unreal::FName;
using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UClass;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;

class LanternwickMod final : public RC::CppUserModBase {
public:
    LanternwickMod();
    ~LanternwickMod() override;
    LanternwickMod(const LanternwickMod&) = delete;
    LanternwickMod& operator=(const LanternwickMod&) = delete;

    // mod/
    void on_unreal_init() override;
    void on_tick();
    // Whether highlighting is on now: in hold mode (with a hotkey) while the key is held, otherwise the
    // switch HighlightEnabled.
    bool highlighting_on() const;

    // What the classifying questions read of the mod now; the player's identity is read here, once.
    ClassifyContext classify_context() {
        return {symbols,
                caches,
                driver.tick_count,
                settings.get<SettingId::HighlightTrophies>(),
                driver.ownership_subsystem,
                ownership_identity(symbols, caches, tracker.player)};
    }
    // The game's outline system and search, as the mod found them.
    OutlineSystem outline_system() const {
        return {symbols, outlines.outline_subsystem, driver.nearby_actors_subsystem};
    }

    // What the report's state line tells now.
    ReportedState reported_state() const;

    // The parts. Public: the tick driver and the entry points hand them to the operations.
    Settings settings;
    Symbols symbols; // resolved at engine init, but for the unlootable classes: the tick driver, as they load
    AnswerCaches caches;
    OutlineState outlines;
    PlayerTracker tracker;
    MaterialParams material;
    // The guard's faults and reports for this mod object alone; its entry points report into it.
    FaultLog fault_log;

    // What the tick driver keeps between ticks, and the game's subsystems it found.
    TickDriver driver;
    // The ids of the host's callbacks this mod object registered, given back at uninstall.
    std::vector<RC::Unreal::Hook::GlobalCallbackId> callback_ids;

    // The entries below gather what they read from the mod's parts now.
    // The pass: starts one (a pass larger than a tick's share of work goes on with continue_highlight_pass
    // on the ticks that follow), or takes one under way a tick further.
    void run_highlight_pass();
    void continue_highlight_pass();
    // The step on every tick that follows the player's control of the camera: the view-target check, and
    // every outline down when control is lost.
    void follow_player_control();
    // The F10 report, inside the mod's guard scope.
    void write_report();
    // The sensor post-hook's entry: inside the mod's guard scope, and only while highlighting is on.
    void run_sensor_hook(RC::Unreal::UnrealScriptFunctionCallableContext& context);

private:
    void register_hooks();
    void ensure_sensor_hook();
    PassFrame pass_frame();
    void run_pass_when_ready();

    // Shared with the sensor post-hook, which the host never detaches: cleared by the destructor so that a
    // hook call after uninstall reaches nothing.
    std::shared_ptr<LanternwickMod*> hook_anchor_;
};

} // namespace Lanternwick
