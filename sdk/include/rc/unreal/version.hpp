// Engine version the host detected.
#pragma once

#include "rc/api.hpp"

namespace RC::Unreal::Version {
extern RC_API int32 Major;
extern RC_API int32 Minor;
} // namespace RC::Unreal::Version
