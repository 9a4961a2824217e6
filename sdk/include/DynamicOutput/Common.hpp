// Export macro of the host's output layer, which lives in the host library.
#pragma once

#ifndef RC_DYNOUT_API
#if defined(_WIN32)
#if defined(RC_UE4SS_EXPORTS)
#define RC_DYNOUT_API __declspec(dllexport)
#else
#define RC_DYNOUT_API __declspec(dllimport)
#endif
#else
#define RC_DYNOUT_API __attribute__((visibility("default")))
#endif
#endif
