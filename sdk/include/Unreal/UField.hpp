// A reflected field that is an object (functions, and properties before engine 4.25).
#pragma once

#include "Unreal/UObject.hpp"

namespace RC::Unreal {

class RC_UE_API UField : public UObject {};

} // namespace RC::Unreal
