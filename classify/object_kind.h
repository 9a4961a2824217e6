// The kind of an interactive object, decided from its class traits alone, and the word the report prints
// for it.
#pragma once

#include "classify/class_traits.h"

namespace Lanternwick {

enum class ObjectKind { Itai, OreVein, LootBody, Pouch, Item, Container };

// First match wins: Itai, OreVein, LootBody, Pouch, Item, else Container.
ObjectKind classify_actor(const ClassTraits& traits);

// "itai", "ore", "lootbody", "pouch", "item", "container".
const wchar_t* kind_label(ObjectKind kind);

} // namespace Lanternwick
