// Export macro of the host library's own classes (the mod base).
#pragma once

#ifndef RC_UE4SS_API
#if defined(_WIN32)
#if defined(RC_UE4SS_EXPORTS)
#define RC_UE4SS_API __declspec(dllexport)
#else
#define RC_UE4SS_API __declspec(dllimport)
#endif
#else
#define RC_UE4SS_API __attribute__((visibility("default")))
#endif
#endif
