// The periodic pass: decides which objects around the player carry an outline and sends the game only
// the differences from the last pass. It also leaves the side sets the sensor hook reads until the next
// pass, and serves the re-add requests the hook left for it.
#include "classify/object_kind.h"
#include "highlight/actor_queries.h"
#include "host/guard.h"
#include "host/object_list.h"
#include "host/object_memory.h"
#include "mod/lanternwick_mod.h"

#include <optional>

namespace Lanternwick {

namespace {

// What one pass decides; it replaces the mod's record and side sets at the end of the pass.
struct PassOutcome {
    std::unordered_map<ObjectAddress, OutlineRecord> outlined;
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

void decide_object(LanternwickMod& mod, UObject* actor, PassOutcome& outcome) {
    if (!is_usable(actor)) {
        return;
    }
    outcome.gathered.insert(actor);
    const bool was_gathered = mod.gathered_last_pass.contains(actor);
    if (!actor->IsA(mod.interactive_class)) {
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
    const ObjectKind kind = classify_actor(mod.class_traits(cls));

    bool is_item = false;
    switch (kind) {
    case ObjectKind::Itai:
        return;
    case ObjectKind::OreVein: {
        if (!mod.highlight_ore_veins) {
            outcome.ore_hidden.insert(target);
            return;
        }
        const std::int32_t n = mod.count_container_items(actor, false);
        if (mod.filter_empty_loot && n <= 0) {
            outcome.ore_hidden.insert(target);
            return;
        }
        outcome.ore_shown.insert(target);
        claim(outcome, target, kStencilDefault);
        return;
    }
    case ObjectKind::LootBody: {
        const std::int32_t n = mod.count_container_items(actor, true);
        if (!mod.highlight_corpses || (mod.filter_empty_loot && n == 0)) {
            return;
        }
        break;
    }
    case ObjectKind::Pouch:
        if (!mod.highlight_pouches) {
            return;
        }
        break;
    case ObjectKind::Item:
        if (!mod.highlight_items) {
            return;
        }
        is_item = true;
        break;
    case ObjectKind::Container: {
        const std::int32_t n = mod.count_container_items(actor, true);
        if (!mod.highlight_containers) {
            return;
        }
        if (n < 0) {
            // No container module: furniture. The pass never outlines it; the sensor hook strips the
            // game's own outline unless the user wants it or the object is forbidden.
            if (!mod.highlight_furniture && !mod.query_ownership_cached(actor, false)) {
                outcome.furniture_hidden.insert(target);
            }
            return;
        }
        if (mod.filter_empty_loot && n == 0) {
            return;
        }
        break;
    }
    }

    const bool is_pouch = kind == ObjectKind::Pouch;
    // With ownership colouring on, an object is outlined only once a second search has returned it, so
    // that the ownership answer has settled.
    if (mod.highlight_forbidden && !is_pouch && !was_gathered) {
        return;
    }
    std::uint8_t stencil = kStencilDefault;
    if (mod.highlight_forbidden && (is_pouch || mod.query_ownership_cached(actor, is_item))) {
        stencil = kStencilForbidden;
    }
    claim(outcome, target, stencil);
}

// Dead or defeated: from a fresh cache entry, else from the game while the budget lasts, else from an
// entry of any age. Nothing when there is no answer at all.
std::optional<bool> dead_or_defeated(LanternwickMod& mod, UObject* character) {
    const auto cached = mod.dead_cache.find(address_of(character));
    const bool have_entry =
        cached != mod.dead_cache.end() && resolves_to(cached->second.character, character);
    if (have_entry && ticks_since(mod.tick_count, cached->second.stamp) < kFreshTicks) {
        return cached->second.dead_or_defeated != 0;
    }
    if (mod.query_budget < kQueryBudget) {
        ++mod.query_budget;
        const bool dead = ask_actor_flag(character, mod.is_dead_fn);
        const bool defeated = mod.is_defeated_fn != nullptr && ask_actor_flag(character, mod.is_defeated_fn);
        const bool answer = dead || (defeated && mod.highlight_defeated);
        mod.dead_cache[address_of(character)] =
            DeadEntry{mod.tick_count, static_cast<std::uint8_t>(answer), FWeakObjectPtr(character)};
        return answer;
    }
    if (have_entry) {
        return cached->second.dead_or_defeated != 0;
    }
    return std::nullopt;
}

void decide_characters(LanternwickMod& mod, const Location& location, PassOutcome& outcome) {
    if (mod.character_class == nullptr || mod.is_dead_fn == nullptr) {
        return;
    }
    const EngineArray<UObject*> found = mod.find_nearby(location, mod.character_class);
    const ObjectList characters(found);
    if (characters.size() == 0) {
        return;
    }
    const UObject* player = mod.player.Get();
    for (std::int32_t i = 0; i < characters.size(); ++i) {
        UObject* character = characters[i];
        if (!is_usable(character) || !character->IsA(mod.character_class) || character == player) {
            continue;
        }
        if (!dead_or_defeated(mod, character).value_or(false)) {
            continue;
        }
        UObject* target = read_pointer<UObject>(character, kCharacterTargetOffset);
        if (!is_usable(target)) {
            continue;
        }
        if (mod.filter_empty_loot && mod.count_character_loot(character) == 0) {
            continue;
        }
        outcome.corpses_shown.insert(target);
        claim(outcome, target, kStencilDefault);
    }
}

} // namespace

void LanternwickMod::run_highlight_pass() {
    UObject* player_object = player.Get();
    if (!is_usable(player_object) || get_location_fn == nullptr) {
        return;
    }
    query_budget = 0;
    Location location;
    if (!read_actor_location(player_object, get_location_fn, location)) {
        return;
    }

    PassOutcome outcome;
    {
        const EngineArray<UObject*> found = find_nearby(location, interactive_class);
        const ObjectList candidates(found);
        for (std::int32_t i = 0; i < candidates.size(); ++i) {
            decide_object(*this, candidates[i], outcome);
        }
    }
    if (highlight_corpses) {
        decide_characters(*this, location, outcome);
    }

    // The record keeps what the game accepted. A call that faulted may or may not have done its work: its
    // record stays unconfirmed, so that the next pass sends the addition or the removal again rather than
    // trust it, and an outline is neither stranded nor lost.
    std::unordered_map<ObjectAddress, OutlineRecord> placed;
    for (const auto& [key, record] : outlined_actors) {
        if (!outcome.outlined.contains(key) &&
            remove_outline(record.target.Get()) == OutlineCallResult::Faulted) {
            placed.emplace(key, OutlineRecord{record.target, record.stencil, false});
        }
    }
    for (const auto& [key, record] : outcome.outlined) {
        const auto previous = outlined_actors.find(key);
        // A record whose handle names another object belonged to one that is gone; the new object at its
        // address has no outline yet.
        const bool same_object =
            previous != outlined_actors.end() && same_handle(previous->second.target, record.target);
        if (same_object && previous->second.confirmed && previous->second.stencil == record.stencil) {
            placed.emplace(key, record);
            continue;
        }
        switch (add_outline(record.target.Get(), record.stencil)) {
        case OutlineCallResult::Accepted:
            placed.emplace(key, record);
            break;
        case OutlineCallResult::Faulted:
            placed.emplace(key, OutlineRecord{record.target, record.stencil, false});
            break;
        case OutlineCallResult::Skipped:
            break;
        }
    }

    outlined_actors = std::move(placed);
    outlines_placed_in = outline_subsystem;
    ore_shown = std::move(outcome.ore_shown);
    ore_hidden = std::move(outcome.ore_hidden);
    corpses_shown = std::move(outcome.corpses_shown);
    furniture_hidden = std::move(outcome.furniture_hidden);
    gathered_last_pass = std::move(outcome.gathered);

    if (!readd_requests.empty()) {
        for (const auto& [key, requested] : readd_requests) {
            const auto record = outlined_actors.find(key);
            if (record != outlined_actors.end() && same_handle(record->second.target, requested)) {
                add_outline(record->second.target.Get(), record->second.stencil);
            }
        }
        readd_requests.clear();
    }
}

} // namespace Lanternwick
