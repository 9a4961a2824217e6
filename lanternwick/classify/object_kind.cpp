/*
 * Reduces a class's traits to one kind and then answers every later question from that kind alone.
 * An object whose traits match several tests therefore still gets a single label, and one answer
 * each on ownership and contents.
 */
#include "classify/object_kind.h"

namespace Lanternwick {

ObjectKind classify_actor(const ClassTraits& traits) {
    if (traits.is_itai) {
        return ObjectKind::Itai;
    }
    if (traits.is_mining_spot) {
        return ObjectKind::OreVein;
    }
    if (traits.is_loot_body) {
        return ObjectKind::LootBody;
    }
    if (traits.is_pouch) {
        return ObjectKind::Pouch;
    }
    if (traits.is_world_item) {
        return ObjectKind::Item;
    }
    return ObjectKind::Container;
}

bool asked_as_item(ObjectKind kind) {
    return kind == ObjectKind::Item;
}

bool holds_contents(ObjectKind kind) {
    // Pouch, Item and Itai are left out, so a new kind counts as holding nothing until it is added
    // here.
    return kind == ObjectKind::OreVein || kind == ObjectKind::LootBody || kind == ObjectKind::Container;
}

const wchar_t* kind_label(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Itai:
        return L"itai";
    case ObjectKind::OreVein:
        return L"ore";
    case ObjectKind::LootBody:
        return L"lootbody";
    case ObjectKind::Pouch:
        return L"pouch";
    case ObjectKind::Item:
        return L"item";
    case ObjectKind::Container:
        return L"container";
    }
    // Reached only by a value outside the enumerators; it falls back to the same kind as
    // classify_actor.
    return L"container";
}

} // namespace Lanternwick
