// The reference mod host: output devices, engine-tick callbacks and the mod's life.
#include "sim/reference_host/host.h"

#include "sim/reference_host/mod_library.h"
#include "sim/reference_host/thread_time.h"
#include "sim/reference_host/utf8.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <utility>

namespace Lanternwick::Sim {

namespace {
// Runs a mod inside the simulated game, from loading its library to unloading it, and records what
// it logs and costs. The usual order is load_mod() or use_entry_points(), start_mod(),
// engine_init(), repeated tick() calls, uninstall_mod() and unload_mod(); the destructor does the
// last two if they are still due. While the mod runs, its calls find their host through this
// pointer. Hosts nest: each one remembers the host before it and restores it, so they must be
// destroyed in reverse order of construction.
Host* g_current_host = nullptr;

struct TickCallback {
    RC::Unreal::Hook::EngineTickCallbackWithData callback;
    RC::Unreal::Hook::FCallbackOptions options;
    // Cleared on unregistering, so that a tick already under way, which holds its own copy of the
    // list, skips the entry.
    bool active = true;
};
} // namespace

struct Host::Impl {
    Impl(World& w, Options o) : world(w), options(std::move(o)), binding(w) {}

    World& world;
    Options options;
    // Lives as long as the Impl, so the world stays bound while the destructor uninstalls the mod.
    ScopedWorld binding;
    Host* previous_host = nullptr;

    std::vector<std::wstring> log;
    std::function<void(std::wstring_view)> observer;
    std::ofstream log_file;

    // shared: a callback that unregisters itself while it runs must stay alive until it returns
    std::map<std::uint64_t, std::shared_ptr<TickCallback>> callbacks;
    // Options of each successful registration, kept after the callback is unregistered;
    // `callbacks` holds just the live ones.
    std::vector<RC::Unreal::Hook::FCallbackOptions> registered;
    std::uint64_t next_callback_id = 1;
    bool registration_fails = false;
    std::uint64_t ticks = 0;
    std::optional<TickCost> worst_tick;

    void* library = nullptr;
    std::filesystem::path library_file;
    // Filled at load time, because the range can no longer be looked up once the library is gone.
    std::pair<const void*, const void*> library_range{nullptr, nullptr};
    StartModFn start = nullptr;
    UninstallModFn uninstall = nullptr;
    RC::CppUserModBase* mod = nullptr;
};

Host::Host(World& world) : Host(world, Options{}) {}

Host::Host(World& world, Options options) : impl_(std::make_unique<Impl>(world, std::move(options))) {
    if (impl_->options.log_file) {
        // Append keeps the lines of earlier runs, and binary keeps line feeds as sent. If the open
        // fails, send_line() finds the file closed and skips it.
        impl_->log_file.open(*impl_->options.log_file, std::ios::binary | std::ios::app);
    }
    impl_->previous_host = g_current_host;
    g_current_host = this;
    set_focus(true);
}

Host::~Host() {
    if (impl_->mod != nullptr) {
        uninstall_mod();
    }
    // The stored callbacks may hold code and data of the mod's library, so they are destroyed
    // before it is closed.
    impl_->callbacks.clear();
    if (impl_->library != nullptr) {
        unload_mod();
    } else if (impl_->library_file.empty()) {
        // Entry points linked into this process: their hooks can go with the host.
        impl_->world.clear_post_hooks();
    }
    // Restored last, so that lines the mod sends while it is uninstalled still reach this host.
    g_current_host = impl_->previous_host;
}

Host* Host::current() {
    return g_current_host;
}

World& Host::world() {
    return impl_->world;
}

// The line enters the log before the observer runs, so an observer that reads log() sees it there.
// The stamp goes to standard output alone, and both outputs are flushed per line so that a crash
// in the mod does not lose the last ones.
void Host::send_line(std::wstring_view line) {
    impl_->log.emplace_back(line);
    if (impl_->observer) {
        impl_->observer(line);
    }
    if (impl_->options.echo_stdout || impl_->log_file.is_open()) {
        const std::string text = to_utf8(line);
        if (impl_->options.echo_stdout) {
            if (impl_->options.echo_stamp) {
                const std::string stamp = impl_->options.echo_stamp();
                std::fwrite(stamp.data(), 1, stamp.size(), stdout);
            }
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
        if (impl_->log_file.is_open()) {
            impl_->log_file << text;
            impl_->log_file.flush();
        }
    }
}

const std::vector<std::wstring>& Host::log() const {
    return impl_->log;
}

std::size_t Host::count_lines_containing(std::wstring_view text) const {
    std::size_t count = 0;
    for (const std::wstring& line : impl_->log) {
        count += line.find(text) != std::wstring::npos ? 1 : 0;
    }
    return count;
}

void Host::set_line_observer(std::function<void(std::wstring_view)> observer) {
    impl_->observer = std::move(observer);
}

RC::Unreal::Hook::GlobalCallbackId
Host::register_tick_callback(RC::Unreal::Hook::EngineTickCallbackWithData callback,
                             RC::Unreal::Hook::FCallbackOptions options) {
    // A refused registration uses up no id and leaves no trace in `registered`.
    if (impl_->registration_fails || !callback) {
        return RC::Unreal::Hook::ERROR_ID;
    }
    const std::uint64_t id = impl_->next_callback_id++;
    // Copied here before the next statement moves `options` away.
    impl_->registered.push_back(options);
    impl_->callbacks.emplace(
        id, std::make_shared<TickCallback>(TickCallback{std::move(callback), std::move(options)}));
    return id;
}

// False for an id that is unknown or already removed. During a tick this is still allowed: tick()
// shares ownership of the entry, so erasing it does not destroy a callback that is running.
bool Host::unregister_callback(RC::Unreal::Hook::GlobalCallbackId id) {
    auto it = impl_->callbacks.find(id);
    if (it == impl_->callbacks.end()) {
        return false;
    }
    it->second->active = false;
    impl_->callbacks.erase(it);
    return true;
}

void Host::set_tick_registration_fails(bool fails) {
    impl_->registration_fails = fails;
}

std::size_t Host::tick_callback_count() const {
    return impl_->callbacks.size();
}

const std::vector<RC::Unreal::Hook::FCallbackOptions>& Host::registered_options() const {
    return impl_->registered;
}

void Host::tick() {
    ++impl_->ticks;
    // Callbacks registered during this tick run from the next one on.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<TickCallback>>> due(impl_->callbacks.begin(),
                                                                             impl_->callbacks.end());
    // The tick has been counted by now: after three ticks without callbacks, the first measured
    // one is number 4.
    if (due.empty()) {
        return;
    }
    const std::uint64_t cpu_start = ThreadTime::cpu_nanoseconds();
    const std::uint64_t game_start = impl_->world.native_nanoseconds();
    const std::uint64_t engine_start = impl_->world.engine_call_nanoseconds();
    for (auto& [id, entry] : due) {
        // An earlier callback of this same tick may have unregistered this one.
        if (!entry->active) {
            continue;
        }
        // Removed before the call, so it is gone even if the callback throws, and a nested tick()
        // would not run it again.
        if (entry->options.bOnce) {
            unregister_callback(id);
        }
        RC::Unreal::Hook::TCallbackIterationData<void> data;
        try {
            entry->callback(data, nullptr, 1.0f / 60.0f, false);
        } catch (const std::exception& error) {
            // A std::exception becomes a violation of the world, and the remaining callbacks still
            // run.
            impl_->world.violation(
                fmt::format("tick callback {} let an exception out: {}", id, error.what()));
        }
    }
    const TickCost cost{impl_->ticks, ThreadTime::cpu_nanoseconds() - cpu_start,
                        impl_->world.native_nanoseconds() - game_start,
                        impl_->world.engine_call_nanoseconds() - engine_start};
    // Compares the mod's own time, not the total: 900 ns with 300 in the engine counts as 600, and
    // a later tick of 1000 ns with 500 in the engine does not replace it.
    if (!impl_->worst_tick || cost.own_ns() > impl_->worst_tick->own_ns()) {
        impl_->worst_tick = cost;
    }
}

std::optional<Host::TickCost> Host::worst_tick() const {
    return impl_->worst_tick;
}

std::optional<std::string> Host::load_mod(const std::filesystem::path& mod_folder) {
    const std::filesystem::path file = mod_folder / "dlls" / ModLibrary::file_name();
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) {
        return "mod library not found: " + file.string();
    }
    std::string error;
    void* library = ModLibrary::open(file, error);
    if (library == nullptr) {
        return "mod library " + file.string() + " could not be loaded: " + error;
    }
    auto start = reinterpret_cast<StartModFn>(ModLibrary::find_export(library, "start_mod"));
    auto uninstall = reinterpret_cast<UninstallModFn>(ModLibrary::find_export(library, "uninstall_mod"));
    // With both exports missing, the message names start_mod. Nothing in the host has changed yet,
    // so a failed load leaves an earlier mod as it was.
    if (start == nullptr || uninstall == nullptr) {
        ModLibrary::close(library);
        return "mod library " + file.string() + " does not export " +
               (start == nullptr ? "start_mod" : "uninstall_mod");
    }
    // Checked after the open, so a missing file or export is reported first. The system counts
    // references per library, so closing here gives up just this call's one, even if both loads
    // were of the same file.
    if (impl_->library != nullptr) {
        // The previous library stays loaded until the host goes: the game may still run its hooks.
        ModLibrary::close(library);
        return "a mod library is already loaded";
    }
    impl_->library = library;
    impl_->library_file = file;
    impl_->library_range = ModLibrary::address_range(reinterpret_cast<const void*>(start));
    use_entry_points(start, uninstall);
    return std::nullopt;
}

// Leaves `library` and `library_file` alone; an empty `library_file` is how the destructor
// recognises linked-in entry points.
void Host::use_entry_points(StartModFn start, UninstallModFn uninstall) {
    impl_->start = start;
    impl_->uninstall = uninstall;
}

// Does nothing without an entry point or while a mod is live, so a repeated call does not create a
// second mod.
void Host::start_mod() {
    if (impl_->start != nullptr && impl_->mod == nullptr) {
        impl_->mod = impl_->start();
    }
}

void Host::engine_init() {
    if (impl_->mod != nullptr) {
        impl_->mod->on_unreal_init();
    }
}

void Host::uninstall_mod() {
    if (impl_->uninstall != nullptr && impl_->mod != nullptr) {
        // `mod` is cleared before the call, so uninstall_mod() called again from inside it does
        // nothing and the mod is not destroyed twice.
        impl_->uninstall(std::exchange(impl_->mod, nullptr));
    }
}

bool Host::unload_mod() {
    if (impl_->library == nullptr) {
        return false;
    }
    if (impl_->mod != nullptr) {
        uninstall_mod();
    }
    ModLibrary::close(std::exchange(impl_->library, nullptr));
    // The entry points lay in the closed library, so start_mod() must not reach them again.
    impl_->start = nullptr;
    impl_->uninstall = nullptr;
    // Something else may still hold the library. Its code is then still in place, so the world is
    // not told that it went. `library_file` stays set, which keeps the destructor from clearing
    // the hooks.
    if (ModLibrary::is_loaded(impl_->library_file)) {
        return false;
    }
    impl_->world.code_unloaded(impl_->library_range.first, impl_->library_range.second);
    return true;
}

RC::CppUserModBase* Host::mod() const {
    return impl_->mod;
}

} // namespace Lanternwick::Sim
