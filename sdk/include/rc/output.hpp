// Log output of the host: each call formats one line and hands it to every default output device.
#pragma once

#include "rc/api.hpp"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <utility>

namespace RC::Output {

// Hands one finished line to the host's output devices.
RC_API void send_line(StringViewType line);

template <typename... Args>
void send(fmt::wformat_string<Args...> format, Args&&... args) {
    send_line(fmt::format(format, std::forward<Args>(args)...));
}

} // namespace RC::Output
