// The pass also leaves the side sets the sensor hook reads until the next pass, and serves the re-add
// requests the hook left for it.
#include "highlight/highlight_pass.h"

#include "classify/contents.h"
#include "classify/object_kind.h"
#include "game/layouts.h"
#include "highlight/actor_queries.h"
#include "highlight/outline_calls.h"
#include "host/guard.h"
#include "host/object_list.h"
#include "host/object_memory.h"

#include <optional>

namespace Lanternwick {

using RC::Unreal::FWeakObjectPtr;
using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

// What one pass decides; it replaces the mod's record and side sets at the end of the pass.
struct PassOutcome {
    OutlineRecords outlined;
    ObjectSet ore_shown;
    ObjectSet ore_hidden;
    ObjectSet corpses_shown;
    ObjectSet furniture_hidden;
    ObjectSet gathered;
};

// The first actor to claim a target decides its stencil.
void claim(PassOutcome& outcome, UObject* target, std::uint8_t stencil) {
    outcome.outlined.try_emplace(address_of(target), OutlineRecord{FWeakObjectPtr(target), stencil});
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
void decide_ore_vein(const PassFrame& frame, UObject* actor, UObject* target, PassOutcome& outcome) {
    if (!frame.settings.get<SettingId::HighlightOreVeins>()) {
        outcome.ore_hidden.insert(target);
        return;
    }
    const LootCount loot = count_container_items(frame.classify, actor, false);
    if (frame.settings.get<SettingId::FilterEmptyLoot>() && filtered_out(loot, true)) {
        outcome.ore_hidden.insert(target);
        return;
    }
    outcome.ore_shown.insert(target);
    claim(outcome, target, kStencilDefault);
}

// A container without a container module is furniture: the pass never outlines it, and the sensor hook
// strips the game's own outline unless the user wants it or the object is forbidden.
bool container_allows_outline(const PassFrame& frame, UObject* actor, UObject* target, PassOutcome& outcome) {
    const LootCount loot = count_container_items(frame.classify, actor, true);
    if (!frame.settings.get<SettingId::HighlightContainers>()) {
        return false;
    }
    if (loot.contents == Contents::Unknown) {
        if (!frame.settings.get<SettingId::HighlightFurniture>() &&
            !query_ownership_cached(frame.classify, actor, false)) {
            outcome.furniture_hidden.insert(target);
        }
        return false;
    }
    return !(frame.settings.get<SettingId::FilterEmptyLoot>() && filtered_out(loot, false));
}

// Whether the kind's switch and the object's contents let it be outlined. Loot bodies and containers are
// counted before their switch is tested, so that the count cache (and the report that reads it) knows them
// while the switch is off; the other kinds ask the game nothing while switched off. Ore veins are settled
// here.
bool kind_allows_outline(const PassFrame& frame, ObjectKind kind, UObject* actor, UObject* target,
                         PassOutcome& outcome) {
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

void decide_object(const PassFrame& frame, const OutlineState& outlines, UObject* actor,
                   PassOutcome& outcome) {
    const Symbols& symbols = frame.classify.symbols;
    if (!is_usable(actor)) {
        return;
    }
    outcome.gathered.insert(actor);
    const bool was_gathered = outlines.gathered_last_pass.contains(actor);
    if (!actor->IsA(symbols.interactive_class)) {
        return;
    }
    UObject* target = read_pointer<UObject>(actor, kInteractiveTargetOffset);
    if (!is_usable(target)) {
        return;
    }
    UClass* cls = actor->GetClassPrivate();
    if (cls == nullptr) {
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
        (is_pouch || query_ownership_cached(frame.classify, actor, kind == ObjectKind::Item))) {
        stencil = kStencilForbidden;
    }
    claim(outcome, target, stencil);
}

// Dead or defeated: from a fresh cache entry, else from the game while the budget lasts, else from an
// entry of any age. Nothing when there is no answer at all.
std::optional<bool> dead_or_defeated(PassFrame& frame, UObject* character) {
    AnswerCaches& caches = frame.classify.caches;
    const Symbols& symbols = frame.classify.symbols;
    return caches.dead_cache.answer_within_budget(
        address_of(character), character, frame.classify.tick, frame.queries_spent, [&] {
            const bool dead = ask_actor_flag(character, symbols.is_dead_fn);
            const bool defeated =
                symbols.is_defeated_fn != nullptr && ask_actor_flag(character, symbols.is_defeated_fn);
            const bool answer = dead || (defeated && frame.settings.get<SettingId::HighlightDefeated>());
            caches.dead_cache.store(address_of(character), character, frame.classify.tick, answer);
            return answer;
        });
}

void decide_characters(PassFrame& frame, const Location& location, PassOutcome& outcome) {
    const Symbols& symbols = frame.classify.symbols;
    if (symbols.character_class == nullptr || symbols.is_dead_fn == nullptr) {
        return;
    }
    const EngineArray<UObject*> found =
        find_nearby(frame.game, location, symbols.character_class, frame.settings.get<SettingId::Range>());
    const ObjectList characters(found);
    if (characters.size() == 0) {
        return;
    }
    for (std::int32_t i = 0; i < characters.size(); ++i) {
        UObject* character = characters[i];
        if (!is_usable(character) || !character->IsA(symbols.character_class) || character == frame.player) {
            continue;
        }
        if (!dead_or_defeated(frame, character).value_or(false)) {
            continue;
        }
        UObject* target = read_pointer<UObject>(character, kCharacterTargetOffset);
        if (!is_usable(target)) {
            continue;
        }
        if (frame.settings.get<SettingId::FilterEmptyLoot>() &&
            filtered_out(count_character_loot(frame.classify, character, frame.queries_spent), false)) {
            continue;
        }
        outcome.corpses_shown.insert(target);
        claim(outcome, target, kStencilDefault);
    }
}

// Every object and character around the player, decided.
PassOutcome decide_outlines(PassFrame& frame, const OutlineState& outlines, const Location& location) {
    PassOutcome outcome;
    {
        const EngineArray<UObject*> found =
            find_nearby(frame.game, location, frame.classify.symbols.interactive_class,
                        frame.settings.get<SettingId::Range>());
        const ObjectList candidates(found);
        for (std::int32_t i = 0; i < candidates.size(); ++i) {
            decide_object(frame, outlines, candidates[i], outcome);
        }
    }
    if (frame.settings.get<SettingId::HighlightCorpses>()) {
        decide_characters(frame, location, outcome);
    }
    return outcome;
}

// Sends the game the differences between the record and what the pass decided, and records what it
// accepted. The record keeps what the game accepted. A call that faulted may or may not have done its work:
// its record stays unconfirmed, so that the next pass sends the addition or the removal again rather than
// trust it, and an outline is neither stranded nor lost. A call not made (refused by the guard, or held back
// because its function kept faulting in this pass) leaves the record as it was, and the next pass makes it.
OutlineRecords apply_outlines(const OutlineSystem& game, const OutlineRecords& previous_records,
                              const OutlineRecords& decided, OutlineFaultBudget& additions) {
    OutlineRecords placed = remove_outlines(game, previous_records, decided, true);
    for (const ObjectAddress key : send_order(decided, previous_records)) {
        const OutlineRecord& record = decided.at(key);
        const auto previous = previous_records.find(key);
        // A record whose handle names another object belonged to one that is gone; the new object at its
        // address has no outline yet.
        const bool same_object =
            previous != previous_records.end() && same_handle(previous->second.target, record.target);
        if (same_object && previous->second.confirmed && previous->second.stencil == record.stencil) {
            placed.emplace(key, record);
            continue;
        }
        const OutlineCallResult result =
            additions.spent() ? OutlineCallResult::Refused
                              : additions.counted(add_outline(game, record.target.Get(), record.stencil));
        switch (result) {
        case OutlineCallResult::Accepted:
            placed.emplace(key, record);
            break;
        case OutlineCallResult::Faulted:
            placed.emplace(key, unconfirmed(record));
            break;
        case OutlineCallResult::Refused:
            if (same_object) {
                placed.emplace(key, previous->second);
            }
            break;
        case OutlineCallResult::Skipped:
            break;
        }
    }
    return placed;
}

// The re-adds the sensor hook asked for, for records that still name the same object, while the pass's
// budget of faulting additions lasts.
void serve_readd_requests(const OutlineSystem& game, OutlineState& outlines, OutlineFaultBudget& additions) {
    for (const auto& [key, requested] : outlines.readd_requests) {
        const auto record = outlines.outlined_actors.find(key);
        if (!additions.spent() && record != outlines.outlined_actors.end() &&
            same_handle(record->second.target, requested)) {
            additions.counted(add_outline(game, record->second.target.Get(), record->second.stencil));
        }
    }
    outlines.readd_requests.clear();
}

} // namespace

void run_highlight_pass(PassFrame& frame, OutlineState& outlines) {
    const Symbols& symbols = frame.classify.symbols;
    if (!is_usable(frame.player) || symbols.get_location_fn == nullptr) {
        return;
    }
    Location location;
    if (!read_actor_location(frame.player, symbols.get_location_fn, location)) {
        return;
    }
    PassOutcome outcome = decide_outlines(frame, outlines, location);
    OutlineFaultBudget additions;
    outlines.outlined_actors =
        apply_outlines(frame.game, outlines.outlined_actors, outcome.outlined, additions);
    outlines.outlines_placed_in = frame.game.outline_subsystem;
    outlines.ore_shown = std::move(outcome.ore_shown);
    outlines.ore_hidden = std::move(outcome.ore_hidden);
    outlines.corpses_shown = std::move(outcome.corpses_shown);
    outlines.furniture_hidden = std::move(outcome.furniture_hidden);
    outlines.gathered_last_pass = std::move(outcome.gathered);
    serve_readd_requests(frame.game, outlines, additions);
}

} // namespace Lanternwick
