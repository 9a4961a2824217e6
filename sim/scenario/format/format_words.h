// The words of the scenario format that a user picks from: the events (from the event table) and the kinds
// of object. The parser takes them from here, and --help lists them, so that the two cannot drift apart.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Lanternwick::Sim {

struct ObjectKindWord {
    std::string_view word;
    std::wstring_view default_class; // the game's stock class of that kind
};

// Every value of an event's "do", in the order the documentation lists them.
std::span<const std::string_view> event_names();
// What an object's "kind" may be.
std::span<const ObjectKindWord> object_kinds();

// Quoted and separated by commas: "a", "b", "c".
std::string quoted_list(std::span<const std::string_view> words);

// The events, kinds, life states and key names, for the end of --help.
std::string format_summary();

} // namespace Lanternwick::Sim
