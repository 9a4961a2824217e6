// The pass also leaves the side sets the sensor hook reads until the next pass, and serves the re-add
// requests the hook left for it. Its steps: find the objects around the player and decide each, the same
// for the characters, change the side sets over, then send the calls owed; each step stops where the tick's
// share of work is spent and the next tick goes on from there.
#include "highlight/highlight_pass.h"

#include "classify/contents.h"
#include "classify/object_kind.h"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/offset_checks.h"
#include "highlight/actor_queries.h"
#include "highlight/outline_calls.h"
#include "host/guard.h"
#include "host/object_list.h"
#include "host/object_memory.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Lanternwick {

using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

// The first actor to claim a target decides its stencil.
void claim(PassOutcome& outcome, const HeldObject& target, std::uint8_t stencil) {
    outcome.outlined.try_emplace(address_of(target.seen), OutlineRecord{target.handle, stencil});
}

// With filter_empty_loot on, whether an object's contents take its outline away. Each kind's rule, and why:
// - an ore vein is shown only when it is known to hold ore: the game keeps exhausted veins standing, and a
//   vein whose contents cannot be read has nothing the player could mine (it is counted afresh each pass,
//   so it shows as soon as it holds something);
// - a loot body, a container and a character are hidden only when known to be empty: contents that
//   cannot be read may still be loot, and an outline too many costs less than a missed chest;
// - a character not asked this pass (the query budget spent, no earlier answer) is hidden until a later
//   pass asks: outlining it now could show an empty corpse for one pass.
bool filtered_out(LootCount loot, bool is_ore_vein) {
    switch (loot.contents) {
    case Contents::Loot:
        return false;
    case Contents::Empty:
    case Contents::NotAsked:
        return true;
    case Contents::Unknown:
        return is_ore_vein;
    }
    return false;
}

// Ore veins are shown or hidden by the mod alone (the sensor hook reads the side sets), never coloured
// forbidden.
void decide_ore_vein(const PassFrame& frame, const HeldObject& actor, const HeldObject& target,
                     PassOutcome& outcome) {
    if (!frame.settings.get<SettingId::HighlightOreVeins>()) {
        outcome.sides.ore_hidden.insert(target);
        return;
    }
    const LootCount loot = count_container_items(frame.classify, actor, false);
    if (frame.settings.get<SettingId::FilterEmptyLoot>() && filtered_out(loot, true)) {
        outcome.sides.ore_hidden.insert(target);
        return;
    }
    outcome.sides.ore_shown.insert(target);
    claim(outcome, target, kStencilDefault);
}

// A container without a container module is furniture: the pass never outlines it, and the sensor hook
// strips the game's own outline unless the user wants it or the object is forbidden.
bool container_allows_outline(const PassFrame& frame, const HeldObject& actor, const HeldObject& target,
                              PassOutcome& outcome) {
    const LootCount loot = count_container_items(frame.classify, actor, true);
    if (!frame.settings.get<SettingId::HighlightContainers>()) {
        return false;
    }
    if (loot.contents == Contents::Unknown) {
        if (!frame.settings.get<SettingId::HighlightFurniture>() &&
            !query_ownership_cached(frame.classify, actor, false)) {
            outcome.sides.furniture_hidden.insert(target);
        }
        return false;
    }
    return !(frame.settings.get<SettingId::FilterEmptyLoot>() && filtered_out(loot, false));
}

// Whether the kind's switch and the object's contents let it be outlined. Loot bodies and containers are
// counted before their switch is tested, so that the count cache (and the report that reads it) knows them
// while the switch is off; the other kinds ask the game nothing while switched off. Ore veins are settled
// here.
bool kind_allows_outline(const PassFrame& frame, ObjectKind kind, const HeldObject& actor,
                         const HeldObject& target, PassOutcome& outcome) {
    const Settings& settings = frame.settings;
    switch (kind) {
    case ObjectKind::Itai:
        return false;
    case ObjectKind::OreVein:
        decide_ore_vein(frame, actor, target, outcome);
        return false;
    case ObjectKind::LootBody: {
        const LootCount loot = count_container_items(frame.classify, actor, true);
        return settings.get<SettingId::HighlightCorpses>() &&
               !(settings.get<SettingId::FilterEmptyLoot>() && filtered_out(loot, false));
    }
    case ObjectKind::Pouch:
        return settings.get<SettingId::HighlightPouches>();
    case ObjectKind::Item:
        return settings.get<SettingId::HighlightItems>();
    case ObjectKind::Container:
        return container_allows_outline(frame, actor, target, outcome);
    }
    return false;
}

// One object a search found, known to be usable.
void decide_object(const PassFrame& frame, const OutlineState& outlines, const HeldObject& actor,
                   PassOutcome& outcome) {
    const Symbols& symbols = frame.classify.symbols;
    outcome.sides.gathered.insert(actor);
    const bool was_gathered = outlines.sides.gathered.contains(actor);
    if (!actor.object()->IsA(symbols.interactive_class)) {
        return;
    }
    const HeldObject target = hold_if_usable(read_pointer(actor.seen, kInteractiveTargetOffset));
    if (target.seen == nullptr) {
        return;
    }
    UClass* cls = actor.object()->GetClassPrivate();
    if (cls == nullptr ||
        !offset_holds(frame.classify.caches.target_offsets, cls, kInteractiveTargetOffset, target.object(),
                      symbols.outline_target_class, L"the outline target")) {
        return;
    }
    const ObjectKind kind = classify_actor(class_traits(symbols, frame.classify.caches, cls));
    if (!kind_allows_outline(frame, kind, actor, target, outcome)) {
        return;
    }

    const bool is_pouch = kind == ObjectKind::Pouch;
    // With ownership colouring on, an object is outlined only once a second search has returned it, so
    // that the ownership answer has settled. Pouches always get the forbidden stencil.
    if (frame.settings.get<SettingId::HighlightForbidden>() && !is_pouch && !was_gathered) {
        return;
    }
    std::uint8_t stencil = kStencilDefault;
    if (frame.settings.get<SettingId::HighlightForbidden>() &&
        (is_pouch || query_ownership_cached(frame.classify, actor, asked_as_item(kind)))) {
        stencil = kStencilForbidden;
    }
    claim(outcome, target, stencil);
}

// Dead or defeated: from a fresh cache entry, else from the game while the budget lasts, else from an
// entry of any age. Nothing when there is no answer at all.
std::optional<bool> dead_or_defeated(const PassFrame& frame, std::int32_t& queries_spent,
                                     const HeldObject& character) {
    AnswerCaches& caches = frame.classify.caches;
    const Symbols& symbols = frame.classify.symbols;
    return caches.dead_cache.answer_within_budget(
        address_of(character.seen), character, frame.classify.tick, queries_spent, [&] {
            const bool dead = ask_actor_flag(character.object(), symbols.get(GameFunctions::kIsDead));
            const bool defeated = !symbols.get(GameFunctions::kIsDefeated).missing() &&
                                  ask_actor_flag(character.object(), symbols.get(GameFunctions::kIsDefeated));
            const bool answer = dead || (defeated && frame.settings.get<SettingId::HighlightDefeated>());
            caches.dead_cache.store(address_of(character.seen), character, frame.classify.tick, answer);
            return answer;
        });
}

// One character a search found, known to be usable.
void decide_character(const PassFrame& frame, PassWork& work, const HeldObject& character) {
    const Symbols& symbols = frame.classify.symbols;
    if (!character.object()->IsA(symbols.character_class) || character.seen == frame.player) {
        return;
    }
    if (!dead_or_defeated(frame, work.queries_spent, character).value_or(false)) {
        return;
    }
    const HeldObject target = hold_if_usable(read_pointer(character.seen, kCharacterTargetOffset));
    if (target.seen == nullptr) {
        // A dead character always has a body to outline: none at all is worth a line.
        note_empty_place(frame.classify.caches.target_offsets, character.object()->GetClassPrivate(),
                         kCharacterTargetOffset, symbols.outline_target_class, L"the outline target");
        return;
    }
    if (!offset_holds(frame.classify.caches.target_offsets, character.object()->GetClassPrivate(),
                      kCharacterTargetOffset, target.object(), symbols.outline_target_class,
                      L"the outline target")) {
        return;
    }
    if (frame.settings.get<SettingId::FilterEmptyLoot>() &&
        filtered_out(count_character_loot(frame.classify, character.object(), work.queries_spent), false)) {
        return;
    }
    work.outcome.sides.corpses_shown.insert(target);
    claim(work.outcome, target, kStencilDefault);
}

// The ticks of a pass period that the decisions of a large crowd are spread over: the last two are left to
// the change-over, two scans of the record that each cost about as much as a tick's share of decisions, and
// to the calls.
inline constexpr std::uint32_t kDecisionTicks = kPassPeriod - 2;

// The share of work this tick may do on the pass: kSliceWork, widened when the items a step has left would
// not otherwise be done within the first `within` ticks of the period.
struct Slice {
    bool spent() const { return used >= allowed; }
    // Whether this tick has done work on the pass: decided, sent or scanned.
    bool busy() const { return used > 0 || scanned; }
    void spend_rest() { used = std::max(used, allowed); }
    void widen_for(const PassWork& work, TickStamp now, std::size_t left, std::uint32_t within) {
        const std::uint32_t elapsed = now - work.started;
        const std::uint32_t ticks_left = elapsed < within ? within - elapsed : 1;
        allowed = std::max(allowed, used + (left + ticks_left - 1) / ticks_left);
    }

    std::size_t used = 0;
    std::size_t allowed = kSliceWork;
    bool scanned = false;
};

// Keeps what the search found by handle, for the ticks that follow; objects no longer usable are left out.
void keep_found(const ObjectList& found, PassWork& work) {
    work.next = 0;
    // Resized rather than emptied and refilled: an entry made afresh costs a call into the host.
    work.pending.resize(static_cast<std::size_t>(found.size()));
    for (std::int32_t i = 0; i < found.size(); ++i) {
        work.pending[static_cast<std::size_t>(i)].seen = found[i];
    }
    take_live_handles(work.pending);
    std::erase_if(work.pending, [](const HeldObject& held) { return held.seen == nullptr; });
}

// Decides what the search found when the slice has room for all of it; else keeps it all for the next
// ticks, which leaves this one the search and the handles alone.
template <typename Decide>
void decide_found(const PassFrame& frame, PassWork& work, const ObjectList& found, Slice& slice,
                  Decide&& decide) {
    slice.widen_for(work, frame.classify.tick, static_cast<std::size_t>(found.size()), kDecisionTicks);
    if (slice.used + static_cast<std::size_t>(found.size()) > slice.allowed) {
        keep_found(found, work);
        slice.spend_rest();
        return;
    }
    for (std::int32_t i = 0; i < found.size(); ++i, ++slice.used) {
        decide(found[i]);
    }
    work.pending.clear();
    work.next = 0;
}

// Decides the objects kept from an earlier tick while the slice lasts; those gone since are passed over, and
// a handle that still resolves names a usable object.
// `target_offset` is where the object's kind keeps its outline target, read by every visit; `to_come` the
// decisions expected after these, which the share leaves room for. Whether every one is decided.
template <typename Decide>
bool decide_pending(const PassFrame& frame, PassWork& work, Slice& slice, std::size_t target_offset,
                    std::size_t to_come, Decide&& decide) {
    slice.widen_for(work, frame.classify.tick, work.pending.size() - work.next + to_come, kDecisionTicks);
    for (; work.next < work.pending.size() && !slice.spent(); ++work.next, ++slice.used) {
        if (work.next + kFetchAhead < work.pending.size()) {
            prefetch_memory(work.pending[work.next + kFetchAhead].seen, 0);
            prefetch_memory(work.pending[work.next + kFetchAhead].seen, target_offset);
        }
        // Halfway there, the object's memory has arrived: its target's header is fetched in turn, once the
        // handle shows the object is still there to read.
        if (work.next + kFetchAhead / 2 < work.pending.size()) {
            const HeldObject& soon = work.pending[work.next + kFetchAhead / 2];
            if (soon.handle.Get() != nullptr) {
                prefetch_memory(read_pointer(soon.seen, target_offset), 0);
            }
        }
        const HeldObject& held = work.pending[work.next];
        if (held.handle.Get() != nullptr) {
            decide(held);
        }
    }
    return work.next == work.pending.size();
}

void find_objects(const PassFrame& frame, OutlineState& outlines, Slice& slice) {
    PassWork& work = outlines.work;
    const EngineArray<UObject*> found =
        find_nearby(frame.game, work.location, frame.classify.symbols.interactive_class,
                    frame.settings.get<SettingId::Range>());
    decide_found(frame, work, ObjectList(found), slice, [&](UObject* actor) {
        if (const HeldObject held = hold_if_usable(actor); held.seen != nullptr) {
            decide_object(frame, outlines, held, work.outcome);
        }
    });
}

void find_characters(const PassFrame& frame, PassWork& work, Slice& slice) {
    work.stage = PassStage::Characters;
    work.pending.clear();
    work.next = 0;
    work.characters_found = 0;
    const Symbols& symbols = frame.classify.symbols;
    if (!frame.settings.get<SettingId::HighlightCorpses>() || symbols.character_class == nullptr ||
        symbols.get(GameFunctions::kIsDead).missing()) {
        return;
    }
    const EngineArray<UObject*> found = find_nearby(frame.game, work.location, symbols.character_class,
                                                    frame.settings.get<SettingId::Range>());
    const ObjectList characters(found);
    work.characters_found = static_cast<std::size_t>(characters.size());
    decide_found(frame, work, characters, slice, [&](UObject* character) {
        if (const HeldObject held = hold_if_usable(character); held.seen != nullptr) {
            decide_character(frame, work, held);
        }
    });
}

// A visitor that owes the game a call, a removal or an addition, for each record entry it is handed.
auto owe(std::vector<OwedCall>& calls, bool removal) {
    return [&calls, removal](ObjectAddress key, const OutlineRecord&) { calls.push_back({key, removal}); };
}

// The calls that turn the record into what the pass decided, in send order: first the removals of records no
// longer wanted, then the additions of outlines not in place as decided. A record whose handle names another
// object belonged to one that is gone; the new object at its address has no outline yet.
void list_removals(const OutlineRecords& records, const OutlineRecords& decided,
                   std::vector<OwedCall>& calls) {
    calls.clear();
    in_send_order(
        records,
        [&](ObjectAddress key, const OutlineRecord& placed) {
            if (decided.contains(key)) {
                return SendOrder::Skip;
            }
            return placed.confirmed ? SendOrder::First : SendOrder::Last;
        },
        owe(calls, true));
}

void list_additions(const OutlineRecords& records, const OutlineRecords& decided,
                    std::vector<OwedCall>& calls) {
    in_send_order(
        decided,
        [&](ObjectAddress key, const OutlineRecord& wanted) {
            const OutlineRecord* placed = records.find(key);
            if (placed == nullptr) {
                return SendOrder::First;
            }
            if (!placed->confirmed) {
                return SendOrder::Last;
            }
            const bool in_place =
                same_handle(placed->target, wanted.target) && placed->stencil == wanted.stencil;
            return in_place ? SendOrder::Skip : SendOrder::First;
        },
        owe(calls, false));
}

// In a pass spread over ticks, each scan of the record at the change-over takes a tick of its own, unless
// the period ends with this one. Meanwhile the record changes only by the pass's own calls: whatever else
// changes it gives the pass up.
bool scan_fits(const PassFrame& frame, const PassWork& work, const Slice& slice) {
    return !slice.busy() || work.started == frame.classify.tick ||
           frame.classify.tick - work.started + 1 >= kPassPeriod;
}

// Every object decided: the side sets the sensor hook reads change over, and the records no longer wanted
// become the first calls owed. The sets left in the outcome are emptied when the next pass starts.
void publish_decisions(OutlineState& outlines, Slice& slice) {
    PassWork& work = outlines.work;
    PassOutcome& outcome = work.outcome;
    std::swap(outlines.sides, outcome.sides);
    list_removals(outlines.outlined_actors, outcome.outlined, work.calls);
    slice.scanned = true;
    work.stage = PassStage::Additions;
}

// The outlines not in place as decided follow the removals in the calls owed.
void list_owed_additions(OutlineState& outlines, Slice& slice) {
    PassWork& work = outlines.work;
    list_additions(outlines.outlined_actors, work.outcome.outlined, work.calls);
    slice.scanned = true;
    work.next = 0;
    work.stage = PassStage::Calls;
}

// The record keeps what the game accepted. A call that faulted may or may not have done its work: its
// record stays unconfirmed, so that the next pass sends the addition or the removal again rather than trust
// it, and an outline is neither stranded nor lost. A call not made (refused by the guard, or held back
// because its function kept faulting in this pass) leaves the record as it was, and the next pass makes it.
void send_addition(const OutlineSystem& game, OutlineRecords& records, const OutlineRecord& wanted,
                   ObjectAddress key, OutlineFaultBudget& additions) {
    const OutlineRecord* placed = records.find(key);
    const bool same_object = placed != nullptr && same_handle(placed->target, wanted.target);
    switch (additions.spent() ? OutlineCallResult::Refused
                              : additions.counted(add_outline(game, wanted.target.Get(), wanted.stencil))) {
    case OutlineCallResult::Accepted:
        records.insert_or_assign(key, wanted);
        break;
    case OutlineCallResult::Faulted:
        records.insert_or_assign(key, unconfirmed(wanted));
        break;
    case OutlineCallResult::Refused:
        if (!same_object) {
            records.erase(key);
        }
        break;
    case OutlineCallResult::Skipped:
        records.erase(key);
        break;
    }
}

// Sends the calls owed while the slice lasts; whether every one is sent.
bool send_owed_calls(const PassFrame& frame, OutlineState& outlines, Slice& slice) {
    PassWork& work = outlines.work;
    slice.widen_for(work, frame.classify.tick, work.calls.size() - work.next, kPassPeriod);
    for (; work.next < work.calls.size() && !slice.spent(); ++work.next, ++slice.used) {
        const OwedCall call = work.calls[work.next];
        if (call.removal) {
            send_removal(frame.game, outlines.outlined_actors, call.key, work.removals,
                         RemovalTries::WithinFaultBudget);
        } else if (const OutlineRecord* wanted = work.outcome.outlined.find(call.key)) {
            send_addition(frame.game, outlines.outlined_actors, *wanted, call.key, work.additions);
        }
    }
    return work.next == work.calls.size();
}

// The re-adds the sensor hook asked for, for records that still name the same object, while the pass's
// budget of faulting additions lasts.
void serve_readd_requests(const OutlineSystem& game, OutlineState& outlines, OutlineFaultBudget& additions) {
    for (const auto& [key, requested] : outlines.readd_requests) {
        const OutlineRecord* record = outlines.outlined_actors.find(key);
        if (!additions.spent() && record != nullptr && same_handle(record->target, requested)) {
            additions.counted(add_outline(game, record->target.Get(), record->stencil));
        }
    }
    outlines.readd_requests.clear();
}

// Takes the pass on from where it stands until the slice is spent or the pass is done.
void advance(const PassFrame& frame, OutlineState& outlines, Slice& slice) {
    PassWork& work = outlines.work;
    if (work.stage == PassStage::Objects) {
        // The characters are searched for once the objects are done: as many as the last search found are
        // expected, so that the last tick of decisions does not take them all on top of its share.
        if (!decide_pending(
                frame, work, slice, kInteractiveTargetOffset, work.characters_found,
                [&](const HeldObject& actor) { decide_object(frame, outlines, actor, work.outcome); })) {
            return;
        }
        find_characters(frame, work, slice);
    }
    if (work.stage == PassStage::Characters) {
        if (!decide_pending(frame, work, slice, kCharacterTargetOffset, 0,
                            [&](const HeldObject& character) { decide_character(frame, work, character); })) {
            return;
        }
        if (!scan_fits(frame, work, slice)) {
            return;
        }
        publish_decisions(outlines, slice);
    }
    if (work.stage == PassStage::Additions) {
        if (!scan_fits(frame, work, slice)) {
            return;
        }
        list_owed_additions(outlines, slice);
    }
    if (work.stage == PassStage::Calls) {
        if (!send_owed_calls(frame, outlines, slice)) {
            return;
        }
        serve_readd_requests(frame.game, outlines, work.additions);
        work.stage = PassStage::Idle;
    }
}

} // namespace

void run_highlight_pass(PassFrame& frame, OutlineState& outlines) {
    PassWork& work = outlines.work;
    work.abandon();
    const Symbols& symbols = frame.classify.symbols;
    if (!is_usable(frame.player) || symbols.get(GameFunctions::kGetLocation).missing() ||
        !read_actor_location(frame.player, symbols.get(GameFunctions::kGetLocation), work.location)) {
        return;
    }
    work.stage = PassStage::Objects;
    work.started = frame.classify.tick;
    work.queries_spent = 0;
    work.additions = {};
    work.removals = {};
    work.outcome.clear();
    Slice slice;
    find_objects(frame, outlines, slice);
    advance(frame, outlines, slice);
}

void continue_highlight_pass(PassFrame& frame, OutlineState& outlines) {
    if (!outlines.work.under_way()) {
        return;
    }
    Slice slice;
    advance(frame, outlines, slice);
}

} // namespace Lanternwick
