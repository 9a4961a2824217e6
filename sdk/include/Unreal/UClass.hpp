// A reflected class.
#pragma once

#include "Unreal/UStruct.hpp"

namespace RC::Unreal {

class RC_UE_API UClass : public UStruct {};

} // namespace RC::Unreal
