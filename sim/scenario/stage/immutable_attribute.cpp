/*
 * Reads a file's inode flags and writes them back with the immutable bit alone changed, so that
 * its other flags survive; off Linux a stub accepts a request to clear the attribute and refuses
 * one to set it.
 */
#include "sim/scenario/stage/immutable_attribute.h"

#if defined(__linux__)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace Lanternwick::Sim {

#if defined(__linux__)

std::optional<std::string> set_immutable(const std::filesystem::path& file, bool immutable) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW makes a symbolic link fail
    // instead of changing the file behind it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    int flags = 0;
    std::optional<std::string> error;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = std::strerror(errno);
    } else {
        const int wanted = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // A file already as wanted is left alone, so clearing an absent attribute needs no
        // privilege.
        if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0) {
            error = std::strerror(errno);
        }
    }
    ::close(fd);
    return error;
}

#else

std::optional<std::string> set_immutable(const std::filesystem::path&, bool immutable) {
    if (!immutable) {
        return std::nullopt;
    }
    return std::string("this system has no immutable attribute");
}

#endif

} // namespace Lanternwick::Sim
