// Class traits from names, ancestry and the world-item property, computed once per class.
#include "classify/object_kind.h"
#include "tests/support/ready_world.h"

#include <gtest/gtest.h>

#include <string>

namespace Lanternwick {
namespace {

using Testing::ReadyWorld;

// gtest builds a fresh fixture, and with it a fresh world, for each test. The tests lean on this:
// one clears class pointers in the symbols, another expects exactly one cached record, and both
// would disturb each other in a shared world.
class ClassifyTraits : public ::testing::Test {
protected:
    // The game's interactive class of that short name, defined under `super` when the game has none yet.
    UClass* interactive_class(const wchar_t* name, const wchar_t* super = L"InteractiveObjectActor",
                              bool declares_world_item_definition = false) {
        // Lookup comes first, so for a class the game already has, `super` and
        // `declares_world_item_definition` are ignored and its real ancestry is tested. A caller
        // that needs a certain parent must use a name that is still free.
        UClass* found = game.game.interactive_class(name);
        return found != nullptr
                   ? found
                   : game.game.define_interactive_class(name, super, declares_world_item_definition);
    }

    // Members are initialised in the order they are declared, so `game` must stay above the three
    // members that are read from it.
    ReadyWorld game;
    LanternwickMod& mod = game.m();
    UClass* interactive = game.game.klass(L"/Script/G1R.InteractiveObjectActor");
    UClass* pouch = game.game.klass(L"/Script/G1R.PouchActor");
};

TEST_F(ClassifyTraits, NameWords) {
    // The first two words are matched with their case, the mining spot word without: BP_Lootbody_C
    // sets nothing, while BP_MININGSPOT_C sets its flag. The letters must also stand together, so
    // the underscore in BP_Mining_Spot_C breaks the match.
    const struct {
        const wchar_t* name;
        bool itai;
        bool loot_body;
        bool mining_spot;
    } cases[] = {
        {L"BP_ItAI_Wolf_C", true, false, false},
        {L"BP_itai_Wolf_C", false, false, false}, // the same letters in lower case are not the marker
        {L"BP_LootBody_Bandit_C", false, true, false},
        {L"BP_Lootbody_C", false, false, false},
        {L"BP_MiningSpot_Iron_C", false, false, true},
        {L"BP_MININGSPOT_C", false, false, true},
        {L"miningspot", false, false, true},
        {L"BP_Mining_Spot_C", false, false, false},
        {L"ItA", false, false, false}, // shorter than every word
        {L"BP_Chest_C", false, false, false},
    };
    for (const auto& c : cases) {
        const ClassTraits& t = class_traits(mod.symbols, mod.caches, interactive_class(c.name));
        EXPECT_EQ(t.is_itai, c.itai) << c.name;
        EXPECT_EQ(t.is_loot_body, c.loot_body) << c.name;
        EXPECT_EQ(t.is_mining_spot, c.mining_spot) << c.name;
        EXPECT_FALSE(t.is_pouch) << c.name;
        EXPECT_FALSE(t.is_world_item) << c.name;
    }
}

TEST_F(ClassifyTraits, AncestryAndWorldItemProperty) {
    // The parent is BP_Pouch_C and not PouchActor itself, so the ancestry check has to climb
    // further than the direct parent.
    UClass* pouch_grandchild = interactive_class(L"BP_Pouch_Small_C", L"BP_Pouch_C");
    // Two rules meet here: the ancestry makes it a pouch, the name makes it a loot body. The pouch
    // flag stays set, and it is classify_actor that ranks the loot body higher.
    UClass* pouch_loot_body = interactive_class(L"BP_Pouch_LootBody_C", L"PouchActor");
    UClass* item = interactive_class(L"BP_WorldItem_Sword_C");           // inherits the property
    UClass* item_with_definition = interactive_class(L"BP_WorldItem_C"); // declares it
    UClass* item_without_definition = interactive_class(L"BP_ItemVisualNoDef_C");
    UClass* pouch_item = interactive_class(L"BP_PouchItem_C", L"PouchActor", true);
    // Has the property but the wrong ancestry. Together with the row for `item_without_definition`
    // it shows that a class needs both to be a world item.
    UClass* unrelated_with_definition = interactive_class(L"BP_Shelf_C", L"InteractiveObjectActor", true);

    const struct {
        UClass* cls;
        bool pouch;
        bool world_item;
        ObjectKind kind;
    } cases[] = {
        {pouch, true, false, ObjectKind::Pouch},
        {pouch_grandchild, true, false, ObjectKind::Pouch},
        {pouch_loot_body, true, false, ObjectKind::LootBody},
        {item, false, true, ObjectKind::Item},
        {item_with_definition, false, true, ObjectKind::Item},
        {item_without_definition, false, false, ObjectKind::Container},
        {pouch_item, true, false, ObjectKind::Pouch}, // a pouch is not an item visual
        {unrelated_with_definition, false, false, ObjectKind::Container},
        {interactive, false, false, ObjectKind::Container},
    };
    for (const auto& c : cases) {
        // The record is bound by reference and read before the next class is looked up, so the
        // loop does not depend on it outliving later insertions.
        const ClassTraits& t = class_traits(mod.symbols, mod.caches, c.cls);
        const std::wstring name = game.world.object_name(c.cls);
        EXPECT_EQ(t.is_pouch, c.pouch) << name;
        EXPECT_EQ(t.is_world_item, c.world_item) << name;
        EXPECT_EQ(classify_actor(t), c.kind) << name;
    }
}

TEST_F(ClassifyTraits, MissingAncestorClassesTurnTheirFlagsOff) {
    UClass* pouch_child = interactive_class(L"BP_Pouch_C");
    UClass* item = interactive_class(L"BP_WorldItem_Sword_C");
    // The pointers must be cleared before the first class_traits call for these classes. A record
    // made earlier would keep its flags, and the test would see Pouch and Item instead of the
    // fallback Container.
    mod.symbols.pouch_class = nullptr;
    mod.symbols.item_visual_class = nullptr;

    EXPECT_EQ(classify_actor(class_traits(mod.symbols, mod.caches, pouch_child)), ObjectKind::Container);
    EXPECT_EQ(classify_actor(class_traits(mod.symbols, mod.caches, item)), ObjectKind::Container);
}

// A class is examined once: later changes to it (here a property added afterwards) do not reach the record.
TEST_F(ClassifyTraits, RecordIsKeptPerClass) {
    // Placed under ItemVisualWorld without the property, so exactly one of the two conditions for
    // a world item is missing at first.
    UClass* prop = interactive_class(L"BP_Item_Late_C", L"ItemVisualWorld");
    const ClassTraits& first = class_traits(mod.symbols, mod.caches, prop);
    EXPECT_FALSE(first.is_world_item);

    // From here on the class meets both conditions, so examining it again would give true. The
    // false below can only come from the kept record.
    game.world.define_property(prop, L"m_WorldItemDefinition");
    const ClassTraits& second = class_traits(mod.symbols, mod.caches, prop);
    // Comparing addresses shows that the second call returned the same record, not an equal copy
    // made anew.
    EXPECT_EQ(&first, &second);
    EXPECT_FALSE(second.is_world_item);
    EXPECT_EQ(mod.caches.class_traits_cache.size(), 1u);
}

} // namespace
} // namespace Lanternwick
