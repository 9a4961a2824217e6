// What the run prints of the game: the outline calls, the outline table and the material parameters.
#include "sim/scenario/run/run_printouts.h"

#include "sim/scenario/format/text.h"
#include "sim/scenario/run/run_lines.h"

#include <fmt/format.h>

#include <iostream>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

namespace {

// Gives the scene's description of the target's outer object, with the recorded name in brackets
// when the two differ. A null target or one no longer alive gives the recorded name alone, so a
// call about a destroyed object can still be printed.
std::string actor_of(Game& game, const Scene& scene, UObject* target, const std::wstring& actor_name) {
    std::string name = narrow(actor_name);
    // The liveness test has to come before the outer is read, since a recorded target may be gone
    // by the time it is printed.
    if (target != nullptr && game.world().is_alive(target)) {
        std::string id = scene.describe(target->GetOuterPrivate());
        if (id != name) {
            return id + " (" + name + ")";
        }
    }
    return name;
}

// The scenario id in what actor_of gives: "id (name)" or "id".
std::string id_in(const std::string& described) {
    // "crate.2 (Box)" gives "crate.2". Without " (" the search returns npos and substr keeps the
    // whole text, so for a dead target the filter compares the recorded name.
    return described.substr(0, described.find(" ("));
}

} // namespace

void print_trace(Game& game, const Scene& scene, const std::string& when, const TraceFilter& filter) {
    for (const OutlineCall& call : game.trace()) {
        if (!filter.follows(id_in(actor_of(game, scene, call.target, call.actor_name)))) {
            continue;
        }
        std::string line = "[TRACE] " + when + ": ";
        if (call.caller == OutlineCaller::Mod) {
            line += call.add ? "mod -> AddOutline " : "mod -> QueueRemoveOutline ";
        } else {
            line += call.add ? "game sensor places its outline on " : "game sensor removes its outline from ";
        }
        line += actor_of(game, scene, call.target, call.actor_name) + " target=" + hex(call.target);
        if (call.add) {
            line += " stencil=" + std::to_string(call.stencil);
        }
        std::cout << line << "\n";
    }
    std::cout << std::flush;
    // Calls the filter skipped are dropped here too. Without this the next print would repeat the
    // same calls under another `when`, and whatever else reads the trace has to do so before this
    // point.
    game.clear_trace();
}

void print_outline_table(Game& game, const Scene& scene, const std::string& prefix, std::uint64_t tick,
                         const TraceFilter& filter) {
    const auto& table = game.outlines();
    // The rows are gathered first because the heading above them needs their number. These point
    // at the table's entries, so the table must not change until the last row is printed.
    std::vector<const OutlineEntry*> shown;
    for (const OutlineEntry& entry : table) {
        if (filter.follows(id_in(actor_of(game, scene, entry.target, entry.actor_name)))) {
            shown.push_back(&entry);
        }
    }
    // With ids to follow and two of five entries matching, the heading gives 2 of the total 5.
    // With no ids the filter accepts every entry, so the total alone is enough. The heading is
    // printed even when no row follows.
    std::cout << prefix << "outline table at tick " << tick << ": "
              << (filter.ids.empty()
                      ? counted(table.size(), "outline", "outlines")
                      : std::to_string(shown.size()) + " of " + counted(table.size(), "outline", "outlines") +
                            " about the ids followed")
              << "\n";
    for (const OutlineEntry* shown_entry : shown) {
        const OutlineEntry& entry = *shown_entry;
        std::cout << prefix << "  " << actor_of(game, scene, entry.target, entry.actor_name)
                  << " stencil=" << static_cast<int>(entry.stencil)
                  << (entry.placed_by == OutlineCaller::Mod ? " (placed by the mod)"
                                                            : " (placed by the game sensor)")
                  << (entry.removal_queued ? " (removal queued)" : "") << "\n";
    }
    std::cout << std::flush;
}

// The outline parameters of the game's collection and of its decoy, as the game holds them now.
void print_parameters(const Game& game, const std::string& prefix) {
    // These names are the lookup keys, and one the collection does not know is left out without a
    // word, so a misspelling here shows only as a missing line.
    static constexpr const wchar_t* kScalars[] = {L"Outline Closest Alpha",     L"Outline Farthest Alpha",
                                                  L"Outline Closest Thickness", L"Outline Farthest Thickness",
                                                  L"Outline Closest Distance",  L"Outline Farthest Distance"};
    static constexpr const wchar_t* kColours[] = {L"Outline In Sight", L"Outline Telekinesis Out Range",
                                                  L"Outline Action"};
    // The two names differ only in the case of the last letter; a lookup that ignored case would
    // print one collection twice.
    for (const wchar_t* name : {L"MPC_StencilColor", L"MPC_StencilColoR"}) {
        const UObject* collection = game.collection(name);
        if (collection == nullptr) {
            continue;
        }
        std::cout << prefix << "collection " << narrow(name) << ": " << game.parameter_writes(collection)
                  << " writes\n";
        for (const wchar_t* parameter : kScalars) {
            // A parameter without a value gets no line, which keeps it apart from one whose value
            // is 0.
            if (auto value = game.scalar_parameter(collection, parameter)) {
                std::cout << prefix << "  " << narrow(parameter) << " = " << *value << "\n";
            }
        }
        for (const wchar_t* parameter : kColours) {
            if (auto c = game.vector_parameter(collection, parameter)) {
                std::cout << prefix << "  " << narrow(parameter) << " = (" << c->r << ", " << c->g << ", "
                          << c->b << ", " << c->a << ")\n";
            }
        }
    }
    std::cout << std::flush;
}

} // namespace Lanternwick::Sim
