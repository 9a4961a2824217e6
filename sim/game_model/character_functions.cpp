// Characters and what they carry: life state, the inventory component and its item list (an engine array
// the caller must free), the type of an item, and a character's container data module.
#include "sim/game_model/native_frame.h"

namespace Lanternwick::Sim {

using namespace GameLayout;

namespace {

// Registers the functions through which a mod asks about characters, inventories, items and
// container modules. Each registration gives a class path, a function name, the size of the
// parameter block, the offset of the return value and a native body. When called, a body lays a
// NativeFrame over the call, checks the object it works on, then answers from fields read out of
// object memory or from the game's own ActorRecord. The bodies hold the Game::Impl by reference,
// so it must outlive the calls. The descriptions at the end give the parameters' names, offsets
// and types, and must agree with the structs here.
struct BoolResultParms {
    bool ReturnValue;
};
static_assert(sizeof(BoolResultParms) == 1);

struct ObjectResultParms {
    UObject* ReturnValue;
};

// The item list is returned first; the rest of the block is the game's list filter, all zero for "every
// item".
struct GetItemsParms {
    void* Data;
    std::int32_t Num;
    std::int32_t Max;
    std::byte Filter[64];
};
// The returned array takes 8 + 4 + 4 = 16 bytes, the part get_items passes to zeroed, and the
// filter fills the other 64.
static_assert(sizeof(GetItemsParms) == 80);

struct InventoryElement {
    UObject* Item;
    std::int32_t Quantity;
    // Spelled out so that the initializer in get_items sets these bytes to 0 too: 8 + 4 + 4 = 16
    // bytes an element.
    std::int32_t Padding;
};
static_assert(sizeof(InventoryElement) == kInventoryElementSize);

struct GetItemTypeParms {
    FName ReturnValue;
};

struct GetContainerDataModuleParms {
    UObject* Actor;
    UObject* ReturnValue;
};
// Two 8-byte pointers put ReturnValue at offset 8, the offset given when the function is
// registered.
static_assert(sizeof(GetContainerDataModuleParms) == 16);

constexpr std::wstring_view kCharacter = L"/Script/G1R.GothicCharacter";

// One body serves both questions. `answered` is captured by value because this call has returned
// long before the body runs. The test is for equality, so a character whose state is Dead answers
// false to IsDefeated.
void define_life_state(Game::Impl& game, const wchar_t* name, LifeState answered) {
    game.define_function(kCharacter, {name, sizeof(BoolResultParms), 0, [&game, answered](Call& call) {
                                          NativeFrame<BoolResultParms> frame(call, game);
                                          frame.zeroed(&frame.parms.ReturnValue, 1, "ReturnValue");
                                          if (!frame.object_of(call.self, "self", kCharacter)) {
                                              return;
                                          }
                                          frame.parms.ReturnValue =
                                              call.world.read<LifeState>(call.self, kLifeState) == answered;
                                      }});
}

void get_items(Game::Impl& game, Call& call) {
    NativeFrame<GetItemsParms> frame(call, game);
    frame.zeroed(&frame.parms, 16, "ReturnValue");
    if (!frame.object_of(call.self, "self", L"/Script/G1R.InventoryComponent")) {
        return;
    }
    // The items belong to the record of the component's outer, not to the component. An outer
    // without a record gives an empty list.
    const ActorRecord* owner = game.record(call.world.read<UObject*>(call.self, Layout::kOuter));
    static const std::vector<UObject*> kNone;
    const std::vector<UObject*>& items = owner != nullptr ? owner->items : kNone;
    const auto count = static_cast<std::int32_t>(items.size());
    std::int32_t capacity = count;
    InventoryElement* data = nullptr;
    // With no items the result is null, 0, 0, unless allocate_empty_arrays is set: then it is a
    // real block with room for one element, Num 0 and Max 1, which the caller still has to free.
    if (count > 0 || game.options.allocate_empty_arrays) {
        capacity = std::max(count, 1);
        data = static_cast<InventoryElement*>(
            call.world.engine_alloc(static_cast<std::size_t>(capacity) * sizeof(InventoryElement)));
        for (std::int32_t i = 0; i < count; ++i) {
            data[i] = InventoryElement{items[static_cast<std::size_t>(i)], 1, 0};
        }
    }
    frame.parms.Data = data;
    frame.parms.Num = count;
    frame.parms.Max = capacity;
    // A corrupt length as the game would show one: a count that the block handed out cannot hold.
    if (owner != nullptr && owner->reported_count) {
        // Only Num changes. With two items and a reported count of 1000, the caller sees Num 1000
        // and Max 2 over a 32-byte block.
        frame.parms.Num = *owner->reported_count;
    }
}

} // namespace

void define_character_functions(Game::Impl& game) {
    define_life_state(game, L"IsDead", LifeState::Dead);
    define_life_state(game, L"IsDefeated", LifeState::Defeated);

    game.define_function(kCharacter, {L"GetInventory", sizeof(ObjectResultParms), 0, [&game](Call& call) {
                                          NativeFrame<ObjectResultParms> frame(call, game);
                                          frame.zeroed(&frame.parms.ReturnValue, 8, "ReturnValue");
                                          if (!frame.object_of(call.self, "self", kCharacter)) {
                                              return;
                                          }
                                          frame.parms.ReturnValue =
                                              call.world.read<UObject*>(call.self, kInventory);
                                      }});

    game.define_function(L"/Script/G1R.InventoryComponent", {L"GetItems", sizeof(GetItemsParms), 0,
                                                             [&game](Call& call) { get_items(game, call); }});

    game.define_function(L"/Script/G1R.ItemDefinition",
                         {L"GetItemType", sizeof(GetItemTypeParms), 0, [&game](Call& call) {
                              NativeFrame<GetItemTypeParms> frame(call, game);
                              frame.zeroed(&frame.parms.ReturnValue, 8, "ReturnValue");
                              if (!frame.object_of(call.self, "self", L"/Script/G1R.ItemDefinition")) {
                                  return;
                              }
                              // Climbs from the item's own class through its super classes, so the
                              // nearest class with an entry in item_types wins over its parents.
                              // If none has one, the body writes no name.
                              for (auto* cls = call.world.read<const UStruct*>(call.self, Layout::kClass);
                                   cls != nullptr;
                                   cls = call.world.read<const UStruct*>(cls, Layout::kSuperStruct)) {
                                  if (auto type = game.item_types.find(cls); type != game.item_types.end()) {
                                      frame.parms.ReturnValue = World::name(type->second);
                                      return;
                                  }
                              }
                          }});

    game.define_function(
        L"/Script/G1R.DataModuleLibrary",
        {L"GetContainerDataModule", sizeof(GetContainerDataModuleParms), 8, [&game](Call& call) {
             NativeFrame<GetContainerDataModuleParms> frame(call, game);
             frame.zeroed(&frame.parms.ReturnValue, 8, "ReturnValue");
             // The object to check is the Actor argument, not self as in the other functions.
             if (!frame.object_of(frame.parms.Actor, "Actor", L"/Script/Engine.Actor", true)) {
                 return;
             }
             const ActorRecord* actor = game.record(frame.parms.Actor);
             // An actor without a record and one whose record has no container both answer null.
             frame.parms.ReturnValue = actor != nullptr ? actor->container : nullptr;
         }});

    using Type = ParamField::Type;
    game.describe(L"/Script/G1R.GothicCharacter:IsDead", {{"ReturnValue", 0, Type::Bool, true}});
    game.describe(L"/Script/G1R.GothicCharacter:IsDefeated", {{"ReturnValue", 0, Type::Bool, true}});
    game.describe(L"/Script/G1R.GothicCharacter:GetInventory", {{"ReturnValue", 0, Type::Object, true}});
    // The filter is left out of the description, which covers only the returned array at offset 0.
    game.describe(L"/Script/G1R.InventoryComponent:GetItems",
                  {{"ReturnValue", offsetof(GetItemsParms, Data), Type::ItemArray, true}});
    game.describe(L"/Script/G1R.ItemDefinition:GetItemType", {{"ReturnValue", 0, Type::Name, true}});
    game.describe(L"/Script/G1R.DataModuleLibrary:GetContainerDataModule",
                  {{"Actor", offsetof(GetContainerDataModuleParms, Actor), Type::Object},
                   {"ReturnValue", offsetof(GetContainerDataModuleParms, ReturnValue), Type::Object, true}});
}

} // namespace Lanternwick::Sim
