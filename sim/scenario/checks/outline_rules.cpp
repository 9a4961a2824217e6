/*
 * Works out from the game model's state which outline one actor should show, and puts the reason
 * into words. verdict settles missing targets and distance first, then hands characters to
 * character_verdict and other actors to object_verdict, which branches on the kind of class. The
 * first test that applies decides, so the order of the tests is part of the rules. Pouches, items,
 * loot bodies and containers that pass their own tests meet in outline_step, where ownership
 * chooses between stencil 1 and 4. The player's position is taken once, at construction, so an
 * instance fits one moment and must be built anew after the player moves.
 */
#include "sim/scenario/checks/outline_rules.h"

#include "sim/scenario/checks/game_build.h"
#include "sim/scenario/checks/rule_names.h"
#include "sim/scenario/format/text.h"

#include <cmath>

namespace Lanternwick::Sim {

namespace {

using namespace RuleNames;

// Matched by ancestry, so a class derived from one of these is not loot either.
constexpr std::wstring_view kUnlootable[] = {L"/Script/Angelscript.MeleeWeaponBase_Creature",
                                             L"/Script/Angelscript.HumanFists",
                                             L"/Script/Angelscript.HumanFoot",
                                             L"/Script/Angelscript.WatchFightWeapon",
                                             L"/Script/Angelscript.FakeNoWeaponOrc",
                                             L"/Script/Angelscript.SkeletonMageWeapon",
                                             L"/Script/Angelscript.Sfb_Armor_L"};
// Relation bits that forbid taking an object.
constexpr std::uint8_t kForbiddingBits = 0x30;
// Contents beyond either bound are treated as unreadable, not cut down to the bound.
constexpr std::size_t kMaxSlots = 64;
constexpr std::size_t kMaxEntries = 256;

bool contains(std::wstring_view text, std::wstring_view word) {
    return text.find(word) != std::wstring_view::npos;
}

// Folds only A to Z, so the result does not depend on the locale. That is enough for the plain
// ASCII word it is searched for.
std::wstring lower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return out;
}

Verdict none(std::string why) {
    return Verdict{Expect::NoOutline, 0, std::move(why)};
}

Verdict unsure(std::string why) {
    return Verdict{Expect::Unsure, 0, std::move(why)};
}

// No outline of the mod's, and the game's own taken off too.
Verdict hidden(std::string why) {
    // The last value fills hide_game_outline by position, so the order of the fields in Verdict
    // matters here.
    return Verdict{Expect::NoOutline, 0, std::move(why), true};
}

Verdict outline(std::uint8_t stencil, std::string why) {
    return Verdict{Expect::Outline, stencil, std::move(why)};
}

// For message text only; the comparisons use the unrounded distances. Halves round away from zero,
// so 1499.5 reads as 1500.
std::string whole(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

} // namespace

// The settings, doubts and call record are kept by reference and must outlive this object. Without
// a live player, distances are measured from a default Vec3.
OutlineRules::OutlineRules(Game& game, const RuleSettings& settings, const RuleDoubts& doubts,
                           const CallRecord& calls)
    : game_(game), world_(game.world()), settings_(settings), doubts_(doubts), calls_(calls),
      player_at_(game.player() != nullptr && game.world().is_alive(game.player())
                     ? game.location(game.player())
                     : Vec3{}) {}

bool OutlineRules::has_symbol(std::wstring_view path) const {
    // The build's list of missing symbols comes first: a symbol it lacks counts as absent even if
    // the game model could find it.
    if (build_lacks(game_, path)) {
        return false;
    }
    // A colon in the path marks a function inside a class; a path without one names a class.
    return contains(path, L":") ? game_.function(path) != nullptr : game_.klass(path) != nullptr;
}

const UClass* OutlineRules::class_of(const UObject* object) const {
    return world_.read<const UClass*>(object, Layout::kClass);
}

std::wstring OutlineRules::name_of(const void* object) const {
    return world_.object_name(static_cast<const UObject*>(object));
}

bool OutlineRules::derives_from(const UClass* cls, std::wstring_view path) const {
    // A path that names no class leaves wanted null and the answer false. The class itself counts
    // as derived, since the walk starts at cls, and classes are compared by address.
    const UClass* wanted = game_.klass(path);
    for (const void* at = cls; wanted != nullptr && at != nullptr;
         at = world_.read<const void*>(at, Layout::kSuperStruct)) {
        if (at == wanted) {
            return true;
        }
    }
    return false;
}

// The class or one above it declares a property of that name (functions and other children aside).
bool OutlineRules::declares_property(const UClass* cls, std::wstring_view name) const {
    for (const void* at = cls; at != nullptr; at = world_.read<const void*>(at, Layout::kSuperStruct)) {
        // Properties live in one of two places, depending on the engine build: a list of plain
        // fields, or the children, which are objects. With the first form the children are left
        // unread and the walk goes on to the parent class.
        if (world_.uses_field_properties()) {
            for (auto* field = world_.read<const void*>(at, Layout::kChildProperties); field != nullptr;
                 field = world_.read<const void*>(field, Layout::kFieldNext)) {
                if (World::name_text(world_.read<FName>(field, Layout::kFieldName)) == name) {
                    return true;
                }
            }
            continue;
        }
        for (auto* child = world_.read<const UObject*>(at, Layout::kChildren); child != nullptr;
             child = world_.read<const UObject*>(child, Layout::kNext)) {
            // Functions share this list with properties, so the cast flags of the child's own
            // class must mark it as a property before its name counts.
            const auto flags = world_.read<std::uint64_t>(class_of(child), Layout::kClassCastFlags);
            if ((flags & Layout::kPropertyCastFlag) != 0 && name_of(child) == name) {
                return true;
            }
        }
    }
    return false;
}

// The game's search for that class returns the actor: the nearby-actors subsystem tracks a class of it.
bool OutlineRules::searchable(UObject* actor, std::wstring_view searched_class) const {
    const UClass* cls = class_of(actor);
    if (!derives_from(cls, searched_class)) {
        return false;
    }
    // A tracked class covers the classes below it, hence the walk up from the actor's class. It
    // may stand above or below the searched class, as long as the actor derives from both.
    for (const UClass* tracked : game_.tracked_classes()) {
        for (const void* at = cls; at != nullptr; at = world_.read<const void*>(at, Layout::kSuperStruct)) {
            if (at == tracked) {
                return true;
            }
        }
    }
    return false;
}

OutlineRules::Kind OutlineRules::kind_of(const UClass* cls) const {
    // The first match wins, and the name tests come before the ancestry tests: a class derived
    // from the pouch class but with "ItAI" in its name is Itai. Only the mining spot test ignores
    // case.
    const std::wstring name = name_of(cls);
    if (contains(name, L"ItAI")) {
        return Kind::Itai;
    }
    if (contains(lower(name), L"miningspot")) {
        return Kind::OreVein;
    }
    if (contains(name, L"LootBody")) {
        return Kind::LootBody;
    }
    // Where the build lacks the pouch class, such an actor falls through to the tests below.
    if (has_symbol(kPouch) && derives_from(cls, kPouch)) {
        return Kind::Pouch;
    }
    // Ancestry alone does not make an item: an item visual without this property ends up as a
    // Container.
    if (has_symbol(kItemVisual) && derives_from(cls, kItemVisual) &&
        declares_property(cls, L"m_WorldItemDefinition")) {
        return Kind::Item;
    }
    return Kind::Container;
}

int OutlineRules::container_loot(UObject* actor) const {
    if (!has_symbol(kContainerModule)) {
        return -1;
    }
    const auto slots = game_.container_contents(actor);
    // No slots at all means unknown, not empty. Callers depend on the difference:
    // container_verdict takes -1 for furniture and 0 for an empty container.
    if (!slots || slots->empty() || slots->size() > kMaxSlots) {
        return -1;
    }
    int loot = 0;
    for (const ContainerSlot& slot : *slots) {
        // One oversized slot voids the whole count, including what earlier slots added.
        if (slot.entries.size() > kMaxEntries) {
            return -1;
        }
        for (const ContainerEntry& entry : slot.entries) {
            if (entry.quantity <= 0 || entry.item == nullptr || !world_.is_alive(entry.item)) {
                continue;
            }
            if (!settings_.trophies && contains(name_of(class_of(entry.item)), L"ItAt")) {
                continue;
            }
            // Counts entries, not pieces: a single entry with quantity 20 adds 1.
            ++loot;
        }
    }
    return loot;
}

bool OutlineRules::forbidden(UObject* actor, bool is_item) const {
    // Whatever keeps the ownership question from being answered yields false, which means allowed.
    // Items and other objects depend on different functions, and an item must also be ready.
    if (doubts_.no_ownership || !has_symbol(is_item ? kOwnItem : kOwnObject) ||
        (is_item && !game_.is_ready(actor))) {
        return false;
    }
    const UObject* subsystem = game_.subsystem(Subsystem::Ownership);
    const UObject* identity = game_.ownership_identity();
    if (subsystem == nullptr || !world_.is_alive(subsystem) || identity == nullptr ||
        !world_.is_alive(identity) || !identity_place_holds(game_)) {
        return false;
    }
    // Either bit is enough: a relation of 0x10 or 0x20 forbids, while 0x0F leaves nothing after
    // the mask and allows.
    return (game_.relation(actor) & kForbiddingBits) != 0;
}

bool OutlineRules::junk_weapon(const UClass* cls) const {
    if (!has_symbol(kGetItemType)) {
        return false;
    }
    const std::optional<std::wstring> type = game_.item_type(cls);
    const std::wstring name = name_of(cls);
    // A weapon by its type is junk when its class name carries none of the three markers. If the
    // type question has no answer, the item is not junk and may still count as loot.
    return type && contains(*type, L"Item.Weapon") && !contains(name, L"ItMw") && !contains(name, L"ItRw") &&
           !contains(name, L"ItMs");
}

double OutlineRules::distance_to_player(UObject* actor) const {
    // Straight-line distance in all three axes, so height counts: offsets of 3, 4 and 12 give 13.
    const Vec3 at = game_.location(actor);
    return std::sqrt((at.x - player_at_.x) * (at.x - player_at_.x) +
                     (at.y - player_at_.y) * (at.y - player_at_.y) +
                     (at.z - player_at_.z) * (at.z - player_at_.z));
}

int OutlineRules::characters_in_reach() const {
    int count = 0;
    for (UObject* actor : game_.actors()) {
        // Living characters count too. The margin is added so that someone right at the edge makes
        // the crowd larger, which leans towards Unsure.
        if (actor != game_.player() && game_.is_character(actor) &&
            distance_to_player(actor) <= settings_.range + kRangeMargin) {
            ++count;
        }
    }
    return count;
}

Verdict OutlineRules::verdict(UObject* actor, bool long_quiet, ActorPast past) const {
    const UObject* target = game_.outline_target(actor);
    if (target == nullptr || !world_.is_alive(target)) {
        return none("it has no outline target");
    }
    // Tested before distance and kind, because an actor whose target cannot be read in the usual
    // place is left alone wherever it stands.
    if (!target_place_holds(game_, actor)) {
        Verdict untouched = none("its class keeps another object where the mod reads the outline target");
        untouched.untouched = true;
        return untouched;
    }
    const double away = distance_to_player(actor);
    const double range = settings_.range;
    const std::string where = whole(away) + " from the player, Range " + whole(range);
    // With Range 1500, a distance of 1500.8 is unsure, 1501.5 is out of range and 1498.5 goes on
    // to the rules. This has to come before the range test, which would settle 1500.8 as outside.
    // A Range that is not a number fails this comparison and is caught by the next test.
    if (std::abs(away - range) <= kRangeMargin) {
        return unsure("at the range's edge (" + where + ")");
    }
    // The game's search finds nothing with a radius below 0 (or not a number).
    if (!(range >= 0.0) || away > range) {
        return none("out of range (" + where + ")");
    }
    Verdict verdict =
        game_.is_character(actor) ? character_verdict(actor, long_quiet) : object_verdict(actor, past);
    // The returns above either have the distance in their text already or do not depend on it.
    verdict.why += " (" + where + ")";
    return verdict;
}

Verdict OutlineRules::character_verdict(UObject* actor, bool long_quiet) const {
    // The tests that rule an outline out for certain come before the doubts, so a fault in IsDead
    // does not turn a sure "none" into Unsure.
    if (!settings_.corpses) {
        return none("a character while HighlightCorpses is off");
    }
    if (!has_symbol(kCharacter) || !has_symbol(kIsDead)) {
        return none("a character, and the game build lacks GothicCharacter or IsDead");
    }
    if (!searchable(actor, kCharacter)) {
        return none("a character the game's search does not return (its class is not tracked)");
    }
    if (doubts_.life) {
        return unsure("a character, while IsDead or IsDefeated faulted lately");
    }
    const int crowd = characters_in_reach();
    // Up to 16 characters are judged at once, 17 to 64 only after a long quiet, and from 65 on the
    // answer stays Unsure.
    if (crowd > kCharactersFourBudgetsCover || (crowd > kCharactersOneBudgetCovers && !long_quiet)) {
        return unsure("a character among more than one pass's query budget covers");
    }
    const LifeState state = game_.life_state(actor);
    if (state == LifeState::Alive) {
        return none("a living character");
    }
    if (state == LifeState::Defeated && !settings_.defeated) {
        return none("a defeated character while HighlightDefeated is off");
    }
    if (state == LifeState::Defeated && !has_symbol(kIsDefeated)) {
        return none("a defeated character, and the game build lacks IsDefeated");
    }
    const std::string what = state == LifeState::Dead ? "a dead character" : "a defeated character";
    // With the filter off the inventory is not looked at, so its faults cannot make the verdict
    // unsure. Characters do not pass through outline_step, so their outline has stencil 1 whatever
    // the ownership.
    if (!settings_.filter_empty_loot) {
        return outline(1, what + " (FilterEmptyLoot is off)");
    }
    Verdict loot = loot_verdict(actor);
    // The reasons of loot_verdict are worded as continuations, giving "a dead character carrying 2
    // item(s) of loot".
    loot.why = what + " " + loot.why;
    return loot;
}

Verdict OutlineRules::loot_verdict(UObject* character) const {
    // The filter drops only characters found to carry nothing. An inventory that cannot be read
    // proves no such thing, so the outline stays; the missing inventory below is handled the same
    // way.
    if (!has_symbol(kGetInventory) || !has_symbol(kGetItems)) {
        return outline(1, "whose inventory cannot be read (the game build lacks its functions)");
    }
    if (doubts_.inventory) {
        return unsure("whose inventory functions faulted lately");
    }
    if (game_.inventory_reported_count(character)) {
        return unsure("whose item list reports a count of its own");
    }
    const UObject* inventory = game_.inventory(character);
    if (inventory == nullptr || !world_.is_alive(inventory)) {
        return outline(1, "without a readable inventory");
    }
    int loot = 0;
    int doubtful = 0;
    for (UObject* item : game_.inventory_items(character)) {
        if (item == nullptr || !world_.is_alive(item)) {
            continue;
        }
        const UClass* cls = class_of(item);
        bool unlootable = false;
        for (std::wstring_view path : kUnlootable) {
            // A listed class that the build lacks excludes nothing.
            unlootable = unlootable || (has_symbol(path) && derives_from(cls, path));
        }
        if (unlootable) {
            continue;
        }
        if (junk_weapon(cls)) {
            // Junk is not loot, but after a fault in the type question the mod may hold another
            // answer for this class. Such weapons are counted apart so that they can weaken a "no
            // loot" verdict.
            doubtful += doubts_.junk ? 1 : 0;
            continue;
        }
        if (!settings_.trophies && contains(name_of(cls), L"ItAt")) {
            continue;
        }
        ++loot;
    }
    // One certain piece of loot settles the matter, whatever the doubtful weapons are. One
    // doubtful weapon alone gives Unsure; with one loot item beside it the answer is an outline.
    if (loot > 0) {
        return outline(1, "carrying " + std::to_string(loot) + " item(s) of loot");
    }
    if (doubtful > 0) {
        return unsure("carrying only weapons whose type answer faulted at some time");
    }
    return none("carrying no loot (FilterEmptyLoot is on)");
}

Verdict OutlineRules::object_verdict(UObject* actor, ActorPast past) const {
    // Comes before the kinds, so an actor the search does not return gets a plain "none", without
    // the hiding that a switched-off ore vein or furniture would get.
    if (!searchable(actor, kInteractive)) {
        return none("an object the game's search does not return (its class is not tracked)");
    }
    const UClass* cls = class_of(actor);
    const std::string name = narrow(name_of(cls));
    switch (const Kind kind = kind_of(cls)) {
    case Kind::Itai:
        return none("an ItAI object (" + name + "), never outlined");
    case Kind::OreVein:
        return ore_vein_verdict(actor, name);
    case Kind::LootBody:
        return loot_body_verdict(actor, past, name);
    case Kind::Pouch:
        if (!settings_.pouches) {
            return none("a pouch (" + name + ") while HighlightPouches is off");
        }
        return outline_step(actor, kind, past, "a pouch (" + name + ")");
    case Kind::Item:
        if (!settings_.items) {
            return none("a world item (" + name + ") while HighlightItems is off");
        }
        return outline_step(actor, kind, past, "a world item (" + name + ")");
    case Kind::Container:
        return container_verdict(actor, past, name);
    }
    // Each kind returns inside the switch; this line covers a value outside the enum.
    return unsure("an object of no known kind");
}

Verdict OutlineRules::ore_vein_verdict(UObject* actor, const std::string& name) const {
    if (!settings_.ore_veins) {
        // Unlike the other switches read here, this one also takes the game's own outline off.
        return hidden("an ore vein (" + name + ") while HighlightOreVeins is off");
    }
    const int loot = container_loot(actor);
    // Unknown contents (-1) count as empty for a vein, whereas a loot body with unknown contents
    // keeps its outline.
    if (settings_.filter_empty_loot && loot <= 0) {
        return hidden("an ore vein (" + name + ") holding " + (loot < 0 ? "unknown contents" : "nothing") +
                      " while FilterEmptyLoot is on");
    }
    // Returned directly, not through outline_step: a vein gets stencil 1 on the first pass that
    // finds it, and its ownership is not asked.
    return outline(1, "an ore vein (" + name + ") holding " + std::to_string(loot) + " item(s)");
}

Verdict OutlineRules::loot_body_verdict(UObject* actor, ActorPast past, const std::string& name) const {
    if (!settings_.corpses) {
        return none("a loot body (" + name + ") while HighlightCorpses is off");
    }
    const int loot = container_loot(actor);
    // Only a known 0 is filtered out; -1 goes on and is worded as unknown contents.
    if (settings_.filter_empty_loot && loot == 0) {
        return none("an empty loot body (" + name + ") while FilterEmptyLoot is on");
    }
    return outline_step(actor, Kind::LootBody, past,
                        "a loot body (" + name + ") holding " +
                            (loot < 0 ? "unknown contents" : std::to_string(loot) + " item(s)"));
}

Verdict OutlineRules::container_verdict(UObject* actor, ActorPast past, const std::string& name) const {
    // The switch is tested before furniture is told apart. With HighlightContainers off, furniture
    // gets this plain "none" too, and HighlightFurniture has no effect on it.
    if (!settings_.containers) {
        return none("a container or furniture (" + name + ") while HighlightContainers is off");
    }
    const int loot = container_loot(actor);
    // Must come before the filter and the message below, which both expect a real count.
    if (loot < 0) {
        return furniture_verdict(actor, past, "furniture (" + name + ": no readable container module)");
    }
    if (settings_.filter_empty_loot && loot == 0) {
        return none("an empty container (" + name + ") while FilterEmptyLoot is on");
    }
    return outline_step(actor, Kind::Container, past,
                        "a container (" + name + ") holding " + std::to_string(loot) + " item(s)");
}

Verdict OutlineRules::furniture_verdict(UObject* actor, ActorPast past, const std::string& what) const {
    // With HighlightFurniture on neither flag is set, so the verdict asks nothing about the game's
    // own outline.
    if (settings_.furniture) {
        return none(what + ", never outlined by the mod");
    }
    // A faulted question counts as allowed, so such furniture goes dark. HighlightForbidden is not
    // read here; it matters only through the doubt about the ownership subsystem inside forbidden.
    if (calls_.ownership_faulted(actor, past.born) || !forbidden(actor, false)) {
        return hidden(what + " while HighlightFurniture is off, not forbidden");
    }
    Verdict kept = none(what + ", forbidden, keeps the game's own outline");
    kept.keep_game_outline = true;
    return kept;
}

Verdict OutlineRules::outline_step(UObject* actor, Kind kind, ActorPast past, const std::string& what) const {
    // With HighlightForbidden off, stencil 1 is given at once, and neither the actor's past nor
    // its ownership is looked at.
    if (!settings_.forbidden) {
        return outline(1, what);
    }
    // Decided before the past is read, so a pouch does not wait for a second pass.
    if (kind == Kind::Pouch) {
        return outline(4, what + ", always forbidden while HighlightForbidden is on");
    }
    if (past.gathered == Gathered::No) {
        return none(what +
                    ", first found by this pass: outlined from the second pass in a row that finds it");
    }
    // The address may have belonged to another object at the last search, so whether this is a
    // first or a second find cannot be told.
    if (past.gathered == Gathered::Unsure) {
        return unsure(what + ", found at an address the last search handed out for another object");
    }
    // An object whose question faulted is never asked again: it counts as allowed from then on.
    if (calls_.ownership_faulted(actor, past.born)) {
        return outline(1, what + ", not asked again since its ownership question faulted");
    }
    // The kind picks the question: items are asked as items, while loot bodies and containers are
    // asked as objects.
    if (forbidden(actor, kind == Kind::Item)) {
        return outline(4, what + ", forbidden to the player");
    }
    return outline(1, what + ", allowed to the player");
}

} // namespace Lanternwick::Sim
