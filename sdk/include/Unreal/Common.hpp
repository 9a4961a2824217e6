// Export macro of the host's engine layer, which lives in the host library, and its basic types.
#pragma once

#include "String/StringType.hpp"
#include "Unreal/Core/HAL/Platform.hpp"

#ifndef RC_UE_API
#if defined(_WIN32)
#if defined(RC_UE4SS_EXPORTS)
#define RC_UE_API __declspec(dllexport)
#else
#define RC_UE_API __declspec(dllimport)
#endif
#else
#define RC_UE_API __attribute__((visibility("default")))
#endif
#endif
