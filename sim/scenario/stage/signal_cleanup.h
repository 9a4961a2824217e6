// What a run must undo even when a signal ends it (Ctrl-C, kill, a reader that closed the pipe): its
// temporary game folder goes, and no file it made immutable stays so. The handlers do that with plain system
// calls and then let the signal end the process as it would have. Linux only; elsewhere nothing is done.
#pragma once

#include <filesystem>

namespace Lanternwick::Sim {

class SignalCleanup {
public:
    // While it lives, SIGINT, SIGTERM and SIGPIPE (unless ignored) remove `folder` when `remove_folder`,
    // clearing any immutable attribute in it, or else clear the immutable attribute of `file` alone.
    SignalCleanup(const std::filesystem::path& folder, bool remove_folder, const std::filesystem::path& file);
    ~SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
};

} // namespace Lanternwick::Sim
