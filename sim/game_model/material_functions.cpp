// The engine's material library, as far as the mod uses it: scalar and vector parameters of a material
// parameter collection, kept by the model so that tests and the runner can read them back.
#include "sim/game_model/native_frame.h"

namespace Lanternwick::Sim {

namespace {

struct SetScalarParms {
    UObject* WorldContextObject;
    UObject* Collection;
    FName ParameterName;
    float ParameterValue;
    std::uint32_t Padding;
};
static_assert(sizeof(SetScalarParms) == 32);

struct SetVectorParms {
    UObject* WorldContextObject;
    UObject* Collection;
    FName ParameterName;
    Colour ParameterValue;
};
static_assert(sizeof(SetVectorParms) == 40);

constexpr std::wstring_view kCollectionClass = L"/Script/Engine.MaterialParameterCollection";

// The engine looks the world up through the context object and ignores the call when there is none; a
// collection of another class would be misread, so it must be a collection. An unknown parameter name is
// only warned about by the engine: nothing is written.
template <typename Parms, typename Write>
void set_parameter(Game::Impl& game, Call& call, Write write) {
    NativeFrame<Parms> frame(call, game);
    const bool context = frame.object(frame.parms.WorldContextObject, "WorldContextObject", true);
    const bool collection = frame.object_of(frame.parms.Collection, "Collection", kCollectionClass, true);
    if (!context || !collection) {
        return;
    }
    auto state = game.collections.find(frame.parms.Collection);
    if (state == game.collections.end()) {
        return;
    }
    if (write(state->second, World::name_text(frame.parms.ParameterName), frame.parms.ParameterValue)) {
        ++state->second.writes;
    }
}

} // namespace

void define_material_functions(Game::Impl& game) {
    constexpr std::wstring_view kLibrary = L"/Script/Engine.KismetMaterialLibrary";
    game.define_function(
        kLibrary,
        {L"SetScalarParameterValue", sizeof(SetScalarParms), sizeof(SetScalarParms), [&game](Call& call) {
             set_parameter<SetScalarParms>(game, call,
                                           [](CollectionState& state, const std::wstring& name, float value) {
                                               auto found = state.scalars.find(name);
                                               if (found == state.scalars.end()) {
                                                   return false;
                                               }
                                               found->second = value;
                                               return true;
                                           });
         }});
    game.define_function(
        kLibrary,
        {L"SetVectorParameterValue", sizeof(SetVectorParms), sizeof(SetVectorParms), [&game](Call& call) {
             set_parameter<SetVectorParms>(
                 game, call, [](CollectionState& state, const std::wstring& name, const Colour& value) {
                     auto found = state.vectors.find(name);
                     if (found == state.vectors.end()) {
                         return false;
                     }
                     found->second = value;
                     return true;
                 });
         }});

    using Type = ParamField::Type;
    game.describe(std::wstring(kLibrary) + L":SetScalarParameterValue",
                  {{"WorldContextObject", offsetof(SetScalarParms, WorldContextObject), Type::Object},
                   {"Collection", offsetof(SetScalarParms, Collection), Type::Object},
                   {"ParameterName", offsetof(SetScalarParms, ParameterName), Type::Name},
                   {"ParameterValue", offsetof(SetScalarParms, ParameterValue), Type::Float}});
    game.describe(std::wstring(kLibrary) + L":SetVectorParameterValue",
                  {{"WorldContextObject", offsetof(SetVectorParms, WorldContextObject), Type::Object},
                   {"Collection", offsetof(SetVectorParms, Collection), Type::Object},
                   {"ParameterName", offsetof(SetVectorParms, ParameterName), Type::Name},
                   {"ParameterValue", offsetof(SetVectorParms, ParameterValue), Type::Colour}});
}

} // namespace Lanternwick::Sim
