// The ownership subsystem: the relation of the player's ownership identity to one world object, a byte the
// model keeps per object. The item form reads the item's world-item definition at 0x2E0, so asking it about
// an item that is not ready (or about something that is not a world item) would crash the game.
#include "sim/game_model/native_frame.h"

namespace Lanternwick::Sim {

using namespace GameLayout;

namespace {

struct OwnershipParms {
    UObject* Identity;
    UObject* Object;
    std::uint8_t ReturnValue;
    std::uint8_t Padding[7];
};
static_assert(sizeof(OwnershipParms) == 24);

constexpr std::wstring_view kIdentity = L"/Script/G1R.OwnershipIdentityComponent";

void answer(Game::Impl& game, Call& call, bool item) {
    NativeFrame<OwnershipParms> frame(call, game);
    frame.zeroed(&frame.parms.ReturnValue, 1, "ReturnValue");
    const bool identity = frame.object_of(frame.parms.Identity, "Identity", kIdentity);
    const bool object = item ? frame.object_of(frame.parms.Object, "Item", L"/Script/G1R.ItemVisualWorld")
                             : frame.object_of(frame.parms.Object, "Object", L"/Script/Engine.Actor");
    if (!identity || !object) {
        return;
    }
    if (item && call.world.read<std::uint64_t>(frame.parms.Object, kItemReadiness) == 0) {
        frame.violation(fmt::format("item {} is not ready (its world-item definition at 0x2E0 is null)",
                                    narrow_text(call.world.object_name(frame.parms.Object))));
        return;
    }
    auto relation = game.relations.find(frame.parms.Object);
    frame.parms.ReturnValue = relation != game.relations.end() ? relation->second : 0;
}

} // namespace

void define_ownership_functions(Game::Impl& game) {
    constexpr std::wstring_view kSubsystem = L"/Script/G1R.OwnershipSubsystem";
    game.define_function(kSubsystem, {L"GetOwnershipRelationOfItemInWorld", sizeof(OwnershipParms), 16,
                                      [&game](Call& call) { answer(game, call, true); }});
    game.define_function(kSubsystem,
                         {L"GetOwnershipRelationOfInteractiveObjectInWorld", sizeof(OwnershipParms), 16,
                          [&game](Call& call) { answer(game, call, false); }});
    using Type = ParamField::Type;
    for (const wchar_t* name :
         {L":GetOwnershipRelationOfItemInWorld", L":GetOwnershipRelationOfInteractiveObjectInWorld"}) {
        game.describe(std::wstring(kSubsystem) + name,
                      {{"Identity", offsetof(OwnershipParms, Identity), Type::Object},
                       {"Object", offsetof(OwnershipParms, Object), Type::Object},
                       {"ReturnValue", offsetof(OwnershipParms, ReturnValue), Type::Byte, true}});
    }
}

} // namespace Lanternwick::Sim
