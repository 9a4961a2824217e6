// The file system's immutable attribute (chattr +i): a file that carries it can be neither written, renamed
// over nor deleted, not even by the superuser, so that a run as root can still show a settings file the mod
// cannot write. Linux file systems that keep inode flags (ext4, xfs, btrfs) support it; other systems not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Lanternwick::Sim {

// Sets or clears the attribute; nothing on success, or the system's reason.
std::optional<std::string> set_immutable(const std::filesystem::path& file, bool immutable);

} // namespace Lanternwick::Sim
