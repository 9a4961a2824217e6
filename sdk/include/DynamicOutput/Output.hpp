// The host's log output. Each send formats one line (fmt syntax, wide) and hands it to every default
// output device; with no devices the line goes nowhere.
#pragma once

#include "DynamicOutput/Common.hpp"
#include "File/Macros.hpp"

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace RC::Output {

// A finished line, as it is: no formatting, so braces stay as written.
RC_DYNOUT_API auto send(File::StringViewType content) -> void;

// Formats the line at run time; a format string that does not fit its arguments throws fmt::format_error.
template <typename... FmtArgs>
auto send(File::StringViewType content, FmtArgs... fmt_args) -> void {
    const fmt::wstring_view format(content.data(), content.size());
    send(File::StringViewType(fmt::vformat(format, fmt::make_wformat_args(fmt_args...))));
}

} // namespace RC::Output
