// The game folder a run uses, laid out as a real install: <game>/Mods/Lanternwick/dlls/<library>, with
// settings.ini in <game>/Mods/Lanternwick. A temporary folder is removed again when the Install goes, or when
// a signal ends the run; an immutable settings file is made writable again either way.
#pragma once

#include "sim/scenario/stage/signal_cleanup.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Lanternwick::Sim {

class Install {
public:
    // A fresh temporary game folder, or the one given (created when missing, kept afterwards).
    explicit Install(const std::optional<std::filesystem::path>& game_folder);
    ~Install();
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    // The mod library's file name on this platform.
    static std::string library_file_name();

    const std::filesystem::path& game_folder() const { return game_folder_; }
    std::filesystem::path mod_folder() const;
    std::filesystem::path settings_path() const;

    // Copies <source mod folder>/dlls/<library> into the install. Returns an error message on failure.
    std::optional<std::string> place_library(const std::filesystem::path& source_mod_folder);

    // The settings file, as a user would change it. Each change gives the file a last-write time later than
    // the one it had, as an editor's save would.
    void write_settings(const std::string& text);
    bool touch_settings();
    void delete_settings();
    // Takes write permission away (the superuser still writes), or sets the immutable attribute, which stops
    // the superuser too; false gives both back. Nothing on success, or why the file system refused.
    std::optional<std::string> set_settings_read_only(bool read_only, bool immutable);
    std::optional<std::string> read_settings() const;

private:
    void advance_write_time(std::optional<std::filesystem::file_time_type> before);

    void lift_immutable();

    std::filesystem::path game_folder_;
    bool temporary_ = false;
    bool immutable_ = false; // settings.ini carries the immutable attribute
    std::optional<SignalCleanup> signal_cleanup_;
};

} // namespace Lanternwick::Sim
