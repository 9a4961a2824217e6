// Per-class traits, computed once per class from its name, its ancestry and its properties. Classes live
// as long as the game, so an entry is never revisited.
#include "classify/classify.h"
#include "classify/name_text.h"
#include "game/names.h"
#include "host/property.h"

namespace Lanternwick {

using RC::Unreal::UClass;

namespace {

bool derives_from(const UClass* cls, const UClass* ancestor) {
    if (ancestor == nullptr) {
        return false;
    }
    for (const RC::Unreal::UStruct* level = cls; level != nullptr; level = level->GetSuperStruct()) {
        if (level == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

const ClassTraits& class_traits(const Symbols& symbols, AnswerCaches& caches, UClass* cls) {
    if (const ClassTraits* found = caches.class_traits_cache.find(address_of(cls))) {
        return *found;
    }
    const std::wstring name = cls->GetName();
    const std::wstring lower = ascii_lower(name);
    ClassTraits traits;
    traits.is_itai = contains_text(name, GameNames::kItaiClass);
    traits.is_loot_body = contains_text(name, GameNames::kLootBodyClass);
    traits.is_mining_spot = contains_text(lower, GameNames::kMiningSpotClass);
    traits.is_pouch = derives_from(cls, symbols.pouch_class);
    traits.is_world_item = derives_from(cls, symbols.item_visual_class) &&
                           find_property(cls, GameNames::kWorldItemDefinitionProperty);
    return *caches.class_traits_cache.try_emplace(address_of(cls), traits).first;
}

} // namespace Lanternwick
