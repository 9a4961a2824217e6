/*
 * Turns a game's live actors, and the destroyed ones a scene remembers, into figures for a map
 * picture. figures_of takes the live actors first; for each, live_figure sets kind and outline,
 * then gathers facts for the full list and reasons for the short line. The helpers append to the
 * same figure, reasons and held items, so the order of their calls decides which reason
 * short_reason finds first. The outline must be marked before that last step, since an outlined
 * actor gets a different short line. Destroyed actors skip these steps and are built from what the
 * scene kept.
 */
#include "sim/scenario/pictures/map_figures.h"

#include "sim/scenario/format/scenario.h"
#include "sim/scenario/format/text.h"
#include "sim/scenario/pictures/map_svg.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Lanternwick::Sim::SceneMap {

namespace {

// Climbs from the given class through its super classes, and the first known name wins, so a class
// derived from GothicCharacter under an unlisted name still comes out as Character. Names are
// compared exactly, case included. A null class, or a chain with no known name, gives OtherObject.
// Player is never returned; live_figure sets that kind itself.
Kind kind_of(const World& world, const UClass* cls) {
    for (const void* at = cls; at != nullptr; at = world.read<const void*>(at, Layout::kSuperStruct)) {
        const std::wstring name = world.object_name(static_cast<const UObject*>(at));
        if (name == L"BP_Chest_C") {
            return Kind::Chest;
        }
        if (name == L"BP_Bench_C") {
            return Kind::Furniture;
        }
        if (name == L"ItemVisualWorld") {
            return Kind::Item;
        }
        if (name == L"PouchActor") {
            return Kind::Pouch;
        }
        if (name == L"BP_LootBody_Wolf_C") {
            return Kind::LootBody;
        }
        if (name == L"BP_MiningSpot_Iron_C" || name == L"BP_miningspot_gold_C") {
            return Kind::OreVein;
        }
        if (name == L"BP_ItAI_Trigger_C") {
            return Kind::Trigger;
        }
        if (name == L"GothicCharacter") {
            return Kind::Character;
        }
    }
    return Kind::OtherObject;
}

// Measured in three dimensions, so a difference in height counts towards the range too.
double distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// "ItMi_Gold_C x25, ItFo_Apple_C": the items a container or an inventory holds.
std::string contents_text(const World& world, const std::vector<std::pair<UObject*, std::int32_t>>& items) {
    std::string text;
    for (const auto& [item, quantity] : items) {
        text += text.empty() ? "" : ", ";
        text += item == nullptr ? std::string("(null item)")
                                : narrow(world.object_name(world.read<const UObject*>(item, Layout::kClass)));
        // A quantity of one goes unsaid, while zero or a negative one is written out.
        if (quantity != 1) {
            text += " x" + std::to_string(quantity);
        }
    }
    return text;
}

// The game's outline on the actor, as the picture marks it.
void mark_outline(Game& game, UObject* actor, Figure& figure) {
    // Without an entry the figure keeps Mark::None and gets no stencil fact. Who placed the
    // outline is checked before the stencil, so a sensor outline with stencil 4 is marked Sensor,
    // not ModStencil4.
    if (const OutlineEntry* entry = game.outline(game.outline_target(actor))) {
        figure.removal_queued = entry->removal_queued;
        if (entry->placed_by == OutlineCaller::Sensor) {
            figure.mark = Mark::Sensor;
        } else {
            figure.mark = entry->stencil == 1   ? Mark::ModStencil1
                          : entry->stencil == 4 ? Mark::ModStencil4
                                                : Mark::ModOther;
        }
        figure.facts.push_back(fmt::format("stencil {}", entry->stencil));
    }
}

using Held = std::vector<std::pair<UObject*, std::int32_t>>;

// A character's life state, and what it carries into `held`.
void character_facts(Game& game, UObject* actor, Figure& figure, std::vector<std::string>& reasons,
                     Held& held) {
    const LifeState state = game.life_state(actor);
    const char* state_words = state == LifeState::Alive      ? "alive"
                              : state == LifeState::Defeated ? "defeated"
                                                             : "dead";
    figure.facts.emplace_back(state_words);
    // Defeated and dead add a fact but no reason for a missing outline.
    if (state == LifeState::Alive) {
        reasons.emplace_back("alive");
    }
    for (UObject* item : game.inventory_items(actor)) {
        held.emplace_back(item, 1);
    }
}

// What the actor holds, or why what it holds does not count.
void holding_facts(Game& game, UObject* actor, bool has_container, bool holds_something, const Held& held,
                   Figure& figure, std::vector<std::string>& reasons) {
    if (figure.kind == Kind::Pouch) {
        // What a pouch holds is not a container module the game model keeps.
    } else if (figure.kind == Kind::Item) {
        // A world item is judged by readiness, not contents, so it never gets the empty or no
        // container reason.
        if (!game.is_ready(actor)) {
            figure.facts.emplace_back("not ready");
            reasons.emplace_back("not ready");
        }
    } else if (!has_container && !game.is_character(actor) && figure.kind != Kind::Pouch) {
        // Characters do not come here even without a container, because their inventory counts as
        // holdings; with nothing in it they fall to the empty case below.
        figure.facts.emplace_back("no container");
        reasons.emplace_back("no container");
    } else if (!holds_something) {
        figure.facts.emplace_back("empty");
        reasons.emplace_back("empty");
    } else {
        figure.facts.push_back("holds " + contents_text(game.world(), held));
    }
}

// The short line under the name: what left it without the mod's outline.
std::string short_reason(const World& world, const Figure& figure, std::uint8_t relation,
                         std::vector<std::string> reasons, bool holds_something, const Held& held) {
    if (figure.mark == Mark::ModStencil1 || figure.mark == Mark::ModStencil4 ||
        figure.mark == Mark::ModOther) {
        // Outlined: the short line names only what makes an object forbidden.
        return relation == kForbiddenRelation ? "forbidden" : "";
    }
    // Forbidden on its own does not settle the line: it falls through to the holdings, while the
    // fact list still names it. With the reasons out of range, empty and forbidden, the result is
    // out of range.
    if (!reasons.empty() && !(reasons.size() == 1 && reasons.front() == "forbidden")) {
        // live_figure adds forbidden at most once, so another reason is left after this and
        // front() has something to return.
        std::erase(reasons, std::string("forbidden"));
        return reasons.front();
    }
    if (holds_something) {
        // Nothing else stands out: what it holds is what the mod judged.
        std::string why = "holds " + contents_text(world, held);
        // The leading word counts towards the length: a text of 40 characters keeps its first 32
        // and becomes 35 with the dots.
        if (why.size() > 34) {
            why = why.substr(0, 32) + "...";
        }
        return why;
    }
    return "";
}

Figure live_figure(Game& game, const Scene& scene, UObject* actor, const Vec3& player_at, bool has_player,
                   double range) {
    World& world = game.world();
    Figure figure;
    figure.id = scene.describe(actor);
    figure.location = game.location(actor);
    figure.kind = actor == game.player() ? Kind::Player
                                         : kind_of(world, world.read<const UClass*>(actor, Layout::kClass));
    mark_outline(game, actor, figure);
    // The player leaves with its mark and any stencil fact; range, life state and holdings are not
    // judged for it.
    if (figure.kind == Kind::Player) {
        return figure;
    }

    // The facts, in the order the short reason takes them.
    std::vector<std::string> reasons;
    const double away = has_player ? distance(figure.location, player_at) : 0.0;
    if (has_player) {
        figure.facts.push_back(units(std::round(away)) + " from the player");
        // The unrounded distance is compared, and one equal to the range is still inside. With a
        // range of 500, an actor at 500.4 reads as 500 from the player and yet is out of range.
        if (away > range) {
            reasons.emplace_back("out of range");
        }
    }
    Held held;
    if (game.is_character(actor)) {
        character_facts(game, actor, figure, reasons, held);
    }
    const auto contents = game.container_contents(actor);
    // Container entries join what character_facts found, so a character with both is judged on the
    // two together.
    if (contents) {
        for (const ContainerSlot& slot : *contents) {
            for (const ContainerEntry& entry : slot.entries) {
                held.emplace_back(entry.item, entry.quantity);
            }
        }
    }
    // Null items and quantities of zero or less do not count, so a container with nothing else is
    // reported as empty.
    const bool holds_something = std::any_of(held.begin(), held.end(), [](const auto& entry) {
        return entry.first != nullptr && entry.second > 0;
    });
    holding_facts(game, actor, contents.has_value(), holds_something, held, figure, reasons);
    const std::uint8_t relation = game.relation(actor);
    if (relation == kForbiddenRelation) {
        figure.facts.emplace_back("forbidden");
        reasons.emplace_back("forbidden");
    } else if (relation != 0) {
        figure.facts.push_back(fmt::format("relation {}", relation));
    }
    figure.why = short_reason(world, figure, relation, std::move(reasons), holds_something, held);
    return figure;
}

} // namespace

std::vector<Figure> figures_of(Game& game, const Scene& scene, double range) {
    std::vector<Figure> figures;
    UObject* player = game.player();
    // Without a player this origin is never measured from, because has_player is then false and
    // the distance step is skipped.
    const Vec3 player_at = player != nullptr ? game.location(player) : Vec3{};
    for (UObject* actor : game.actors()) {
        figures.push_back(live_figure(game, scene, actor, player_at, player != nullptr, range));
    }
    for (const auto& [id, gone] : scene.gone_actors()) {
        Figure figure;
        figure.id = id;
        // The mark stays None here, and a destroyed player would get the kind of its class, not
        // Player.
        figure.kind = kind_of(game.world(), gone.cls);
        figure.location = gone.location;
        figure.destroyed = true;
        figure.why = "destroyed";
        figure.facts.emplace_back("destroyed");
        figures.push_back(std::move(figure));
    }
    return figures;
}

} // namespace Lanternwick::Sim::SceneMap
