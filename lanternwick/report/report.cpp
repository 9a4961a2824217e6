/*
 * Writes a one-time dump to the log: a header with the mod's state, then a line for each nearby
 * interactive object and character that passes the checks, with item lines below where there are
 * items to list. The player's location has to be read first, because it is the centre of both
 * searches; without it the report ends after the state line. Both walks check an object's class
 * and its outline target offset before they ask anything further about it. Caches, symbols and
 * outline records all arrive through the ReportFrame, so nothing is kept here between two reports.
 */
#include "report/report.h"
#include "game/functions.h"
#include "game/offset_checks.h"

#include "DynamicOutput/Output.hpp"
#include "classify/container_walk.h"
#include "classify/contents.h"
#include "classify/object_kind.h"
#include "game/layouts.h"
#include "highlight/actor_queries.h"
#include "host/guard.h"
#include "host/object_list.h"
#include "host/object_memory.h"
#include "report/class_name.h"
#include "report/item_listings.h"
#include "report/report_state.h"

#include <cstddef>

namespace Lanternwick {

using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

// The header text in write_report and the DumpKey details in the settings file spell this number
// out, so a change here has to be made there too.
constexpr float kReportRange = 500.0f;

// Whether the object's class keeps at its outline target offset what the game outlines; when it does not,
// the report says what it found there instead of asking the game about the object.
bool target_offset_holds(const ReportFrame& frame, UObject* object, std::size_t target_offset,
                         const wchar_t* tag) {
    UObject* target = read_pointer<UObject>(object, target_offset);
    // An unusable target counts as holding, because there is no object whose class could
    // contradict the offset. The caller then goes on, and shown_stencil prints -1 for it.
    if (!is_usable(target) ||
        offset_holds(frame.classify.caches.target_offsets, object->GetClassPrivate(), target_offset, target,
                     frame.classify.symbols.outline_target_class, L"the outline target")) {
        return true;
    }
    // The tag is the same INT or CHR that begins the full lines, so a skipped object can still be
    // found among its own kind.
    RC::Output::send(L"[LWK][DIAG] {} {} | {} | skipped: offset {} holds {} ({})\n", tag, object->GetName(),
                     class_name_or_unknown(object), target_offset, target->GetName(),
                     class_name_or_unknown(target));
    return false;
}

// The outline stencil the mod has placed on the object's target, or -1.
std::int32_t shown_stencil(const OutlineState& outlines, const UObject* object, std::size_t target_offset) {
    const UObject* target = read_pointer<UObject>(object, target_offset);
    // The -1 covers two cases: no usable target at the offset, and a target for which the mod
    // keeps no record.
    if (!is_usable(target)) {
        return -1;
    }
    const OutlineRecord* record = outlines.record(target);
    return record == nullptr ? -1 : record->stencil;
}

void report_interactive(const ReportFrame& frame, const Location& location) {
    const Symbols& symbols = frame.classify.symbols;
    const EngineArray<UObject*> found =
        find_nearby(frame.game, location, symbols.interactive_class, kReportRange);
    // This is the size of the raw search result, taken before the filters below, so fewer INT
    // lines than this number may follow.
    RC::Output::send(L"[LWK][DIAG] interactive: {}\n", found.count());
    const ObjectList objects(found);
    for (std::int32_t i = 0; i < objects.size(); ++i) {
        UObject* object = objects[i];
        // The class test is left out when the class symbol is null; every usable object then goes
        // on to the offset check.
        if (!is_usable(object) ||
            (symbols.interactive_class != nullptr && !object->IsA(symbols.interactive_class))) {
            continue;
        }
        UClass* cls = object->GetClassPrivate();
        // The null test has to come first: the offset check is handed the object's class, and the
        // report line prints the class name.
        if (cls == nullptr || !target_offset_holds(frame, object, kInteractiveTargetOffset, L"INT")) {
            continue;
        }
        // Kind and ownership relation as the pass decides them; the ownership answer is asked afresh.
        const ObjectKind kind = classify_actor(class_traits(symbols, frame.classify.caches, cls));
        // Only kinds that can hold something are counted. The others carry kUnknownContents, which
        // also keeps them out of the item listing below.
        const LootCount items =
            holds_contents(kind) ? count_container_items(frame.classify, object, true) : kUnknownContents;
        const bool forbidden = query_ownership(frame.classify, object, asked_as_item(kind));
        RC::Output::send(L"[LWK][DIAG] INT {} | {} | kind={} count={} forbidden={} stencil={}\n",
                         object->GetName(), cls->GetName(), kind_label(kind), printed_count(items),
                         static_cast<int>(forbidden),
                         shown_stencil(frame.outlines, object, kInteractiveTargetOffset));
        // Only a definite Loot answer leads to a listing; an empty or unknown container gets its
        // INT line and nothing more. Liveness is asked here because the count and the ownership
        // query have run since the usable test at the top of the loop.
        if (items.contents == Contents::Loot && is_live(object) &&
            symbols.container_module_class != nullptr) {
            UObject* module = find_container_module(object, symbols.container_module_class);
            if (module != nullptr) {
                report_container_items(module);
            }
        }
    }
}

// The report has its own query budget: the pass's stays as the pass left it.
void report_characters(const ReportFrame& frame, const Location& location, const UObject* player) {
    const Symbols& symbols = frame.classify.symbols;
    // One counter serves the whole walk: it is handed to the loot count of each character and is
    // not set back between them.
    std::int32_t queries_spent = 0;
    const EngineArray<UObject*> found =
        find_nearby(frame.game, location, symbols.character_class, kReportRange);
    RC::Output::send(L"[LWK][DIAG] characters: {}\n", found.count());
    const ObjectList characters(found);
    for (std::int32_t i = 0; i < characters.size(); ++i) {
        UObject* character = characters[i];
        // The order matters: usability comes before IsA, and the offset check comes last because
        // it can write a skip line, which the player or an object of another class must not get.
        if (!is_usable(character) || character == player ||
            (symbols.character_class != nullptr && !character->IsA(symbols.character_class)) ||
            !target_offset_holds(frame, character, kCharacterTargetOffset, L"CHR")) {
            continue;
        }
        const bool dead = ask_actor_flag(character, symbols.get(GameFunctions::kIsDead));
        const bool defeated = ask_actor_flag(character, symbols.get(GameFunctions::kIsDefeated));
        const LootCount items = count_character_loot(frame.classify, character, queries_spent);
        RC::Output::send(L"[LWK][DIAG] CHR {} | {} | dead={} defeated={} count={} stencil={}\n",
                         character->GetName(), class_name_or_unknown(character), static_cast<int>(dead),
                         static_cast<int>(defeated), printed_count(items),
                         shown_stencil(frame.outlines, character, kCharacterTargetOffset));
        // A character that is neither dead nor defeated gets its CHR line but no listing of what
        // it carries.
        if (!dead && !defeated) {
            continue;
        }
        report_character_items(symbols, frame.classify.caches, character);
        // A body can also have a container module, listed after its own items. Listing those items
        // may take a while in game terms, so the character is checked for liveness again before it
        // is passed to a game function.
        if (is_live(character) && is_usable(symbols.data_module_library_cdo) &&
            !symbols.get(GameFunctions::kGetContainerModule).missing()) {
            // The block is both input and output of the call: the character goes in and the module
            // is read back, but only after call_guarded has reported success.
            ContainerModuleBlock block{};
            block.character = character;
            if (call_guarded(symbols.data_module_library_cdo, symbols.get(GameFunctions::kGetContainerModule),
                             block) &&
                is_usable(block.module)) {
                report_container_items(block.module);
            }
        }
    }
}

} // namespace

void write_report(const ReportFrame& frame) {
    const Symbols& symbols = frame.classify.symbols;
    const PlayerTracker& tracker = frame.tracker;
    UObject* player_object = tracker.player.Get();
    if (!is_usable(player_object) || symbols.get(GameFunctions::kGetLocation).missing()) {
        RC::Output::send(L"[LWK][DIAG] no player / location fn\n");
        // The state line goes out on each path, so even a report that can list nothing tells how
        // the mod stands. It is passed as an argument and not as the format, so braces in it are
        // printed as they are.
        RC::Output::send(L"{}", frame.state_line);
        return;
    }
    Location location;
    if (!read_actor_location(player_object, symbols.get(GameFunctions::kGetLocation), location)) {
        RC::Output::send(L"[LWK][DIAG] location read failed\n");
        RC::Output::send(L"{}", frame.state_line);
        return;
    }
    // The header prints this flag after query_view_target has been given it; it stays true if that
    // call leaves it alone.
    bool view_is_player = true;
    UObject* view_target = query_view_target(tracker, symbols, view_is_player);
    RC::Output::send(
        L"[LWK][DIAG] ===== dump @500u (suspended={} playerValid={} viewIsPlayer={} viewTarget={} "
        L"swallows={}) =====\n",
        static_cast<int>(tracker.suspended), static_cast<int>(is_live(player_object)),
        static_cast<int>(view_is_player),
        is_usable(view_target) ? class_name_or_unknown(view_target) : std::wstring(L"?"),
        frame.faults.count());
    RC::Output::send(L"{}", frame.state_line);

    report_interactive(frame, location);
    // The player is passed along so that the walk can leave him out; standing at the centre of the
    // search, he would otherwise be a likely result himself.
    report_characters(frame, location, player_object);

    RC::Output::send(L"[LWK][DIAG] ===== end =====\n");
}

} // namespace Lanternwick
