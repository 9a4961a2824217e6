// Which lines of the traces a run prints: every one, or only those about some of the scenario's ids, within
// a window of ticks; so that one object, or the few ticks around a fault, can be followed in a long run.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Lanternwick::Sim {

struct TraceFilter {
    std::vector<std::string> ids; // empty: every object
    std::uint64_t from = 0;       // tick 0: the mod's start and engine init
    std::uint64_t to = std::numeric_limits<std::uint64_t>::max();

    bool shows_tick(std::uint64_t tick) const { return tick >= from && tick <= to; }
    // Whether a line about the object with this id is shown: an id followed, or a copy of a group followed
    // ("box.3" of "box"). Without ids every line is.
    bool follows(std::string_view id) const;
};

// The window "FROM-TO" of --trace-ticks, or why the text is not one.
std::variant<std::pair<std::uint64_t, std::uint64_t>, std::string> parse_tick_window(std::string_view text);

} // namespace Lanternwick::Sim
