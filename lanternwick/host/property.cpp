// Property lookup up the super chain. No guard: callers pass the class of an actor that has just passed
// is_usable, and classes live as long as the game.
#include "host/property.h"

#include "Unreal/FProperty.hpp"

namespace Lanternwick {

bool find_property(RC::Unreal::UStruct* strct, std::wstring_view name) {
    bool found = false;
    for (RC::Unreal::UStruct* level = strct; level != nullptr && !found; level = level->GetSuperStruct()) {
        level->ForEachProperty([&](RC::Unreal::FProperty* property) {
            found = property->GetName() == name;
            return found ? RC::LoopAction::Break : RC::LoopAction::Continue;
        });
    }
    return found;
}

} // namespace Lanternwick
