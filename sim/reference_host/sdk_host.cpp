// The host's mod base, log output and engine-tick hooks, on the current host.
#include "sim/reference_host/host.h"

#include "DynamicOutput/Output.hpp"
#include "Mod/CppUserModBase.hpp"

#include <fmt/xchar.h>

namespace RC {

// Like the host, a mod that names no host version is taken to be built against this one.
CppUserModBase::CppUserModBase() {
    // Only an empty version is filled in, so a version already set by this point is kept. Parts 3,
    // 0 and 1, for example, would be joined as 3.0.1.
    if (ModIntendedSDKVersion.empty()) {
        ModIntendedSDKVersion = fmt::format(L"{}.{}.{}", UE4SS_LIB_VERSION_MAJOR, UE4SS_LIB_VERSION_MINOR,
                                            UE4SS_LIB_VERSION_HOTFIX);
    }
}
CppUserModBase::~CppUserModBase() = default;
// The hooks from here on have empty bodies, so a mod that does not override one simply does
// nothing at that point.
auto CppUserModBase::on_update() -> void {}
auto CppUserModBase::on_unreal_init() -> void {}
auto CppUserModBase::on_ui_init() -> void {}
auto CppUserModBase::on_program_start() -> void {}
// The Lua hooks come in two families told apart by their last parameter: these take a vector of
// Lua states, the later ones a single pointer. Each family has a form with a leading string and
// one without, and every signature needs its own definition.
auto CppUserModBase::on_lua_start(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                  LuaMadeSimple::Lua&, std::vector<LuaMadeSimple::Lua*>&) -> void {}
auto CppUserModBase::on_lua_start(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                  std::vector<LuaMadeSimple::Lua*>&) -> void {}
auto CppUserModBase::on_lua_stop(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                 LuaMadeSimple::Lua&, std::vector<LuaMadeSimple::Lua*>&) -> void {}
auto CppUserModBase::on_lua_stop(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                 std::vector<LuaMadeSimple::Lua*>&) -> void {}
auto CppUserModBase::on_dll_load(StringViewType) -> void {}
auto CppUserModBase::render_tab() -> void {}
auto CppUserModBase::on_lua_start(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                  LuaMadeSimple::Lua&, LuaMadeSimple::Lua*) -> void {}
auto CppUserModBase::on_lua_start(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                  LuaMadeSimple::Lua*) -> void {}
auto CppUserModBase::on_lua_stop(StringViewType, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                 LuaMadeSimple::Lua&, LuaMadeSimple::Lua*) -> void {}
auto CppUserModBase::on_lua_stop(LuaMadeSimple::Lua&, LuaMadeSimple::Lua&, LuaMadeSimple::Lua&,
                                 LuaMadeSimple::Lua*) -> void {}
auto CppUserModBase::on_cpp_mods_loaded() -> void {}

namespace Output {
// With no host there are no output devices, and the line goes nowhere.
auto send(File::StringViewType content) -> void {
    // The current host is looked up on each call and not kept, so a line goes to whichever host is
    // current when it is sent.
    if (auto* host = Lanternwick::Sim::Host::current()) {
        host->send_line(content);
    }
}
} // namespace Output

namespace Unreal::Hook {
// Without a host the callback is dropped and ERROR_ID returned, so a caller has to compare the id
// before relying on the hook. With one, the callback and its options are moved on to the host,
// which supplies the id.
GlobalCallbackId RegisterEngineTickPostCallback(EngineTickCallbackWithData Callback,
                                                FCallbackOptions Options) {
    auto* host = Lanternwick::Sim::Host::current();
    return host != nullptr ? host->register_tick_callback(std::move(Callback), std::move(Options)) : ERROR_ID;
}

// With no current host there is nothing to remove and the answer is false, the host's own answer
// being passed on otherwise.
bool UnregisterCallback(GlobalCallbackId Id) {
    auto* host = Lanternwick::Sim::Host::current();
    return host != nullptr && host->unregister_callback(Id);
}
} // namespace Unreal::Hook

} // namespace RC
