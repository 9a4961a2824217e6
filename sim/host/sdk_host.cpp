// The host's mod base, log output and engine-tick hooks, on the current host.
#include "sim/host/host.h"

namespace RC {

// Supplies the functions a mod links against and passes its log lines and tick callbacks to the
// simulator's current host. The mod base's handlers are empty, so a mod overrides just those it
// needs. The free functions look up Host::current() at each call and keep no state of their own.
CppUserModBase::CppUserModBase() = default;
CppUserModBase::~CppUserModBase() = default;
void CppUserModBase::on_update() {}
void CppUserModBase::on_engine_init() {}
void CppUserModBase::on_ui_init() {}
void CppUserModBase::on_program_start() {}
// The overloads do not forward to one another, so an override receives only calls made with its
// own parameter list.
void CppUserModBase::on_lua_start(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                  LuaMadeSimple::Lua&, std::vector<LuaMadeSimple::Lua*>&) {}
void CppUserModBase::on_lua_start(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                  std::vector<LuaMadeSimple::Lua*>&) {}
void CppUserModBase::on_lua_start(StringViewType, LuaMadeSimple::Lua&) {}
void CppUserModBase::on_lua_start(LuaMadeSimple::Lua&) {}
void CppUserModBase::on_lua_stop(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                 LuaMadeSimple::Lua&, std::vector<LuaMadeSimple::Lua*>&) {}
void CppUserModBase::on_lua_stop(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                 std::vector<LuaMadeSimple::Lua*>&) {}
void CppUserModBase::on_lua_stop(StringViewType, LuaMadeSimple::Lua&) {}
void CppUserModBase::on_lua_stop(LuaMadeSimple::Lua&) {}
void CppUserModBase::on_dll_load(StringViewType) {}
void CppUserModBase::render_tab() {}
void CppUserModBase::on_cpp_mods_loaded() {}

namespace Output {
// With no host there are no output devices, and the line goes nowhere.
void send_line(StringViewType line) {
    if (auto* host = Lanternwick::Sim::Host::current()) {
        host->send_line(line);
    }
}
} // namespace Output

namespace Unreal::Hook {
// Returns 0 when no host is current; the callback is then dropped and will not be picked up by a
// host created later.
uint64 RegisterEngineTickPostCallback(EngineTickCallback callback, FCallbackOptions options) {
    auto* host = Lanternwick::Sim::Host::current();
    return host != nullptr ? host->register_tick_callback(std::move(callback), std::move(options)) : 0;
}

// The id is looked up in the host that is current now, so it has to be the one that issued it.
// False when there is none.
bool UnregisterCallback(uint64 id) {
    auto* host = Lanternwick::Sim::Host::current();
    return host != nullptr && host->unregister_callback(id);
}
} // namespace Unreal::Hook

} // namespace RC
