// The mod object's tick: key polls, player state and the share of a pass under way on every tick; on every
// thirtieth tick the settings reload, subsystem lookups, tracking requests, the sensor hook, the player
// search, cache ageing and the start of the highlight pass. on_tick is the list of these steps, each the tick
// driver's (mod/tick_driver.h) or a part's own; here they are handed the parts they work on. The report and
// the pass's entries are here too, gathering what they read from the mod object.
#include "host/guard.h"
#include "mod/lanternwick_mod.h"
#include "mod/tick_driver.h"
#include "mod/version.h"
#include "report/report.h"

namespace Lanternwick {

PassFrame LanternwickMod::pass_frame() {
    return {settings, outline_system(), classify_context(), tracker.player.Get()};
}

void LanternwickMod::run_highlight_pass() {
    PassFrame frame = pass_frame();
    Lanternwick::run_highlight_pass(frame, outlines);
}

void LanternwickMod::continue_highlight_pass() {
    if (!outlines.work.under_way()) {
        return;
    }
    if (!pass_may_run(driver, settings, tracker, outlines)) {
        outlines.work.abandon();
        return;
    }
    PassFrame frame = pass_frame();
    Lanternwick::continue_highlight_pass(frame, outlines);
}

// The pass, once everything it needs is there. A pass still under way is given up: each period starts
// afresh.
void LanternwickMod::run_pass_when_ready() {
    outlines.work.abandon();
    if (pass_may_run(driver, settings, tracker, outlines) && core_symbols_ready(driver, symbols)) {
        run_highlight_pass();
    }
}

void LanternwickMod::follow_player_control() {
    const ViewTargetCheck check = update_player_state(tracker, symbols, driver.tick_count);
    if (check.change == ControlChange::Lost) {
        remove_all_outlines(outline_system(), outlines);
        log_control_lost(check.view_class);
    }
}

void LanternwickMod::write_report() {
    const GuardScope faults(fault_log);
    Lanternwick::write_report(ReportFrame{outline_system(), classify_context(), tracker, outlines, fault_log,
                                          report_state_line(reported_state())});
}

ReportedState LanternwickMod::reported_state() const {
    return {highlighting_on(),
            hold_to_show(settings),
            settings.get<SettingId::HotkeyMode>(),
            tracker.player.Get() != nullptr,
            tracker.suspended,
            core_present(symbols),
            static_cast<std::int32_t>(driver.tick_count) < driver.highlight_start_tick,
            settings.get<SettingId::Range>(),
            kModVersion};
}

bool LanternwickMod::highlighting_on() const {
    return Lanternwick::highlighting_on(driver, settings);
}

void LanternwickMod::on_tick() {
    const GuardScope faults(fault_log);
    ++driver.tick_count;
    const bool focused = keys_focused(settings);
    poll_toggle_key(driver, settings, outlines, outline_system(), focused);
    if (report_key_pressed(driver, settings, focused)) {
        write_report();
    }
    follow_player_control();
    if (driver.tick_count % kPassPeriod != 0) {
        continue_highlight_pass();
        return;
    }

    if (reload_changed_settings(driver, settings)) {
        material.params_applied = false;
    }
    if (!highlighting_on()) {
        if (!outlines.outlined_actors.empty()) {
            // The periodic retry: a function that keeps faulting is called a few times only, as in a pass.
            remove_all_outlines(outline_system(), outlines, RemovalTries::WithinFaultBudget);
        }
        // In hold mode the key comes and goes: the lookups and the player search go on while it is up, so
        // that holding it shows the outlines at the next pass instead of after a new search and its grace.
        if (settings.get<SettingId::HotkeyMode>() != HotkeyMode::Hold) {
            return;
        }
    }
    resolve_missing_unlootable_classes(symbols);
    follow_outline_subsystem(outlines, material, settings, symbols, tracker.player);
    find_ownership_subsystem(driver, settings);
    find_nearby_actors_subsystem(driver);
    register_tracking(driver, outline_system());
    ensure_sensor_hook();
    find_lost_player(driver, tracker, caches, outlines, outline_system());
    caches.age(driver.tick_count);
    run_pass_when_ready();
}

} // namespace Lanternwick
