/*
 * Runs a second copy of the mod's state from the same inputs the mod has, and records a failure
 * where the mod's log disagrees with it. engine_init sets the starting state; after that, each
 * tick's events go to before_event and its log lines to on_log_line, which only notes what they
 * claim. after_tick then works out what should have happened, compares it with the claims and
 * clears them. So a tick's lines must be delivered before its after_tick, or they are judged
 * against the wrong tick.
 */
#include "sim/scenario/checks/mod_model.h"

#include "sim/reference_host/host.h"
#include "sim/scenario/checks/game_build.h"
#include "sim/scenario/checks/rule_names.h"

#include <algorithm>
#include <utility>

namespace Lanternwick::Sim {

namespace {

// These are matched as prefixes, so a log line may carry more text after them.
constexpr std::wstring_view kSwitchedOn = L"[LWK] highlighting ON (hotkey)";
constexpr std::wstring_view kSwitchedOff = L"[LWK] highlighting OFF (hotkey)";
constexpr std::wstring_view kReloaded = L"[LWK] settings.ini changed";
constexpr std::wstring_view kLostControl = L"[LWK] player lost control";
constexpr std::wstring_view kRegainedControl = L"[LWK] player regained control";
constexpr std::size_t kMaxFailures = 20;

} // namespace

// Makes a weak handle from the object's slot index and that slot's serial number. The object's
// memory is read here, so it must still be readable; a slot that does not exist gives serial 0.
ModModel::Held ModModel::hold(const UObject* object) const {
    World& world = game_.world();
    const auto index = world.read<std::int32_t>(object, Layout::kInternalIndex);
    const ObjectItem* item = world.item(index);
    return {object, index, item != nullptr ? item->serial_number : 0};
}

// Returns the slot only while it still holds the same object under the same serial number.
// Comparing the address alone would take a new object placed at the old address for the one that
// was held.
const ObjectItem* ModModel::item_of(const Held& held) const {
    const ObjectItem* item = held.object != nullptr ? game_.world().item(held.index) : nullptr;
    return item != nullptr && item->object == held.object && item->serial_number == held.serial ? item
                                                                                                : nullptr;
}

bool ModModel::being_collected(const UObject* object) const {
    const ObjectItem* item = item_of(hold(object));
    return item != nullptr && (item->flags & Layout::kUnreachableFlag) != 0;
}

ModModel::ModModel(Game& game, SettingsReader read_settings)
    : game_(game), read_settings_(std::move(read_settings)) {}

// Focus is asked for only when at least one of the two keys is configured. Key 0 means no key and
// never reads as down.
bool ModModel::key_in_game(std::uint32_t key) const {
    const bool focused = (settings_.toggle_key != 0 || settings_.dump_key != 0) && Host::has_focus();
    return focused && key != 0 && Host::key_down(key);
}

// When holding to show, the answer comes from the key state stored by the last poll, so poll_keys
// must run before anything in the tick that relies on this.
bool ModModel::highlighting_on() const {
    return hold_to_show() ? hotkey_was_down_ : settings_.enabled;
}

void ModModel::engine_init() {
    const std::optional<std::string> text = read_settings_ ? read_settings_() : std::nullopt;
    load_rule_settings(settings_, text.value_or(""), true);
    before_reload_ = settings_;
    // Starting from the keys' present state means that a key already held at startup does not
    // count as a press.
    hotkey_was_down_ = key_in_game(settings_.toggle_key);
    report_key_was_down_ = key_in_game(settings_.dump_key);
}

// Only edits and faults need remembering between ticks. The switch has no default label, so a
// compiler that warns about unhandled enumerators will point out a new EventKind here.
void ModModel::before_event(const SceneEvent& event, std::uint64_t /*tick*/) {
    switch (event.kind) {
    case EventKind::WriteSettings:
    case EventKind::TouchSettings:
        file_edited_ = true;
        break;
    case EventKind::Fault:
        faulting_.insert(event.function);
        break;
    case EventKind::StopFault:
        faulting_.erase(event.function);
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Press:
    case EventKind::Focus:
    case EventKind::Move:
    case EventKind::Destroy:
    case EventKind::Spawn:
    case EventKind::Reuse:
    case EventKind::Kill:
    case EventKind::Revive:
    case EventKind::Defeat:
    case EventKind::SetContents:
    case EventKind::SetInventory:
    case EventKind::SetReportedCount:
    case EventKind::SetRelation:
    case EventKind::SetReady:
    case EventKind::SetUnreachable:
    case EventKind::ViewTarget:
    case EventKind::SensorFocus:
    case EventKind::ActionObject:
    case EventKind::RunSensor:
    case EventKind::SensorArrayFault:
    case EventKind::PlayerIdentity:
    case EventKind::SpawnPlayer:
    case EventKind::LoadLateClasses:
    case EventKind::ReplaceSubsystem:
    case EventKind::RemoveSubsystem:
    case EventKind::CreateSubsystem:
    case EventKind::DeleteSettings:
    case EventKind::SettingsReadOnly:
    case EventKind::ChangeLevel:
        // The keys, the player, the camera and the subsystems are read from the game as the tick ends; a
        // file deleted or made read-only is no edit for the mod to reload.
        break;
    }
}

void ModModel::on_log_line(std::wstring_view line, std::uint64_t tick) {
    // A second claim of the same sort in one tick is a failure in itself; the later claim then
    // replaces the earlier one for the comparison in after_tick.
    const auto extra = [&](const char* what) {
        fail("mod state: tick " + std::to_string(tick) + ": the log claims " + what + " twice in one tick");
    };
    if (line.starts_with(kSwitchedOn) || line.starts_with(kSwitchedOff)) {
        if (claimed_switch_) {
            extra("a switch");
        }
        claimed_switch_ = line.starts_with(kSwitchedOn);
    } else if (line.starts_with(kReloaded)) {
        if (claimed_reload_) {
            extra("a reload");
        }
        claimed_reload_ = true;
    } else if (line.starts_with(kLostControl) || line.starts_with(kRegainedControl)) {
        if (claimed_control_lost_) {
            extra("a change of control");
        }
        claimed_control_lost_ = line.starts_with(kLostControl);
    }
}

// Reports a mismatch in either direction and stays silent when prediction and claim agree, whether
// both are true or both false.
void ModModel::expect_line(bool predicted, bool claimed, const std::string& what, std::uint64_t tick) {
    if (predicted && !claimed) {
        fail("mod state: tick " + std::to_string(tick) + ": the rules call for " + what +
             ", and the mod's log has no such line");
    } else if (!predicted && claimed) {
        fail("mod state: tick " + std::to_string(tick) + ": the mod's log claims " + what +
             ", which the rules do not call for at this tick");
    }
}

void ModModel::poll_keys(std::uint64_t tick) {
    if (settings_.toggle_key != 0) {
        const bool down = key_in_game(settings_.toggle_key);
        // Only the change from up to down toggles: a key held over ticks 5, 6 and 7 switches once,
        // at 5. In hold mode the key never changes settings_.enabled.
        if (!settings_.hold_mode && down && !hotkey_was_down_) {
            settings_.enabled = !settings_.enabled;
            const std::string word = settings_.enabled ? "ON" : "OFF";
            // claimed_switch_ is optional, and an empty one equals neither true nor false. A
            // missing line and a line naming the wrong direction therefore both fail here.
            expect_line(true, claimed_switch_ == settings_.enabled, "a switch to " + word + " by the hotkey",
                        tick);
            // The write-back, written or not, takes the file's time as read: an edit made before it is not
            // reloaded until the file changes again.
            if (read_settings_ && read_settings_()) {
                file_edited_ = false;
            }
        } else if (claimed_switch_) {
            // Without a fresh press, or in hold mode, no switch line is due, so whatever was
            // claimed is an error.
            expect_line(false, true, std::string("a switch to ") + (*claimed_switch_ ? "ON" : "OFF"), tick);
        }
        hotkey_was_down_ = down;
    } else if (claimed_switch_) {
        expect_line(false, true, "a switch by the hotkey while there is no hotkey", tick);
    }
    if (settings_.dump_key != 0) {
        const bool down = key_in_game(settings_.dump_key);
        if (down && !report_key_was_down_) {
            // Report presses are only noted by tick; no log line is compared for them here.
            report_ticks_.insert(tick);
        }
        report_key_was_down_ = down;
    }
}

void ModModel::reload(std::uint64_t tick) {
    const std::optional<std::string> text = read_settings_ ? read_settings_() : std::nullopt;
    // If the file was edited but cannot be read now, file_edited_ stays set, so the reload falls
    // due at a later pass once the text is back.
    const bool due = file_edited_ && text.has_value();
    expect_line(due, claimed_reload_, "a reload of the edited settings file", tick);
    if (!due) {
        return;
    }
    file_edited_ = false;
    // The old settings have to be copied before the new text is loaded over them.
    before_reload_ = settings_;
    load_rule_settings(settings_, *text, false);
    reloaded_at_ = tick;
    // The keys start again from their state now: a key already down neither toggles nor is a new press.
    hotkey_was_down_ = key_in_game(settings_.toggle_key);
    report_key_was_down_ = key_in_game(settings_.dump_key);
}

// True or false says whether the camera is on the player, and an empty result says the model
// cannot tell. follow_control calls this only while the player handle is valid, which the reads
// through player_.object depend on.
std::optional<bool> ModModel::camera_on_player() const {
    using namespace RuleNames;
    // A build without either function gives the mod no way to see the camera leave, so the player
    // counts as in control.
    if (build_lacks(game_, kGetController) || build_lacks(game_, kGetViewTarget)) {
        return true;
    }
    // While one of the two calls is set to fault, the answer is left open and no line is demanded
    // or forbidden.
    if (faulting_.contains(std::wstring(kGetController)) ||
        faulting_.contains(std::wstring(kGetViewTarget))) {
        return std::nullopt;
    }
    const World& world = game_.world();
    if (being_collected(player_.object) ||
        (game_.view_target() != nullptr && world.is_alive(game_.view_target()) &&
         being_collected(game_.view_target()))) {
        return std::nullopt;
    }
    if (player_.object != game_.player()) {
        return std::nullopt; // a character of the player's class without the player's camera
    }
    const UObject* controller = game_.player_controller();
    const UObject* view = game_.view_target();
    // A missing or dead controller or view target counts as the camera being on the player, not as
    // a loss of control.
    if (controller == nullptr || !world.is_alive(controller) || view == nullptr || !world.is_alive(view)) {
        return true;
    }
    return view == player_.object;
}

std::vector<const UObject*> ModModel::player_candidates() const {
    // The owners of the interaction sensors that the game's object search finds, as the mod searches.
    World& world = game_.world();
    std::vector<UObject*> sensors;
    world.find_all_of(L"InteractSensor", sensors);
    std::vector<const UObject*> found;
    for (const UObject* sensor : sensors) {
        if (!world.is_alive(sensor) || being_collected(sensor)) {
            continue;
        }
        const auto* owner = world.read<const UObject*>(sensor, Layout::kOuter);
        // An owner qualifies when its class name contains the text, so derived names match as
        // well. The last test lists an owner with several sensors once, which matters because the
        // caller treats more than one candidate as doubt.
        if (owner != nullptr && world.is_alive(owner) && !being_collected(owner) &&
            world.object_name(world.read<const UObject*>(owner, Layout::kClass)).find(L"PlayerCharacterBP") !=
                std::wstring::npos &&
            std::find(found.begin(), found.end(), owner) == found.end()) {
            found.push_back(owner);
        }
    }
    return found;
}

void ModModel::follow_control(std::uint64_t tick) {
    // The mod holds the player by a weak handle: it reads null for good once the player is gone (another
    // object at its address included), and for a while when the player is being collected.
    const ObjectItem* held = item_of(player_);
    if (held == nullptr) {
        player_ = {};
    }
    // The two cases differ: a stale handle has just been cleared for good, while an unreachable
    // object keeps its handle and can read as present again if the flag is lifted.
    const bool reads_null = held == nullptr || (held->flags & Layout::kUnreachableFlag) != 0;
    const bool evaluates = (!reads_null || player_unsure_) && tick % kViewPeriod == 0;
    if (!evaluates) {
        // Control is judged only on view ticks with a player held or in doubt, so a claim on
        // another tick is wrong whatever it says.
        if (claimed_control_lost_) {
            expect_line(false, true, "a change of the player's control", tick);
        }
    } else if (const std::optional<bool> on_player = player_unsure_ ? std::nullopt : camera_on_player();
               !on_player) {
        // Forgetting the state makes the next known answer a new baseline, which is stored without
        // expecting a line for it.
        suspended_.reset();
    } else {
        const bool lost = !*on_player;
        if (suspended_) {
            // If the stored state is false and the camera has now left, a loss line is due, and a
            // return line would not satisfy it. If nothing changed, a claim in either direction is
            // a failure.
            const bool changes = *suspended_ != lost;
            expect_line(changes, changes ? claimed_control_lost_ == lost : claimed_control_lost_.has_value(),
                        !changes ? "a change of control"
                        : lost   ? "a loss of control"
                                 : "a return of control",
                        tick);
        }
        suspended_ = lost;
    }
    // Later in the same tick, on a thirtieth one, the mod looks for a lost player while it does its
    // periodic work: the first character of the player's class that it meets. With several alive, which
    // one it holds cannot be told until one is left; with none, the handle it has is kept.
    if ((reads_null || player_unsure_) && tick % kPassPeriod == 0 &&
        (highlighting_on() || settings_.hold_mode)) {
        const std::vector<const UObject*> candidates = player_candidates();
        // Coming out of doubt, the one left may be the one the mod has held for long.
        const bool was_unsure = std::exchange(player_unsure_, candidates.size() > 1);
        if (candidates.size() == 1) {
            player_ = hold(candidates.front());
            // The tick is stored only when the find is certain to be new; after doubt it is left
            // empty.
            player_found_at_ = was_unsure ? std::nullopt : std::optional<std::uint64_t>(tick);
        } else if (player_unsure_) {
            player_found_at_.reset();
        }
    }
}

void ModModel::follow_ownership(std::uint64_t tick) {
    // The subsystem is looked for only on a pass tick, with the forbidden setting on and the old
    // handle no longer matching. A replacement therefore goes unnoticed while the earlier object
    // still holds its slot.
    if (tick % kPassPeriod != 0 || !settings_.forbidden || !(highlighting_on() || settings_.hold_mode) ||
        item_of(ownership_) != nullptr) {
        return;
    }
    if (const UObject* subsystem = game_.subsystem(Subsystem::Ownership);
        subsystem != nullptr && game_.world().is_alive(subsystem)) {
        ownership_ = hold(subsystem);
    }
}

// The order matters. Keys are polled under the old settings, so a press on a reload tick is judged
// before the new ones load, and its write-back can cancel that reload. Control and ownership then
// see the new settings, and the claims are cleared last, after every comparison has used them.
void ModModel::after_tick(std::uint64_t tick) {
    poll_keys(tick);
    if (tick % kPassPeriod == 0) {
        reload(tick);
    } else if (claimed_reload_) {
        expect_line(false, true, "a reload of the settings file", tick);
    }
    follow_control(tick);
    follow_ownership(tick);
    claimed_switch_.reset();
    claimed_reload_ = false;
    claimed_control_lost_.reset();
}

// The first 20 messages are kept and the next one adds a single closing note, so the list never
// grows beyond 21 entries. Later failures only raise dropped_.
void ModModel::fail(std::string message) {
    if (failures_.size() < kMaxFailures) {
        failures_.push_back(std::move(message));
    } else if (++dropped_ == 1) {
        failures_.push_back("... further mod state failures left out");
    }
}

} // namespace Lanternwick::Sim
