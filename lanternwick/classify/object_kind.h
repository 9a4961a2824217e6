// The kind of an interactive object, decided from its class traits alone, what follows from it, and the
// word the report prints for it.
#pragma once

#include "classify/class_traits.h"

namespace Lanternwick {

enum class ObjectKind { Itai, OreVein, LootBody, Pouch, Item, Container };

// First match wins: Itai, OreVein, LootBody, Pouch, Item, else Container.
ObjectKind classify_actor(const ClassTraits& traits);

// Whether the game's ownership question about an object of this kind names the item relation (a loose
// item) rather than the object relation. The pass and the report both ask it this way.
bool asked_as_item(ObjectKind kind);
// Whether objects of this kind hold contents the mod counts: ore veins, loot bodies and containers.
bool holds_contents(ObjectKind kind);

// "itai", "ore", "lootbody", "pouch", "item", "container".
const wchar_t* kind_label(ObjectKind kind);

} // namespace Lanternwick
