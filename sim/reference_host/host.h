// The reference mod host: loads a mod library from its install folder through its two exports, calls its
// engine-init handler, runs the engine tick and its post callbacks, and sends each log line to standard
// output and to a log file (UTF-8, as formatted). Constructing a Host binds it and its world as the current
// ones for the host interface until it is destroyed.
#pragma once

#include "Mod/CppUserModBase.hpp"
#include "Unreal/Hooks/Hooks.hpp"
#include "sim/engine/world.h"
#include "sim/reference_host/mod_library.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lanternwick::Sim {

class SIM_API Host {
public:
    struct Options {
        bool echo_stdout = false;                      // print each log line to standard output
        std::optional<std::filesystem::path> log_file; // also append each line to this file
        std::function<std::string()> echo_stamp{};     // put before each line echoed to standard output
    };

    Host(World& world, Options options);
    explicit Host(World& world);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* current();
    World& world();

    // --- output
    void send_line(std::wstring_view line);
    // Every line sent so far, as formatted (each normally ends with a line feed).
    const std::vector<std::wstring>& log() const;
    // Lines that contain the text.
    std::size_t count_lines_containing(std::wstring_view text) const;
    // Extra observer of each line (the scenario runner's trace uses it).
    void set_line_observer(std::function<void(std::wstring_view)> observer);

    // --- engine tick
    RC::Unreal::Hook::GlobalCallbackId
    register_tick_callback(RC::Unreal::Hook::EngineTickCallbackWithData callback,
                           RC::Unreal::Hook::FCallbackOptions options);
    bool unregister_callback(RC::Unreal::Hook::GlobalCallbackId id);
    // When set, the next registrations fail (return ERROR_ID).
    void set_tick_registration_fails(bool fails);
    std::size_t tick_callback_count() const;
    const std::vector<RC::Unreal::Hook::FCallbackOptions>& registered_options() const;
    // Runs every registered tick callback once, in registration order, and measures them.
    void tick();
    // What the callbacks of one tick cost the calling thread.
    struct TickCost {
        // The processor time that was the mod's own: all of it but the engine's calls, which the real
        // engine does in its own way.
        std::uint64_t own_ns() const { return cpu_ns - std::min(cpu_ns, engine_ns); }

        std::uint64_t tick = 0;      // the host's count of its ticks, from 1
        std::uint64_t cpu_ns = 0;    // processor time of the tick's callbacks
        std::uint64_t game_ns = 0;   // the part of it inside the game's functions, by the wall clock (the
                                     // world's native time)
        std::uint64_t engine_ns = 0; // the game's functions and the reference engine's record keeping
                                     // around each call, by the wall clock
    };
    // The tick whose callbacks took the most of the mod's own processor time so far (the first of equals);
    // nothing until a tick ran a callback.
    std::optional<TickCost> worst_tick() const;

    // --- keys (process-wide, like the operating system's)
    static void set_key_down(std::uint32_t virtual_key, bool down);
    static bool key_down(std::uint32_t virtual_key);
    // Whether the game's window has the focus; a new host starts with it in front.
    static void set_focus(bool focused);
    static bool has_focus();

    // --- the mod
    // Loads <mod_folder>/dlls/main.so (main.dll on Windows) and resolves start_mod and uninstall_mod.
    // Returns an error message, or nothing on success.
    std::optional<std::string> load_mod(const std::filesystem::path& mod_folder);
    // Uses entry points that are already linked in (tests).
    void use_entry_points(StartModFn start, UninstallModFn uninstall);
    void start_mod();
    void engine_init();
    void uninstall_mod();
    // Unloads the mod's library after uninstall_mod, as the real host does. Hooks the mod registered stay
    // with the game, which goes on calling them; when the library really left the process, the world is told
    // where its code was. Returns whether the library left (false also when none was loaded).
    bool unload_mod();
    RC::CppUserModBase* mod() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Lanternwick::Sim
