// What a game build later than the one the mod serves means for the rules, read from the game model's truth:
// which functions the mod finds as it must call them, and whether the fixed places the served build keeps
// the outline targets and the player's ownership identity at still hold them. A function whose parameters
// are not the served build's is left uncalled as if the build lacked it; the objects of a class that keeps
// another object where its outline target belongs are never outlined by the mod; and a player whose
// identity is not where the served build keeps it is asked no ownership question.
#pragma once

#include "sim/game_model/game.h"

#include <string_view>

namespace Lanternwick::Sim {

// The build lacks the class, function or default object as the mod finds it: left out, or a function the
// build reflects with other parameters than the served build declares.
bool build_lacks(const Game& game, std::wstring_view path);

// The served build's place of the actor's outline target holds an object AddOutline takes.
bool target_place_holds(Game& game, UObject* actor);

// The served build's place of the player's ownership identity holds an ownership identity.
bool identity_place_holds(Game& game);

} // namespace Lanternwick::Sim
