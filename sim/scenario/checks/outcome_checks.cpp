/*
 * Compares what the mod did with the game model's outline table and call trace, and gathers the
 * disagreements as failure messages. At each tick after_tick first holds the new outline calls
 * against the mod's on and off states, then checks the scenario expectations that have come due.
 * Log lines take a second path: on_log_line collects the rows of a report, and the report's end
 * line sends them to check_report. The trace and the expectations are read through positions that
 * carry over between ticks, so trace_cleared has to be called whenever the trace is emptied.
 */
#include "sim/scenario/checks/outcome_checks.h"

#include "sim/scenario/format/text.h"

#include <charconv>

namespace Lanternwick::Sim {

namespace {

// These are matched as prefixes, so whatever follows "dump" on the start line is ignored.
constexpr std::wstring_view kReportStart = L"[LWK][DIAG] ===== dump";
constexpr std::wstring_view kReportEnd = L"[LWK][DIAG] ===== end =====";
constexpr std::wstring_view kObjectRow = L"[LWK][DIAG] INT ";
constexpr std::wstring_view kCharacterRow = L"[LWK][DIAG] CHR ";
constexpr std::wstring_view kStencilField = L"stencil=";
// A soak run can fail in the same way on every tick; the first failures say enough.
constexpr std::size_t kMaxFailures = 50;

// The outline the mod placed and has not asked to take down.
bool placed_by_mod(const OutlineEntry* row) {
    // A null row counts as not placed, so the result of a table lookup can be passed in unchecked.
    return row != nullptr && !row->removal_queued && row->placed_by == OutlineCaller::Mod;
}

} // namespace

// All four arguments are kept as references and read at later ticks, so they must outlive this
// object.
OutcomeChecks::OutcomeChecks(Game& game, const Scene& scene,
                             const std::vector<SceneExpectation>& expectations, const ModModel& model)
    : game_(game), scene_(scene), expectations_(expectations), model_(model) {}

std::string OutcomeChecks::outline_held(const UObject* target) const {
    const OutlineEntry* row = target != nullptr ? game_.outline(target) : nullptr;
    if (row == nullptr) {
        return "no outline";
    }
    return "stencil " + std::to_string(row->stencil) +
           (row->placed_by == OutlineCaller::Mod ? " placed by the mod" : " placed by the game sensor") +
           (row->removal_queued ? ", its removal queued" : "");
}

void OutcomeChecks::after_tick(std::uint64_t tick) {
    examine_calls(tick);
    // Expectations must stand in rising tick order, because the loop stops at the first one that
    // is still ahead. With ticks 5, 9, 5 the last would be checked only at tick 9, against the
    // wrong state. Testing with <= also catches up on a tick for which no call came.
    for (; next_expectation_ < expectations_.size() && expectations_[next_expectation_].tick <= tick;
         ++next_expectation_) {
        const SceneExpectation& x = expectations_[next_expectation_];
        const std::string where =
            "expectation at tick " + std::to_string(x.tick) + " (line " + std::to_string(x.line) + "): ";
        // One id may name several actors, and the check runs on each of them. An id that names
        // none is a failure in itself, even under not_outlined, so a destroyed actor cannot pass
        // as "not outlined".
        auto each_actor = [&](const std::string& id, auto&& check) {
            const std::vector<UObject*> actors = scene_.actors_named(id);
            if (actors.empty()) {
                fail(where + "\"" + id + "\" does not exist at this tick (destroyed?)");
            }
            for (UObject* actor : actors) {
                check(actor, game_.outline_target(actor));
            }
        };
        for (const auto& wanted : x.outlined) {
            // A plain copy: clang 14 does not let a lambda capture a structured binding.
            const std::uint8_t stencil = wanted.second;
            each_actor(wanted.first, [&](UObject* actor, UObject* target) {
                const OutlineEntry* row = target != nullptr ? game_.outline(target) : nullptr;
                // Who placed the outline is not asked: one from the game sensor with the right
                // stencil meets the expectation too. An actor without an outline target fails
                // here.
                if (row == nullptr || row->removal_queued || row->stencil != stencil) {
                    fail(where + scene_.describe(actor) + " should be outlined with stencil " +
                         std::to_string(stencil) + "; the outline table holds " + outline_held(target) +
                         rules_say(actor));
                }
            });
        }
        for (const auto& id : x.not_outlined) {
            each_actor(id, [&](UObject* actor, UObject* target) {
                const OutlineEntry* row = target != nullptr ? game_.outline(target) : nullptr;
                // An actor without an outline target passes here, and an outline waiting for its
                // removal counts as gone.
                if (row != nullptr && !row->removal_queued) {
                    fail(where + scene_.describe(actor) +
                         " should not be outlined; the outline table holds " + outline_held(target) +
                         rules_say(actor));
                }
            });
        }
    }
}

std::string OutcomeChecks::rules_say(UObject* actor) const {
    // The reason function is optional, and calling an empty std::function would throw.
    return rules_reason_ ? "; the rules say " + rules_reason_(actor) : std::string();
}

void OutcomeChecks::fail(std::string message) {
    // The list holds at most 51 entries: 50 messages and one note, added when the first message is
    // dropped. After that only the counter grows.
    if (failures_.size() < kMaxFailures) {
        failures_.push_back(std::move(message));
    } else if (++dropped_ == 1) {
        failures_.push_back("... further failures left out");
    }
}

void OutcomeChecks::examine_calls(std::uint64_t tick) {
    // A call of this tick may come before or after the tick's change of state (a sensor update played as
    // an event runs the mod's hook before the mod's own tick), so it is held against both.
    const bool off = !model_.highlighting_on() && was_off_;
    // Both ends of the tick must agree. If control is lost during this tick, was_suspended_ is
    // still false, so a call made just before the loss is not blamed; from the next tick on it
    // would be.
    const bool suspended = model_.suspended() == true && was_suspended_;
    const std::vector<OutlineCall>& calls = game_.trace();
    // The position outlives the call, so each trace entry is examined once. If it stayed high
    // after the trace was emptied, new calls would be passed over until the trace had grown past
    // it.
    for (; trace_seen_ < calls.size(); ++trace_seen_) {
        const OutlineCall& call = calls[trace_seen_];
        if (call.caller == OutlineCaller::Mod && call.add && (off || suspended)) {
            // When both states hold, the message names the lost control only.
            fail("tick " + std::to_string(tick) + ": the mod placed an outline on " +
                 narrow(call.actor_name) +
                 (suspended ? " while the player had no control" : " while highlighting was off"));
        }
    }
    // Saved after the comparison above, which needs the values from the end of the previous tick.
    was_off_ = !model_.highlighting_on();
    was_suspended_ = model_.suspended() == true;
}

void OutcomeChecks::on_log_line(std::wstring_view line, std::uint64_t tick) {
    if (line.starts_with(kReportStart)) {
        in_report_ = true;
        // A start line inside an open report drops the rows gathered so far, so a report that was
        // cut short is not checked.
        report_.clear();
        return;
    }
    if (!in_report_) {
        return;
    }
    if (line.starts_with(kReportEnd)) {
        in_report_ = false;
        // The check runs while the end line is being handled, so the rows meet the outline table
        // as it stands then, not as it will be at the end of the tick.
        check_report(tick);
        return;
    }
    const bool object_row = line.starts_with(kObjectRow);
    if (!object_row && !line.starts_with(kCharacterRow)) {
        return;
    }
    const std::wstring_view rest = line.substr(object_row ? kObjectRow.size() : kCharacterRow.size());
    // The name ends at the first separator, while the stencil is taken from the last "stencil=",
    // so earlier fields cannot be mistaken for it. "Chest_3 | stencil=4" gives the name Chest_3
    // and the stencil 4.
    const std::size_t name_end = rest.find(L" | ");
    const std::size_t stencil_at = rest.rfind(kStencilField);
    if (name_end == std::wstring_view::npos || stencil_at == std::wstring_view::npos) {
        return;
    }
    const std::string digits = narrow(rest.substr(stencil_at + kStencilField.size()));
    int stencil = 0;
    // Parsing stops at the first character that is not part of the number, so text may follow it.
    // A minus sign is accepted, which lets -1 through; a field without digits or one too large for
    // int drops the row.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), stencil);
    if (error != std::errc()) {
        return;
    }
    report_.push_back(ReportRow{std::wstring(rest.substr(0, name_end)), stencil});
}

void OutcomeChecks::check_report(std::uint64_t tick) {
    for (const ReportRow& row : report_) {
        // The report names objects by their engine name; a name that several live actors share is skipped.
        UObject* actor = nullptr;
        int matches = 0;
        for (UObject* candidate : game_.actors()) {
            if (game_.world().object_name(candidate) == row.name) {
                actor = candidate;
                ++matches;
            }
        }
        // No match and several matches both leave the target null, and the row is skipped.
        UObject* target = matches == 1 ? game_.outline_target(actor) : nullptr;
        if (target == nullptr || game_.outline_changed_in_sensor_update(target) ||
            game_.last_outline_call_faulted(target)) {
            continue;
        }
        const OutlineEntry* held = game_.outline(target);
        // A negative stencil is the mod's record of having no outline. Row -1 agrees with a sensor
        // outline of stencil 1, since that is not the mod's, but row 4 disagrees with a sensor
        // outline of stencil 4.
        const bool agrees =
            row.stencil < 0 ? !placed_by_mod(held) : placed_by_mod(held) && held->stencil == row.stencil;
        if (!agrees) {
            fail("report at tick " + std::to_string(tick) + ": the mod's record gives " +
                 scene_.describe(actor) +
                 (row.stencil < 0 ? " no outline" : " stencil " + std::to_string(row.stencil)) +
                 ", while the game's outline table holds " + outline_held(target));
        }
    }
    report_.clear();
}

void OutcomeChecks::after_uninstall() {
    for (const OutlineEntry& row : game_.outlines()) {
        // A removal that is only queued passes as done, because placed_by_mod turns such rows
        // down.
        if (placed_by_mod(&row) && !game_.sensor_reports(row.target) &&
            !game_.last_outline_call_faulted(row.target)) {
            fail("after uninstall_mod the mod's outline on " + scene_.describe(row.actor) + " (stencil " +
                 std::to_string(row.stencil) + ") is still in the game's outline table");
        }
    }
}

} // namespace Lanternwick::Sim
