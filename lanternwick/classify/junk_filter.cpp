// What does not count as loot: weapons of a type the player cannot use, and trophies. Both answers depend
// on the item's class only and are kept for the life of the mod object.
#include "classify/classify.h"
#include "classify/name_text.h"
#include "game/functions.h"
#include "game/layouts.h"
#include "game/names.h"
#include "host/guard.h"

#include <algorithm>
#include <cstddef>

namespace Lanternwick {

using RC::Unreal::UClass;
using RC::Unreal::UObject;

namespace {

bool is_usable_weapon_family(std::wstring_view class_name) {
    return std::ranges::any_of(GameNames::kUsableWeaponClasses,
                               [&](std::wstring_view family) { return contains_text(class_name, family); });
}

} // namespace

bool is_junk_weapon(const Symbols& symbols, AnswerCaches& caches, UObject* item) {
    if (!is_usable(item) || symbols.get(GameFunctions::kGetItemType).missing()) {
        return false;
    }
    const UClass* cls = item->GetClassPrivate();
    if (cls == nullptr) {
        return false;
    }
    if (const bool* found = caches.junk_weapon_cache.find(address_of(cls))) {
        return *found;
    }
    // The item type is the item definition's to answer: an entry of the game's list that holds anything
    // else (a stale entry whose address another object took) is no weapon, and is not asked, since the game
    // would read that object's fields as an item's.
    auto* item_class =
        static_cast<UClass*>(symbols.get(GameFunctions::kGetItemType).function->GetOuterPrivate());
    bool junk = false;
    ItemTypeBlock block{};
    if (item->IsA(item_class) && call_guarded(item, symbols.get(GameFunctions::kGetItemType), block) &&
        contains_text(block.type.ToString(), GameNames::kWeaponItemType)) {
        junk = !is_usable_weapon_family(cls->GetName());
    }
    caches.junk_weapon_cache.try_emplace(address_of(cls), junk);
    return junk;
}

bool is_trophy_class(AnswerCaches& caches, UClass* cls) {
    if (cls == nullptr) {
        return false;
    }
    if (const bool* found = caches.trophy_class_cache.find(address_of(cls))) {
        return *found;
    }
    const bool trophy = contains_text(cls->GetName(), GameNames::kTrophyClass);
    caches.trophy_class_cache.try_emplace(address_of(cls), trophy);
    return trophy;
}

} // namespace Lanternwick
