// The two entry points the host finds by their plain names.
#include "mod/lanternwick_mod.h"

RC_MOD_EXPORT RC::CppUserModBase* start_mod() {
    return new Lanternwick::LanternwickMod();
}

RC_MOD_EXPORT void uninstall_mod(RC::CppUserModBase* mod) {
    delete mod;
}
