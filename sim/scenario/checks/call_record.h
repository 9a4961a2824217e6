// The checkers' own record of what the mod asked the game and what the game answered, kept from the
// engine's report of every call the host passes in (never from the mod's log): which objects' ownership
// questions faulted and when each was last answered, how many character questions each tick asked, which
// characters were asked whether they are dead, and what each search of the neighbourhood was handed.
#pragma once

#include "sim/game_model/game.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Lanternwick::Sim {

class CallRecord {
public:
    // One search of the neighbourhood by the mod: the class asked for, the radius and the actors handed out.
    struct Search {
        std::uint64_t tick = 0;
        const UClass* searched = nullptr;
        float radius = 0.0f;
        std::set<const UObject*> found;
    };

    explicit CallRecord(Game& game);
    ~CallRecord();
    CallRecord(const CallRecord&) = delete;
    CallRecord& operator=(const CallRecord&) = delete;

    void set_tick(std::uint64_t tick) { tick_ = tick; }

    // Whether the object's ownership question faulted at or after the tick `since` and has not been
    // answered since the fault.
    bool ownership_faulted(const UObject* object, std::uint64_t since) const;
    // Questions of a character's life (IsDead) and uncached loot (GetInventory) asked in [from, to).
    int character_questions(std::uint64_t from, std::uint64_t to) const;
    bool asked_if_dead(const UObject* character) const { return asked_dead_.contains(character); }
    bool asked_inventory(const UObject* character) const { return asked_inventory_.contains(character); }
    // The mod read the player's location at the tick: a pass started (or a report was written).
    bool location_read_at(std::uint64_t tick) const { return location_reads_.contains(tick); }
    // The searches of the neighbourhood made since the tick given, oldest first (a few passes are kept).
    std::vector<const Search*> searches_since(std::uint64_t tick) const;
    // Every search kept, oldest first.
    const std::deque<Search>& searches() const { return searches_; }

private:
    void seen(const World::CallSeen& call);
    std::optional<std::size_t> offset_of(const UFunction* function, const char* name) const;

    Game& game_;
    std::uint64_t tick_ = 0;
    const UFunction* own_item_ = nullptr;
    const UFunction* own_object_ = nullptr;
    const UFunction* is_dead_ = nullptr;
    const UFunction* get_inventory_ = nullptr;
    const UFunction* find_in_radius_ = nullptr;
    const UFunction* get_location_ = nullptr;
    struct Asked {
        std::optional<std::uint64_t> faulted; // the last fault's tick
        std::optional<std::uint64_t> answered;
    };
    std::map<const UObject*, Asked> ownership_;
    std::map<std::uint64_t, int> character_questions_; // by tick
    std::set<const UObject*> asked_dead_;
    std::set<const UObject*> asked_inventory_;
    std::set<std::uint64_t> location_reads_;
    std::deque<Search> searches_;
};

} // namespace Lanternwick::Sim
