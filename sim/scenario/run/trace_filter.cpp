/*
 * Decides which ids a trace follows and reads the window of ticks it is narrowed to. An id matches
 * exactly or as a numbered copy of a followed group, and the window comes back as a pair of ticks
 * or as a message saying what was expected. Both rely on the same digits-only test.
 */
#include "sim/scenario/run/trace_filter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace Lanternwick::Sim {
namespace {

bool all_digits(std::string_view text) {
    // Empty text is refused separately because all_of is true for an empty range. The cast is
    // needed since isdigit is undefined for negative char values.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<std::uint64_t> whole_number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits fails through `error`.
    if (!all_digits(text) || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool TraceFilter::follows(std::string_view id) const {
    if (ids.empty()) {
        return true;
    }
    // With "crate" followed, "crate.12" matches, but "crates", "crate." and "crate.1.2" do not.
    return std::any_of(ids.begin(), ids.end(), [id](const std::string& followed) {
        if (id == followed) {
            return true;
        }
        // A copy of a group: the group's id, a point and the copy's number.
        return id.size() > followed.size() + 1 && id.starts_with(followed) && id[followed.size()] == '.' &&
               all_digits(id.substr(followed.size() + 1));
    });
}

std::variant<std::pair<std::uint64_t, std::uint64_t>, std::string> parse_tick_window(std::string_view text) {
    const std::string why = "--trace-ticks " + std::string(text) +
                            ": a window of ticks is FROM-TO, two whole numbers with FROM not above TO "
                            "(--trace-ticks 200-260; 0 is the mod's start)";
    // Split at the first dash: "200-260-300" leaves "260-300" as TO, which is refused, and "-5"
    // leaves FROM empty.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return why;
    }
    const auto from = whole_number(text.substr(0, dash));
    const auto to = whole_number(text.substr(dash + 1));
    // Equal ends are accepted, so 200-200 is a valid window.
    if (!from || !to || *from > *to) {
        return why;
    }
    return std::pair{*from, *to};
}

} // namespace Lanternwick::Sim
