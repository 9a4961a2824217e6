// What the rules say one actor should show: the outline the mod places on its target and with which
// stencil, or none, and why. Everything is read from the game model's own record of the actor (its class
// and ancestry, its container's contents, its inventory, life state, ownership relation and place) and from
// the game build (which symbols it lacks), never through the mod.
#pragma once

#include "sim/game_model/game.h"
#include "sim/scenario/checks/call_record.h"
#include "sim/scenario/checks/rule_settings.h"

#include <cstdint>
#include <string>

namespace Lanternwick::Sim {

// What cannot be known of the mod's answers just now, because a game function it asks faulted.
struct RuleDoubts {
    bool life = false;      // IsDead or IsDefeated faulted lately
    bool inventory = false; // GetInventory or GetItems faulted lately
    bool junk = false;      // GetItemType faulted at some time: its answer is kept for the class
    // The mod holds no ownership subsystem (it looks for one only while HighlightForbidden is on): every
    // ownership question answers "allowed".
    bool no_ownership = false;
};

// Whether the mod's last search before this pass handed it the actor: under HighlightForbidden an object
// is outlined only by the second pass in a row that finds it.
enum class Gathered { Yes, No, Unsure };

// What the oracle knows of one actor's past: whether the last search found it, and the tick it appeared
// (answers recorded before it belong to an earlier object at the same address).
struct ActorPast {
    Gathered gathered = Gathered::Yes;
    std::uint64_t born = 0;
};

enum class Expect { NoOutline, Outline, Unsure };

struct Verdict {
    Expect expect = Expect::NoOutline;
    std::uint8_t stencil = 0;
    std::string why;
    // The game's own outline must not stay on it either (furniture left dark, an ore vein hidden).
    bool hide_game_outline = false;
    // The game's own outline stays on it (forbidden furniture).
    bool keep_game_outline = false;
    // The mod leaves its outline alone altogether, the sensor hook too (its class does not hold the outline
    // target where the mod reads it).
    bool untouched = false;
};

class OutlineRules {
public:
    // An object this close to the range's edge is left unjudged.
    static constexpr double kRangeMargin = 1.0;
    // More characters than this in reach, and one pass's 32 queries may not reach them all: a character
    // whose answer is missing or out of date may wait some passes for its turn.
    static constexpr int kCharactersOneBudgetCovers = 16;
    // Up to this many, every character's turn comes within four passes of its answer going out of date
    // (each asks at most twice in four passes, which four budgets cover).
    static constexpr int kCharactersFourBudgetsCover = 64;

    enum class Kind { Itai, OreVein, LootBody, Pouch, Item, Container };

    OutlineRules(Game& game, const RuleSettings& settings, const RuleDoubts& doubts, const CallRecord& calls);

    // For a live actor other than the player. long_quiet: nothing has disturbed it or the world for long
    // enough that a crowd of characters has had its turns.
    Verdict verdict(UObject* actor, bool long_quiet, ActorPast past = {}) const;
    double distance_to_player(UObject* actor) const;
    // The kind of an interactive actor, by the precedence of its class's traits.
    Kind kind_of_actor(const UObject* actor) const { return kind_of(class_of(actor)); }

private:
    bool has_symbol(std::wstring_view path) const;
    const UClass* class_of(const UObject* object) const;
    std::wstring name_of(const void* object) const;
    bool derives_from(const UClass* cls, std::wstring_view path) const;
    bool declares_property(const UClass* cls, std::wstring_view name) const;
    bool searchable(UObject* actor, std::wstring_view searched_class) const;
    Kind kind_of(const UClass* cls) const;
    // The container module's loot, or -1 when the actor has none or its contents are out of bounds.
    int container_loot(UObject* actor) const;
    bool forbidden(UObject* actor, bool is_item) const;
    bool junk_weapon(const UClass* cls) const;
    Verdict object_verdict(UObject* actor, ActorPast past) const;
    // One step per kind of object whose verdict takes more than its switch: name is its class's name.
    Verdict ore_vein_verdict(UObject* actor, const std::string& name) const;
    Verdict loot_body_verdict(UObject* actor, ActorPast past, const std::string& name) const;
    // A container with a readable module by its contents; one without is furniture.
    Verdict container_verdict(UObject* actor, ActorPast past, const std::string& name) const;
    // Furniture: never outlined by the mod; with HighlightFurniture off, it stays dark unless forbidden.
    Verdict furniture_verdict(UObject* actor, ActorPast past, const std::string& what) const;
    Verdict character_verdict(UObject* actor, bool long_quiet) const;
    Verdict loot_verdict(UObject* character) const;
    Verdict outline_step(UObject* actor, Kind kind, ActorPast past, const std::string& what) const;
    int characters_in_reach() const;

    Game& game_;
    const World& world_;
    const RuleSettings& settings_;
    const RuleDoubts& doubts_;
    const CallRecord& calls_;
    Vec3 player_at_;
};

} // namespace Lanternwick::Sim
