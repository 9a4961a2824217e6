// The player character and the camera's view target. Highlighting belongs to the player while the player
// controls the character: when the camera looks through anything else (dialogue, looting) every outline
// comes down until control returns.
#include "DynamicOutput/Output.hpp"
#include "Unreal/UObjectGlobals.hpp"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/names.h"
#include "game/symbols.h"
#include "game/timings.h"
#include "host/guard.h"
#include "player/player_tracker.h"

#include <cstddef>
#include <vector>

namespace Lanternwick {

using RC::Unreal::UClass;
using RC::Unreal::UFunction;
using RC::Unreal::UObject;

namespace {

// The object a getter returns, or null when the call faulted or gave nothing usable.
UObject* call_object_getter(UObject* self, TypedFunction<ObjectResultBlock> function) {
    // The call's outcome is tested first, so the result is looked at only after a call that came
    // through.
    ObjectResultBlock block{};
    if (!call_guarded(self, function, block) || !is_usable(block.result)) {
        return nullptr;
    }
    return block.result;
}

// The caller picks the text for a null class: the view-target line prints "(none)", the loss line
// "?".
std::wstring class_name_or(const UClass* cls, const wchar_t* fallback) {
    return cls != nullptr ? cls->GetName() : std::wstring(fallback);
}

} // namespace

// The first sensor that passes every test wins and the search stops there. Both tracker fields are
// set together from that one sensor, and a search without a match leaves the tracker as it was.
bool find_player(PlayerTracker& tracker) {
    std::vector<UObject*> sensors;
    RC::Unreal::UObjectGlobals::FindAllOf(GameNames::kInteractSensor, sensors);
    for (UObject* sensor : sensors) {
        if (!is_usable(sensor)) {
            continue;
        }
        UObject* owner = sensor->GetOuterPrivate();
        if (!is_usable(owner)) {
            continue;
        }
        const UClass* cls = owner->GetClassPrivate();
        // A substring match, so a longer name such as "PlayerCharacterBP_C" passes too.
        if (cls == nullptr || cls->GetName().find(GameNames::kPlayerCharacterClass) == std::wstring::npos) {
            continue;
        }
        tracker.player = owner;
        tracker.player_sensor = sensor;
        RC::Output::send(L"[LWK] Player found: {}\n", owner->GetName());
        return true;
    }
    return false;
}

UObject* query_view_target(const PlayerTracker& tracker, const Symbols& symbols, bool& is_player) {
    // Set before the first return, so each null exit below leaves it true; only the comparison at
    // the end can make it false.
    is_player = true;
    UObject* character = tracker.player.Get();
    if (!is_usable(character) || symbols.get(GameFunctions::kGetController).missing() ||
        symbols.get(GameFunctions::kGetViewTarget).missing()) {
        return nullptr;
    }
    UObject* controller = call_object_getter(character, symbols.get(GameFunctions::kGetController));
    if (controller == nullptr) {
        return nullptr;
    }
    UObject* view_target = call_object_getter(controller, symbols.get(GameFunctions::kGetViewTarget));
    if (view_target == nullptr) {
        return nullptr;
    }
    // Compares the objects themselves, not their classes: another character of the same class
    // would not count as the player.
    is_player = view_target == character;
    return view_target;
}

ViewTargetCheck update_player_state(PlayerTracker& tracker, const Symbols& symbols, std::uint32_t tick) {
    // With a period of 3, ticks 0, 3 and 6 are checked while 4 and 5 report no change. A skipped
    // check leaves suspended as it stands.
    if (tick % kViewTargetPeriod != 0 || tracker.player.Get() == nullptr) {
        return {};
    }
    bool is_player = true;
    const UObject* view_target = query_view_target(tracker, symbols, is_player);
    const UClass* view_class = view_target != nullptr ? view_target->GetClassPrivate() : nullptr;

    // The flag is needed for the first check: last_view_class starts out null, so a null class
    // would otherwise look unchanged and go unlogged.
    if (!tracker.view_target_logged || view_class != tracker.last_view_class) {
        tracker.view_target_logged = true;
        tracker.last_view_class = view_class;
        RC::Output::send(L"[LWK] view target -> {} (isPlayer={})\n", class_name_or(view_class, L"(none)"),
                         is_player);
    }
    // A view target that cannot be told counts as the player, so it also ends a suspension, and
    // view_class is then null.
    if (is_player && tracker.suspended) {
        tracker.suspended = false;
        RC::Output::send(L"[LWK] player regained control — resuming.\n");
        return {ControlChange::Regained, view_class};
    }
    // The suspended flag makes each change come out once: the first check away from the character
    // returns Lost, later ones None, and the first one back Regained. Nothing is logged here,
    // because the caller takes the outlines down first.
    if (!is_player && !tracker.suspended) {
        tracker.suspended = true;
        return {ControlChange::Lost, view_class};
    }
    return {};
}

void log_control_lost(const UClass* view_class) {
    RC::Output::send(L"[LWK] player lost control (dialogue/loot?) — suspending. viewTarget={}\n",
                     class_name_or(view_class, L"?"));
}

} // namespace Lanternwick
