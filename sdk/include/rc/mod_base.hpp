// Base class of every C++ mod the host loads. The host drives a mod through these virtuals.
#pragma once

#include "rc/api.hpp"

#include <vector>

namespace RC::LuaMadeSimple {
class Lua;
}

namespace RC {

// Host and mod library must be built against the same declaration: the order of the virtuals fixes
// their vtable slots, and the string members fix the object's layout. Adding, removing or
// reordering either breaks mods built earlier.
class RC_API CppUserModBase {
public:
    StringType ModName;
    StringType ModVersion;
    StringType ModDescription;
    StringType ModAuthors;

    CppUserModBase();
    CppUserModBase(const CppUserModBase&) = delete;
    CppUserModBase& operator=(const CppUserModBase&) = delete;

    // Virtual, so deleting a mod through a CppUserModBase pointer also runs the derived
    // destructor.
    virtual ~CppUserModBase();
    virtual void on_update();
    virtual void on_engine_init();
    virtual void on_ui_init();
    virtual void on_program_start();
    // The on_lua_start overloads differ only in their parameters. A mod that overrides one hides
    // the others from calls made through its own type, while calls through the base still reach
    // them. The vector is a non-const reference, so an override can change the caller's list.
    virtual void on_lua_start(StringViewType mod_name, LuaMadeSimple::Lua& lua, LuaMadeSimple::Lua& main_lua,
                              LuaMadeSimple::Lua& async_lua, std::vector<LuaMadeSimple::Lua*>& hook_luas);
    virtual void on_lua_start(LuaMadeSimple::Lua& lua, LuaMadeSimple::Lua& main_lua,
                              LuaMadeSimple::Lua& async_lua, std::vector<LuaMadeSimple::Lua*>& hook_luas);
    virtual void on_lua_start(StringViewType mod_name, LuaMadeSimple::Lua& lua);
    virtual void on_lua_start(LuaMadeSimple::Lua& lua);
    virtual void on_lua_stop(StringViewType mod_name, LuaMadeSimple::Lua& lua, LuaMadeSimple::Lua& main_lua,
                             LuaMadeSimple::Lua& async_lua, std::vector<LuaMadeSimple::Lua*>& hook_luas);
    virtual void on_lua_stop(LuaMadeSimple::Lua& lua, LuaMadeSimple::Lua& main_lua,
                             LuaMadeSimple::Lua& async_lua, std::vector<LuaMadeSimple::Lua*>& hook_luas);
    virtual void on_lua_stop(StringViewType mod_name, LuaMadeSimple::Lua& lua);
    virtual void on_lua_stop(LuaMadeSimple::Lua& lua);
    virtual void on_dll_load(StringViewType dll_name);
    virtual void render_tab();
    virtual void on_cpp_mods_loaded();
};

} // namespace RC

// Entry points a mod library exports under plain names.
using StartModFn = RC::CppUserModBase* (*)();
using UninstallModFn = void (*)(RC::CppUserModBase*);
