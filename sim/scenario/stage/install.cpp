/*
 * Makes a temporary game folder or adopts a given one, copies the mod library into it and changes
 * settings.ini as a user would. Writing and touching read the file's write time first and hand it
 * to advance_write_time, which moves the new time forward when the clock has not. The immutable_
 * flag remembers an attribute set here; writing, deleting, giving permissions back and the
 * destructor lift it first, since the file refuses those changes while it is on.
 */
#include "sim/scenario/stage/install.h"

#include "sim/scenario/stage/immutable_attribute.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

namespace {

// Empty when the time cannot be read, as for a missing file; advance_write_time then has nothing
// to compare and leaves the file alone.
std::optional<fs::file_time_type> write_time(const fs::path& path) {
    std::error_code error;
    auto time = fs::last_write_time(path, error);
    return error ? std::nullopt : std::optional<fs::file_time_type>(time);
}

} // namespace

Install::Install(const std::optional<fs::path>& game_folder) {
    if (game_folder) {
        game_folder_ = fs::absolute(*game_folder);
    } else {
        std::random_device entropy;
        // create_directory returns false for a directory that exists, so a name in use is not
        // adopted: another is drawn, up to 100 times.
        for (int attempt = 0; attempt < 100 && game_folder_.empty(); ++attempt) {
            std::ostringstream name;
            name << "lanternwick-sim-" << std::hex << entropy() << entropy();
            fs::path candidate = fs::temp_directory_path() / name.str();
            if (fs::create_directory(candidate)) {
                game_folder_ = candidate;
                // Set for a folder made here and not for a given one, so that the destructor
                // removes nothing the caller owns.
                temporary_ = true;
            }
        }
        if (game_folder_.empty()) {
            throw std::runtime_error("could not create a temporary game folder");
        }
    }
    fs::create_directories(mod_folder() / "dlls");
    // Comes last because settings_path() is built from game_folder_, which has its final value
    // only now.
    signal_cleanup_.emplace(game_folder_, temporary_, settings_path());
}

Install::~Install() {
    lift_immutable();
    if (temporary_) {
        std::error_code ignored;
        // Some systems refuse to delete a read-only file. The error codes keep both calls from
        // throwing out of the destructor.
        fs::permissions(settings_path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(game_folder_, ignored);
    }
    // Only now: a signal until here still finds its handler, which finishes the removal.
    signal_cleanup_.reset();
}

std::string Install::library_file_name() {
#if defined(_WIN32)
    return "main.dll";
#else
    return "main.so";
#endif
}

fs::path Install::mod_folder() const {
    return game_folder_ / "Mods" / "Lanternwick";
}

fs::path Install::settings_path() const {
    return mod_folder() / "settings.ini";
}

std::optional<std::string> Install::place_library(const fs::path& source_mod_folder) {
    const fs::path source = source_mod_folder / "dlls" / library_file_name();
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
        return "mod library not found: " + source.string();
    }
    const fs::path target = mod_folder() / "dlls" / library_file_name();
    // When the source is the install's own mod folder, both paths name one file, and copying it
    // onto itself would be an error. A missing target makes this call return false, and the copy
    // goes ahead.
    if (fs::equivalent(source, target, error)) {
        return std::nullopt;
    }
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (error) {
        return "could not copy the mod library " + source.string() + " to " + target.string() + ": " +
               error.message();
    }
    return std::nullopt;
}

void Install::advance_write_time(std::optional<fs::file_time_type> before) {
    auto after = write_time(settings_path());
    // File times can be coarse, and two quick saves may get the same one. A file of second 100
    // saved again in second 100 is set to 101; saved once more in second 100, it is set to 102.
    if (before && after && *after <= *before) {
        std::error_code ignored;
        fs::last_write_time(settings_path(), *before + std::chrono::seconds(1), ignored);
    }
}

void Install::lift_immutable() {
    if (immutable_) {
        immutable_ = false;
        set_immutable(settings_path(), false);
    }
}

void Install::write_settings(const std::string& text) {
    // A user who edits an immutable file clears the attribute first.
    lift_immutable();
    auto before = write_time(settings_path());
    {
        // The inner scope closes the stream before advance_write_time runs; data flushed later
        // would stamp the file anew and undo the advanced time.
        std::ofstream out(settings_path(), std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            throw std::runtime_error("could not write " + settings_path().string());
        }
    }
    advance_write_time(before);
}

bool Install::touch_settings() {
    auto before = write_time(settings_path());
    if (!before) {
        return false;
    }
    std::error_code ignored;
    fs::last_write_time(settings_path(), fs::file_time_type::clock::now(), ignored);
    advance_write_time(before);
    return true;
}

void Install::delete_settings() {
    lift_immutable();
    std::error_code ignored;
    fs::permissions(settings_path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove(settings_path(), ignored);
}

std::optional<std::string> Install::set_settings_read_only(bool read_only, bool immutable) {
    // This branch does not look at read_only: with immutable true the attribute is set either way,
    // and the permission bits stay as they are.
    if (immutable) {
        std::error_code missing;
        if (!fs::is_regular_file(settings_path(), missing)) {
            return std::string("there is no settings.ini to make immutable");
        }
        if (auto error = set_immutable(settings_path(), true)) {
            return "the file system refused the immutable attribute on " + settings_path().string() + ": " +
                   *error;
        }
        immutable_ = true;
        return std::nullopt;
    }
    // Has to come before the permission change, which an immutable file would refuse.
    if (!read_only) {
        lift_immutable();
    }
    std::error_code ignored;
    if (read_only) {
        fs::permissions(settings_path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ignored);
    } else {
        // Gives write permission back to the owner alone: a file of mode 664 made read-only
        // becomes 444, and 644 afterwards.
        fs::permissions(settings_path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    return std::nullopt;
}

std::optional<std::string> Install::read_settings() const {
    std::ifstream in(settings_path(), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives an empty string, which callers can tell from the nullopt of a file that
    // cannot be opened.
    text << in.rdbuf();
    return text.str();
}

} // namespace Lanternwick::Sim
