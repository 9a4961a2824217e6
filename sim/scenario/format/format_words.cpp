/*
 * Holds the format's word lists and lays them out as help text. The event words are collected from
 * event_rows(), while the kinds of object are a table kept here. format_summary() turns its word
 * lists into quoted, comma-separated strings, which wrapped() breaks into indented lines under a
 * heading; the key names come already joined from scenario_key_names().
 */
#include "sim/scenario/format/format_words.h"

#include "sim/scenario/format/event_table.h"
#include "sim/scenario/format/key_names.h"

#include <vector>

namespace Lanternwick::Sim {

namespace {

constexpr ObjectKindWord kObjectKinds[] = {
    {"chest", L"BP_Chest_C"},
    {"furniture", L"BP_Bench_C"},
    {"item", L"BP_WorldItem_C"},
    {"pouch", L"BP_Pouch_C"},
    {"loot_body", L"BP_LootBody_Wolf_C"},
    {"ore_vein", L"BP_MiningSpot_Iron_C"},
    {"itai", L"BP_ItAI_Trigger_C"},
};

// Wraps a list at word boundaries to the width of the rest of --help.
std::string wrapped(const std::string& head, const std::string& list) {
    constexpr std::size_t kWidth = 100;
    const std::string indent(4, ' ');
    std::string out = head + "\n" + indent;
    std::size_t column = indent.size();
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(' ', start);
        // The word keeps its trailing space, so the pieces put together give the list again.
        end = end == std::string::npos ? list.size() : end + 1;
        const std::string_view word(list.data() + start, end - start);
        // The trailing space counts too: at column 94, the 8 characters of "dead", with its comma
        // and space make 102, so the word moves down. The second test keeps a word wider than a
        // whole line from leaving an empty line before it.
        if (column + word.size() > kWidth && column > indent.size()) {
            out.erase(out.find_last_not_of(' ') + 1);
            out += "\n" + indent;
            column = indent.size();
        }
        out += word;
        column += word.size();
        start = end;
    }
    return out + "\n";
}

} // namespace

std::span<const std::string_view> event_names() {
    // Built on the first call and kept, because the returned span points into this vector.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> words;
        for (const EventRow& row : event_rows()) {
            words.push_back(row.action);
        }
        return words;
    }();
    return names;
}

std::span<const ObjectKindWord> object_kinds() {
    return kObjectKinds;
}

std::string quoted_list(std::span<const std::string_view> words) {
    std::string list;
    for (std::string_view word : words) {
        // Appended piece by piece: GCC 12 at -O3 takes a quote prepended to a temporary string for an
        // overlapping copy (-Wrestrict) that cannot happen.
        list += list.empty() ? "" : ", ";
        list += '"';
        list += word;
        list += '"';
    }
    return list;
}

std::string format_summary() {
    std::vector<std::string_view> kinds;
    for (const ObjectKindWord& kind : kObjectKinds) {
        kinds.push_back(kind.word);
    }
    // Local to this help text: a new state shows up here only once it is added by hand.
    constexpr std::string_view kStates[] = {"alive", "defeated", "dead"};
    return "The scenario format (docs/scenarios.md has every field):\n" +
           wrapped("  events (\"do\"):", quoted_list(event_names())) +
           wrapped("  object kinds (\"kind\"):", quoted_list(kinds)) +
           wrapped("  character states (\"state\"):", quoted_list(kStates)) +
           wrapped("  key names (\"key\", any case, or a code 1-255):", scenario_key_names());
}

} // namespace Lanternwick::Sim
