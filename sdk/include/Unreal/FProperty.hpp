// A reflected property.
#pragma once

#include "Unreal/FField.hpp"

namespace RC::Unreal {

class RC_UE_API FProperty : public FField {};

} // namespace RC::Unreal
