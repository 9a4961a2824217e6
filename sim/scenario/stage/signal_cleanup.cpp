#include "sim/scenario/stage/signal_cleanup.h"

#if defined(__linux__)
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Lanternwick::Sim {

#if defined(__linux__)

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGPIPE};
constexpr int kMaxDepth = 16; // the game folder is a few levels deep

// Everything the handler reads is prepared beforehand: it may not allocate.
char g_folder[4096];
char g_file[4096];
volatile std::sig_atomic_t g_remove_folder = 0;
volatile std::sig_atomic_t g_armed = 0;
struct sigaction g_previous[std::size(kSignals)];
bool g_installed[std::size(kSignals)] = {};

// The layout getdents64 fills in.
struct LinuxDirent {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

void clear_immutable_at(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
}

// Removes a file or a folder with everything in it; true when it is gone.
bool remove_at(int dir, const char* name, int depth) {
    if (::unlinkat(dir, name, 0) == 0) {
        return true;
    }
    if (errno == EPERM) {
        clear_immutable_at(dir, name);
        if (::unlinkat(dir, name, 0) == 0) {
            return true;
        }
    }
    if (errno != EISDIR || depth >= kMaxDepth) {
        return false;
    }
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Read the folder from its start until a pass removes nothing: removing entries while reading may
    // make the listing skip some.
    alignas(LinuxDirent) char buffer[4096];
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(fd, 0, SEEK_SET);
        long got = 0;
        while ((got = ::syscall(SYS_getdents64, fd, buffer, sizeof(buffer))) > 0) {
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const LinuxDirent*>(buffer + at);
                at += entry->d_reclen;
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    removed = remove_at(fd, entry->d_name, depth + 1) || removed;
                }
            }
        }
    }
    ::close(fd);
    return ::unlinkat(dir, name, AT_REMOVEDIR) == 0;
}

void on_signal(int signal) {
    const int saved = errno;
    if (g_armed != 0) {
        g_armed = 0;
        if (g_remove_folder != 0) {
            remove_at(AT_FDCWD, g_folder, 0);
        } else if (g_file[0] != '\0') {
            clear_immutable_at(AT_FDCWD, g_file);
        }
    }
    errno = saved;
    // Ends the process as the signal would have: the default action, once this handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool copy_path(char (&to)[4096], const std::filesystem::path& from) {
    const std::string& text = from.native();
    if (text.size() >= sizeof(to)) {
        return false;
    }
    std::memcpy(to, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

SignalCleanup::SignalCleanup(const std::filesystem::path& folder, bool remove_folder,
                             const std::filesystem::path& file) {
    if (!copy_path(g_folder, folder) || !copy_path(g_file, file)) {
        return;
    }
    g_remove_folder = remove_folder ? 1 : 0;
    g_armed = 1;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction previous {};
        if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue; // an ignored signal stays ignored: it ends nothing
        }
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        g_installed[i] = ::sigaction(kSignals[i], &action, &g_previous[i]) == 0;
    }
}

SignalCleanup::~SignalCleanup() {
    g_armed = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_installed[i]) {
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
            g_installed[i] = false;
        }
    }
}

#else

SignalCleanup::SignalCleanup(const std::filesystem::path&, bool, const std::filesystem::path&) {}
SignalCleanup::~SignalCleanup() = default;

#endif

} // namespace Lanternwick::Sim
