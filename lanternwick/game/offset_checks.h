// The fixed offsets the mod reads game objects at (game/layouts.h) checked against what they must hold, once
// per class, before the first use: an object read there must be of the class the game's reflection names
// for it (AddOutline's target parameter for the outline targets, the ownership functions' first parameter
// for the player's identity). A class whose offset does not hold is said in one line and kept as such for
// the life of the mod object; its objects are not handed to the game.
#pragma once

#include "Unreal/UClass.hpp"
#include "Unreal/UObject.hpp"
#include "host/address_table.h"

#include <cstddef>

namespace Lanternwick {

// The verdict of each class checked, keyed by the class's address.
struct OffsetVerdicts {
    AddressTable<bool> holds;
    // The classes said to hold no object where one must be, while they had no verdict.
    AddressTable<bool> told_empty;
};

// Whether `found`, a usable object read at `offset` of an object of `owner_class`, fits there: an object of
// `expected_class`. Asked of the first object of each class, kept for the class after; `what` names the field
// in the line that says a class does not hold. With no expected class (the reflection named none, or could
// not be read) every class holds, as before the check.
bool offset_holds(OffsetVerdicts& verdicts, RC::Unreal::UClass* owner_class, std::size_t offset,
                  RC::Unreal::UObject* found, RC::Unreal::UClass* expected_class, const wchar_t* what);

// An object of `owner_class` holds no usable object at `offset`, where one of `expected_class` must be: what
// a field moved to where the game keeps nothing looks like. Said once per class that has no verdict yet; no
// verdict is kept, so that objects of the class that do hold one are still checked, and the empty ones are
// left out by their callers.
void note_empty_place(OffsetVerdicts& verdicts, RC::Unreal::UClass* owner_class, std::size_t offset,
                      RC::Unreal::UClass* expected_class, const wchar_t* what);

} // namespace Lanternwick
