// The two entry points the host finds by their plain names.
#include "mod/lanternwick_mod.h"

#if defined(_WIN32)
#define LWK_EXPORT extern "C" __declspec(dllexport)
#else
#define LWK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

LWK_EXPORT RC::CppUserModBase* start_mod() {
    return new Lanternwick::LanternwickMod();
}

LWK_EXPORT void uninstall_mod(RC::CppUserModBase* mod) {
    delete mod;
}
