// Engine functions the mod calls on actors: an actor's location, a pawn's controller and a controller's view
// target, each answered from the fields the model keeps in the object's memory.
#include "sim/game_model/native_frame.h"

namespace Lanternwick::Sim {

using namespace GameLayout;

namespace {

// Vec3 is three doubles, so the result fills the whole block, bytes 0 to 24; the reflected row and
// the describe call for K2_GetActorLocation use the same offset 0 and must change together with
// this struct.
struct GetActorLocationParms {
    Vec3 ReturnValue;
};
static_assert(sizeof(GetActorLocationParms) == 24);

// GetController and GetViewTarget: one returned object reference.
struct ObjectResultParms {
    UObject* ReturnValue;
};
static_assert(sizeof(ObjectResultParms) == 8);

} // namespace

// Each function takes two steps: define_function gives it a block size and a native body, and
// describe names its parameters under the class path and function name joined by a colon. The
// bodies capture game by reference, so it must outlive every call to them.
void define_engine_functions(Game::Impl& game) {
    game.define_function(L"/Script/Engine.Actor",
                         {L"K2_GetActorLocation", sizeof(GetActorLocationParms), 0, [&game](Call& call) {
                              NativeFrame<GetActorLocationParms> frame(call, game);
                              // This comes before the check of self, so the result field is
                              // examined even in a call whose self is then turned away.
                              frame.zeroed(&frame.parms.ReturnValue, sizeof(Vec3), "ReturnValue");
                              // Leaving here keeps the raw read below from touching memory that is
                              // not an actor's; ReturnValue then stays as the caller passed it in.
                              if (!frame.object_of(call.self, "self", L"/Script/Engine.Actor")) {
                                  return;
                              }
                              frame.parms.ReturnValue = call.world.read<Vec3>(call.self, kActorLocation);
                          }});

    game.define_function(L"/Script/Engine.Pawn",
                         {L"GetController", sizeof(ObjectResultParms), 0, [&game](Call& call) {
                              NativeFrame<ObjectResultParms> frame(call, game);
                              frame.zeroed(&frame.parms.ReturnValue, 8, "ReturnValue");
                              if (!frame.object_of(call.self, "self", L"/Script/Engine.Pawn")) {
                                  return;
                              }
                              frame.parms.ReturnValue = call.world.read<UObject*>(call.self, kController);
                          }});

    game.define_function(L"/Script/Engine.Controller",
                         {L"GetViewTarget", sizeof(ObjectResultParms), 0, [&game](Call& call) {
                              NativeFrame<ObjectResultParms> frame(call, game);
                              frame.zeroed(&frame.parms.ReturnValue, 8, "ReturnValue");
                              if (!frame.object_of(call.self, "self", L"/Script/Engine.Controller")) {
                                  return;
                              }
                              // This is the field Game::set_view_target writes, read afresh on
                              // every call, so a changed target shows at the next call and a null
                              // one is handed on as null.
                              frame.parms.ReturnValue = call.world.read<UObject*>(call.self, kViewTarget);
                          }});

    using Type = ParamField::Type;
    game.describe(L"/Script/Engine.Actor:K2_GetActorLocation", {{"ReturnValue", 0, Type::Vector, true}});
    game.describe(L"/Script/Engine.Pawn:GetController", {{"ReturnValue", 0, Type::Object, true}});
    game.describe(L"/Script/Engine.Controller:GetViewTarget", {{"ReturnValue", 0, Type::Object, true}});
}

} // namespace Lanternwick::Sim
