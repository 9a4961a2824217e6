/*
 * Answers questions about the game build from the game model itself. One check compares a path
 * with the build options; the other two read an object pointer at a fixed offset and have
 * live_of_class confirm what it points to.
 */
#include "sim/scenario/checks/game_build.h"

#include <algorithm>

namespace Lanternwick::Sim {

namespace {

// The classes the served build's functions name: AddOutline's target, and the ownership functions' first
// parameter.
constexpr std::wstring_view kOutlineTargetClass = L"/Script/Engine.PrimitiveComponent";
constexpr std::wstring_view kIdentityClass = L"/Script/G1R.OwnershipIdentityComponent";

// A live object of that class or one below it.
bool live_of_class(Game& game, const UObject* object, std::wstring_view path) {
    const World& world = game.world();
    const UClass* wanted = game.klass(path);
    if (object == nullptr || wanted == nullptr || !world.is_alive(object)) {
        return false;
    }
    // Starts at the object's own class and climbs the superclass links, so a subclass matches too.
    // Null, dead objects and an unknown class path were turned away above, before any memory of
    // the object is read.
    for (const void* at = world.read<const void*>(object, Layout::kClass); at != nullptr;
         at = world.read<const void*>(at, Layout::kSuperStruct)) {
        if (at == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

bool build_lacks(const Game& game, std::wstring_view path) {
    const Game::Options& options = game.options();
    // Either an omission or a parameter change under exactly this path is enough.
    return options.omit.contains(std::wstring(path)) ||
           std::any_of(options.parameter_changes.begin(), options.parameter_changes.end(),
                       [&](const ParameterChange& change) { return change.function == path; });
}

bool target_place_holds(Game& game, UObject* actor) {
    // Characters and other interactive objects keep the target at different offsets, so the kind
    // has to be settled before the read.
    const std::size_t place =
        game.is_character(actor) ? GameLayout::kCharacterTarget : GameLayout::kInteractiveTarget;
    return live_of_class(game, game.world().read<const UObject*>(actor, place), kOutlineTargetClass);
}

// No player, or a dead one, counts as the place not holding.
bool identity_place_holds(Game& game) {
    UObject* player = game.player();
    return player != nullptr && game.world().is_alive(player) &&
           live_of_class(game, game.world().read<const UObject*>(player, GameLayout::kOwnershipIdentity),
                         kIdentityClass);
}

} // namespace Lanternwick::Sim
