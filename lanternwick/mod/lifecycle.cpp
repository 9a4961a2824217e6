// Construction, engine init and destruction of the mod object.
#include "DynamicOutput/Output.hpp"
#include "Unreal/Hooks/Hooks.hpp"
#include "game/function_check.h"
#include "game/functions.h"
#include "host/guard.h"
#include "mod/lanternwick_mod.h"
#include "mod/version.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/settings_path.h"

#include <fmt/xchar.h>

namespace Lanternwick {

LanternwickMod::LanternwickMod() : hook_anchor_(std::make_shared<LanternwickMod*>(this)) {
    settings.settings_path = own_settings_path();
    ModName = L"Lanternwick";
    ModVersion = kModVersion;
    ModDescription = L"Lanternwick — highlights interactable world objects at a configurable range";
    ModAuthors = L"Orlin";
    // The host version whose headers this build compiled against.
    ModIntendedSDKVersion =
        fmt::format(L"{}.{}.{}", UE4SS_LIB_VERSION_MAJOR, UE4SS_LIB_VERSION_MINOR, UE4SS_LIB_VERSION_HOTFIX);
    RC::Output::send(L"[LWK] Loaded.\n");
    RC::Output::send(L"[LWK] Version: {}\n", ModVersion);
}

LanternwickMod::~LanternwickMod() {
    // The sensor post-hook stays registered with the host; from now on it reaches nothing.
    *hook_anchor_ = nullptr;
    const GuardScope faults(fault_log);
    remove_all_outlines(outline_system(), outlines);
    for (RC::Unreal::Hook::GlobalCallbackId id : callback_ids) {
        RC::Unreal::Hook::UnregisterCallback(id);
    }
}

void LanternwickMod::on_unreal_init() {
    const GuardScope faults(fault_log);
    load_settings(settings);
    report_settings_notes(settings);
    resolve_symbols(symbols);
    check_functions(symbols);
    register_hooks();
}

void LanternwickMod::register_hooks() {
    RC::Unreal::Hook::FCallbackOptions options;
    options.bOnce = false;
    // The callback only observes the engine's tick: it neither sets a return value nor changes an argument.
    options.bReadonly = true;
    options.OwnerModName = ModName;
    options.HookName = L"LWN_Tick";
    const RC::Unreal::Hook::GlobalCallbackId id = RC::Unreal::Hook::RegisterEngineTickPostCallback(
        [this](RC::Unreal::Hook::TCallbackIterationData<void>&, RC::Unreal::UEngine*, float, bool) {
            on_tick();
        },
        options);
    if (id != RC::Unreal::Hook::ERROR_ID) {
        callback_ids.push_back(id);
    }
    RC::Output::send(L"[LWK] Hooks registered: {}\n", callback_ids.size());
}

void LanternwickMod::ensure_sensor_hook() {
    if (driver.sensor_hook_installed || symbols.get(GameFunctions::kSensorUpdate).missing()) {
        return;
    }
    // The host keeps the hook after the mod is gone and may unload this library: the hook's code must stay.
#if !defined(LWK_UNPINNED_TEST_COPY)
    if (!Platform::pin_own_library()) {
        RC::Output::send(L"[LWK] sensor hook left out: the library could not be kept loaded\n");
        driver.sensor_hook_installed = true;
        return;
    }
#endif
    std::shared_ptr<LanternwickMod*> anchor = hook_anchor_;
    symbols.get(GameFunctions::kSensorUpdate)
        .function->RegisterPostHook(
            [anchor](RC::Unreal::UnrealScriptFunctionCallableContext& context, void*) {
                if (LanternwickMod* mod = *anchor) {
                    mod->run_sensor_hook(context);
                }
            },
            nullptr);
    driver.sensor_hook_installed = true;
    RC::Output::send(L"[LWK] sensor hook registered\n");
}

void LanternwickMod::run_sensor_hook(RC::Unreal::UnrealScriptFunctionCallableContext& context) {
    const GuardScope faults(fault_log);
    if (!highlighting_on()) {
        return;
    }
    SensorFrame frame{settings, outline_system(), classify_context(), tracker, material, outlines};
    on_sensor_update(frame, context);
}

} // namespace Lanternwick
