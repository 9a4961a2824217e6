// Base class of every C++ mod the host loads. The mod names itself through the public strings; the host
// drives it through the virtuals, whose defaults (in the host library) do nothing. The virtuals keep the
// host's order.
#pragma once

#include "Common.hpp"
#include "String/StringType.hpp"

#include <vector>

namespace RC {

namespace LuaMadeSimple {
class Lua;
}

class CppUserModBase {
public:
    StringType ModName{};
    StringType ModVersion{};
    StringType ModDescription{};
    StringType ModAuthors{};
    // The host version the mod was built against.
    StringType ModIntendedSDKVersion{};

    RC_UE4SS_API CppUserModBase();
    RC_UE4SS_API virtual ~CppUserModBase();

    RC_UE4SS_API virtual auto on_update() -> void;
    // The engine is up; nothing of the RC::Unreal namespace may be used before this fires.
    RC_UE4SS_API virtual auto on_unreal_init() -> void;
    RC_UE4SS_API virtual auto on_ui_init() -> void;
    RC_UE4SS_API virtual auto on_program_start() -> void;
    RC_UE4SS_API virtual auto on_lua_start(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                           LuaMadeSimple::Lua&, std::vector<LuaMadeSimple::Lua*>&) -> void;
    RC_UE4SS_API virtual auto on_lua_start(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                           std::vector<LuaMadeSimple::Lua*>&) -> void;
    RC_UE4SS_API virtual auto on_lua_stop(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                          LuaMadeSimple::Lua&, std::vector<LuaMadeSimple::Lua*>&) -> void;
    RC_UE4SS_API virtual auto on_lua_stop(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                          std::vector<LuaMadeSimple::Lua*>&) -> void;
    RC_UE4SS_API virtual auto on_dll_load(StringViewType) -> void;
    RC_UE4SS_API virtual auto render_tab() -> void;
    RC_UE4SS_API virtual auto on_lua_start(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                           LuaMadeSimple::Lua&, LuaMadeSimple::Lua*) -> void;
    RC_UE4SS_API virtual auto on_lua_start(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                           LuaMadeSimple::Lua*) -> void;
    RC_UE4SS_API virtual auto on_lua_stop(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                          LuaMadeSimple::Lua&, LuaMadeSimple::Lua*) -> void;
    RC_UE4SS_API virtual auto on_lua_stop(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                          LuaMadeSimple::Lua*) -> void;
    RC_UE4SS_API virtual auto on_cpp_mods_loaded() -> void;
};

} // namespace RC
