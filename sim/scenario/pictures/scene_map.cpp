#include "sim/scenario/pictures/scene_map.h"

#include "settings/settings_schema.h"
#include "settings/settings_text.h"
#include "sim/scenario/format/scenario.h"
#include "sim/scenario/format/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Lanternwick::Sim {

namespace {

enum class Kind { Chest, Furniture, Item, Pouch, LootBody, OreVein, Trigger, OtherObject, Character, Player };

enum class Mark { ModStencil1, ModStencil4, ModOther, Sensor, None };

struct KindRow {
    Kind kind;
    const char* words;
};

constexpr KindRow kKinds[] = {
    {Kind::Chest, "chest"},          {Kind::Furniture, "furniture"},      {Kind::Item, "world item"},
    {Kind::Pouch, "pouch"},          {Kind::LootBody, "loot body"},       {Kind::OreVein, "ore vein"},
    {Kind::Trigger, "ItAI trigger"}, {Kind::OtherObject, "other object"}, {Kind::Character, "character"},
    {Kind::Player, "player"},
};

struct MarkRow {
    Mark mark;
    const char* fill;
    const char* stroke;
    const char* words;
};

constexpr MarkRow kMarks[] = {
    {Mark::ModStencil1, "#2f9e44", "#1b5e20", "outlined by the mod, stencil 1"},
    {Mark::ModStencil4, "#f76707", "#a33b00", "outlined by the mod, stencil 4 (the forbidden outline)"},
    {Mark::ModOther, "#ae3ec9", "#5f1f70", "outlined by the mod, another stencil"},
    {Mark::Sensor, "#1c7ed6", "#0b4a85", "outlined by the game's own sensor"},
    {Mark::None, "#ffffff", "#868e96", "no outline"},
};

const MarkRow& row_of(Mark mark) {
    return kMarks[static_cast<std::size_t>(mark)];
}

const char* words_of(Kind kind) {
    return kKinds[static_cast<std::size_t>(kind)].words;
}

// One actor as the picture shows it.
struct Figure {
    std::string id;
    Kind kind = Kind::OtherObject;
    Vec3 location;
    Mark mark = Mark::None;
    bool removal_queued = false;
    bool destroyed = false;
    std::string why;                // what left it without the mod's outline, shortly; empty when none
    std::vector<std::string> facts; // everything the game holds that the mod looks at
};

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string number(double value) {
    return fmt::format("{:.1f}", value);
}

// Whole numbers without a fraction, others with one digit.
std::string units(double value) {
    return value == std::floor(value) ? fmt::format("{:.0f}", value) : fmt::format("{:.1f}", value);
}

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
        if (quantity != 1) {
            text += " x" + std::to_string(quantity);
        }
    }
    return text;
}

Figure live_figure(Game& game, const Scene& scene, UObject* actor, const Vec3& player_at, bool has_player,
                   double range) {
    World& world = game.world();
    Figure figure;
    figure.id = scene.describe(actor);
    figure.location = game.location(actor);
    figure.kind = actor == game.player() ? Kind::Player
                                         : kind_of(world, world.read<const UClass*>(actor, Layout::kClass));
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
    if (figure.kind == Kind::Player) {
        return figure;
    }

    // The facts, in the order the short reason takes them.
    std::vector<std::string> reasons;
    const double away = has_player ? distance(figure.location, player_at) : 0.0;
    if (has_player) {
        figure.facts.push_back(units(std::round(away)) + " from the player");
        if (away > range) {
            reasons.emplace_back("out of range");
        }
    }
    std::vector<std::pair<UObject*, std::int32_t>> held;
    if (game.is_character(actor)) {
        const LifeState state = game.life_state(actor);
        const char* state_words = state == LifeState::Alive      ? "alive"
                                  : state == LifeState::Defeated ? "defeated"
                                                                 : "dead";
        figure.facts.emplace_back(state_words);
        if (state == LifeState::Alive) {
            reasons.emplace_back("alive");
        }
        for (UObject* item : game.inventory_items(actor)) {
            held.emplace_back(item, 1);
        }
    }
    const auto contents = game.container_contents(actor);
    if (contents) {
        for (const ContainerSlot& slot : *contents) {
            for (const ContainerEntry& entry : slot.entries) {
                held.emplace_back(entry.item, entry.quantity);
            }
        }
    }
    const bool holds_something = std::any_of(held.begin(), held.end(), [](const auto& entry) {
        return entry.first != nullptr && entry.second > 0;
    });
    if (figure.kind == Kind::Pouch) {
        // What a pouch holds is not a container module the game model keeps.
    } else if (figure.kind == Kind::Item) {
        if (!game.is_ready(actor)) {
            figure.facts.emplace_back("not ready");
            reasons.emplace_back("not ready");
        }
    } else if (!contents && !game.is_character(actor) && figure.kind != Kind::Pouch) {
        figure.facts.emplace_back("no container");
        reasons.emplace_back("no container");
    } else if (!holds_something) {
        figure.facts.emplace_back("empty");
        reasons.emplace_back("empty");
    } else {
        figure.facts.push_back("holds " + contents_text(world, held));
    }
    const std::uint8_t relation = game.relation(actor);
    if (relation == kForbiddenRelation) {
        figure.facts.emplace_back("forbidden");
        reasons.emplace_back("forbidden");
    } else if (relation != 0) {
        figure.facts.push_back(fmt::format("relation {}", relation));
    }
    if (figure.mark == Mark::ModStencil1 || figure.mark == Mark::ModStencil4 ||
        figure.mark == Mark::ModOther) {
        // Outlined: the short line names only what makes an object forbidden.
        figure.why = relation == kForbiddenRelation ? "forbidden" : "";
    } else if (!reasons.empty() && !(reasons.size() == 1 && reasons.front() == "forbidden")) {
        std::erase(reasons, std::string("forbidden"));
        figure.why = reasons.front();
    } else if (holds_something) {
        // Nothing else stands out: what it holds is what the mod judged.
        figure.why = "holds " + contents_text(world, held);
        if (figure.why.size() > 34) {
            figure.why = figure.why.substr(0, 32) + "...";
        }
    }
    return figure;
}

std::vector<Figure> figures_of(Game& game, const Scene& scene, double range) {
    std::vector<Figure> figures;
    UObject* player = game.player();
    const Vec3 player_at = player != nullptr ? game.location(player) : Vec3{};
    for (UObject* actor : game.actors()) {
        figures.push_back(live_figure(game, scene, actor, player_at, player != nullptr, range));
    }
    for (const auto& [id, gone] : scene.gone_actors()) {
        Figure figure;
        figure.id = id;
        figure.kind = kind_of(game.world(), gone.cls);
        figure.location = gone.location;
        figure.destroyed = true;
        figure.why = "destroyed";
        figure.facts.emplace_back("destroyed");
        figures.push_back(std::move(figure));
    }
    return figures;
}

// The symbol of a kind, centred on (x, y), as SVG elements.
std::string symbol(Kind kind, double x, double y, const std::string& fill, const std::string& stroke,
                   double size = 1.0) {
    const std::string paint = fmt::format(R"(fill="{}" stroke="{}" stroke-width="1.5")", fill, stroke);
    const auto point = [&](double dx, double dy) {
        return number(x + dx * size) + "," + number(y + dy * size);
    };
    switch (kind) {
    case Kind::Chest:
        return fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" {}/>)", number(x - 9 * size),
                           number(y - 7 * size), number(18 * size), number(14 * size), paint) +
               fmt::format(R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="1"/>)",
                           number(x - 9 * size), number(y - 2 * size), number(x + 9 * size),
                           number(y - 2 * size), stroke);
    case Kind::Furniture:
        return fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" {}/>)", number(x - 12 * size),
                           number(y - 4 * size), number(24 * size), number(8 * size), paint);
    case Kind::Item:
        return fmt::format(R"(<polygon points="{} {} {} {}" {}/>)", point(0, -9), point(9, 0), point(0, 9),
                           point(-9, 0), paint);
    case Kind::Pouch:
        return fmt::format(R"(<circle cx="{}" cy="{}" r="{}" {}/>)", number(x), number(y + 1.5 * size),
                           number(6.5 * size), paint) +
               fmt::format(R"(<polygon points="{} {} {}" {}/>)", point(-4, -8), point(4, -8), point(0, -4),
                           paint);
    case Kind::LootBody:
        return fmt::format(R"(<polygon points="{} {} {}" {}/>)", point(-10, -7), point(10, -7), point(0, 9),
                           paint);
    case Kind::OreVein: {
        std::string points;
        for (int i = 0; i < 6; ++i) {
            const double angle = std::numbers::pi / 3.0 * i;
            points += (i == 0 ? "" : " ") + point(9 * std::cos(angle), 9 * std::sin(angle));
        }
        return fmt::format(R"(<polygon points="{}" {}/>)", points, paint);
    }
    case Kind::Trigger: {
        std::string points;
        for (int i = 0; i < 10; ++i) {
            const double angle = std::numbers::pi / 5.0 * i - std::numbers::pi / 2.0;
            const double radius = i % 2 == 0 ? 10.0 : 4.5;
            points += (i == 0 ? "" : " ") + point(radius * std::cos(angle), radius * std::sin(angle));
        }
        return fmt::format(R"(<polygon points="{}" {}/>)", points, paint);
    }
    case Kind::OtherObject:
        return fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}" {}/>)", number(x - 8 * size),
                           number(y - 8 * size), number(16 * size), number(16 * size), number(5 * size),
                           paint);
    case Kind::Character:
    case Kind::Player:
        return fmt::format(R"(<circle cx="{}" cy="{}" r="{}" {}/>)", number(x), number(y - 5 * size),
                           number(4.5 * size), paint) +
               fmt::format(R"(<path d="M {} A {} {} 0 0 1 {} Z" {}/>)", point(-8, 9), number(8 * size),
                           number(8 * size), point(8, 9), paint);
    }
    return {};
}

std::string cross(double x, double y) {
    return fmt::format(R"(<path d="M {} {} L {} {} M {} {} L {} {}" stroke="#c92a2a" stroke-width="2.5"/>)",
                       number(x - 11), number(y - 11), number(x + 11), number(y + 11), number(x - 11),
                       number(y + 11), number(x + 11), number(y - 11));
}

std::string text(double x, double y, std::string_view words, std::string_view style = "") {
    return fmt::format(R"(<text x="{}" y="{}"{}>{}</text>)", number(x), number(y),
                       style.empty() ? "" : " " + std::string(style), escaped(words));
}

// A rectangle of the drawing that a label must keep clear of.
struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// Where a figure's label goes: the first of right, left, below and above of the symbol that keeps clear of
// the symbols and of the labels placed before it; to the right when none does.
struct LabelPlace {
    double x;
    double y;
    const char* anchor;
};

LabelPlace place_label(double x, double y, const std::string& id, const std::string& why, const Box& inside,
                       std::vector<Box>& taken) {
    const double width =
        std::max(7.4 * static_cast<double>(id.size()), 6.0 * static_cast<double>(why.size()));
    const double height = why.empty() ? 14.0 : 27.0;
    const LabelPlace places[] = {
        {x + 13, y - 2, "start"},
        {x - 13, y - 2, "end"},
        {x, y + 24, "middle"},
        {x, y - 14 - (why.empty() ? 0.0 : 13.0), "middle"},
    };
    for (const LabelPlace& place : places) {
        const double left = std::string_view(place.anchor) == "start" ? place.x
                            : std::string_view(place.anchor) == "end" ? place.x - width
                                                                      : place.x - width / 2;
        const Box box{left, place.y - 11, left + width, place.y - 11 + height};
        const bool fits = box.left >= inside.left && box.right <= inside.right && box.top >= inside.top &&
                          box.bottom <= inside.bottom;
        if (fits &&
            std::none_of(taken.begin(), taken.end(), [&](const Box& other) { return box.overlaps(other); })) {
            taken.push_back(box);
            return place;
        }
    }
    taken.push_back(Box{x + 13, y - 13, x + 13 + width, y - 13 + height});
    return places[0];
}

// Maps world units onto the drawing: x to the right, y up.
struct Frame {
    double min_x = 0.0;
    double max_y = 0.0;
    double scale = 1.0;
    double left = 0.0;
    double top = 0.0;
    double sx(double x) const { return left + (x - min_x) * scale; }
    double sy(double y) const { return top + (max_y - y) * scale; }
};

constexpr double kMapWidth = 980.0;
constexpr double kMapHeight = 760.0;
constexpr double kPanelWidth = 600.0;
constexpr double kRowHeight = 17.0;

} // namespace

double mod_range_of(const std::optional<std::string>& settings_text) {
    if (settings_text) {
        const SettingsText read = parse_settings_text(*settings_text);
        if (auto found = read.key_values.find("Range"); found != read.key_values.end()) {
            return found->second;
        }
    }
    for (const SettingKey& key : kSettingKeys) {
        if (key.id == SettingId::Range) {
            return std::stod(std::string(key.default_value));
        }
    }
    return 0.0;
}

std::filesystem::path map_file_at(const std::filesystem::path& file, std::uint64_t tick) {
    std::filesystem::path named = file;
    named.replace_filename(file.stem().string() + "-tick" + std::to_string(tick) + file.extension().string());
    return named;
}

std::string scene_map_svg(Game& game, const Scene& scene, const MapView& view) {
    const std::vector<Figure> figures = figures_of(game, scene, view.mod_range);
    UObject* player = game.player();
    const Vec3 player_at = player != nullptr ? game.location(player) : Vec3{};
    const bool sensor_runs = game.options().sensor_period != 0;
    const double sensor_radius = game.options().sensor_radius;

    // The world's extent: every figure, and the circles around the player.
    double min_x = player_at.x - view.mod_range;
    double max_x = player_at.x + view.mod_range;
    double min_y = player_at.y - view.mod_range;
    double max_y = player_at.y + view.mod_range;
    if (sensor_runs) {
        min_x = std::min(min_x, player_at.x - sensor_radius);
        max_x = std::max(max_x, player_at.x + sensor_radius);
        min_y = std::min(min_y, player_at.y - sensor_radius);
        max_y = std::max(max_y, player_at.y + sensor_radius);
    }
    for (const Figure& figure : figures) {
        min_x = std::min(min_x, figure.location.x);
        max_x = std::max(max_x, figure.location.x);
        min_y = std::min(min_y, figure.location.y);
        max_y = std::max(max_y, figure.location.y);
    }
    const double pad = std::max(40.0, 0.08 * std::max(max_x - min_x, max_y - min_y));
    min_x -= pad;
    max_x += pad;
    min_y -= pad;
    max_y += pad;
    Frame frame;
    frame.scale = std::min(kMapWidth / (max_x - min_x), kMapHeight / (max_y - min_y));
    frame.min_x = min_x;
    frame.max_y = max_y;
    frame.left = 20.0;
    frame.top = 70.0;
    const double map_w = (max_x - min_x) * frame.scale;
    const double map_h = (max_y - min_y) * frame.scale;
    const double panel_x = frame.left + map_w + 30.0;

    std::string body;
    // Header.
    body += text(20, 30, "Lanternwick scene map: " + view.title, R"(font-size="18" font-weight="bold")");
    UObject* looked_at = game.view_target();
    const std::string camera = player == nullptr      ? "there is no player"
                               : looked_at == nullptr ? "the camera has no view target"
                               : looked_at == player  ? "the camera looks at the player"
                               : game.world().is_alive(looked_at)
                                   ? "the camera looks at " + scene.describe(looked_at)
                                   : "the camera's view target is gone";
    body += text(20, 52,
                 fmt::format("tick {}, seen from above (x to the right, y up); the mod's Range is {}; {}",
                             view.tick, units(view.mod_range), camera),
                 R"(font-size="12" fill="#495057")");
    body += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="#f8f9fa" stroke="#ced4da"/>)",
                        number(frame.left), number(frame.top), number(map_w), number(map_h));
    if (!view.nothing_outlined_because.empty()) {
        body += text(frame.left + 12, frame.top + 22,
                     "The mod outlines nothing now: " + view.nothing_outlined_because + ".",
                     R"(font-size="14" font-weight="bold" fill="#c92a2a")");
    }
    // A scale bar of a round length.
    double bar = 1.0;
    while (bar * 10.0 * frame.scale <= 150.0) {
        bar *= 10.0;
    }
    body += fmt::format(R"(<path d="M {} {} h {}" stroke="#495057" stroke-width="2"/>)",
                        number(frame.left + 12), number(frame.top + map_h - 12), number(bar * frame.scale));
    body += text(frame.left + 12, frame.top + map_h - 18, units(bar) + " units",
                 R"(font-size="10" fill="#495057")");

    // Circles around the player, their words kept clear of the labels.
    std::vector<Box> taken;
    const auto centred_words = [&](double x, double y, const std::string& words) {
        const double half = 3.3 * static_cast<double>(words.size());
        taken.push_back(Box{x - half, y - 11, x + half, y + 3});
    };
    if (player != nullptr) {
        const double px = frame.sx(player_at.x);
        const double py = frame.sy(player_at.y);
        body += fmt::format(
            R"(<circle cx="{}" cy="{}" r="{}" fill="#2f9e44" fill-opacity="0.06" stroke="#2f9e44" stroke-width="1.5" stroke-dasharray="8 5"/>)",
            number(px), number(py), number(view.mod_range * frame.scale));
        body += text(px, py - view.mod_range * frame.scale - 5, "mod range " + units(view.mod_range),
                     R"(font-size="11" fill="#2b8a3e" text-anchor="middle")");
        centred_words(px, py - view.mod_range * frame.scale - 5, "mod range " + units(view.mod_range));
        if (sensor_runs) {
            body += fmt::format(
                R"(<circle cx="{}" cy="{}" r="{}" fill="#1c7ed6" fill-opacity="0.06" stroke="#1c7ed6" stroke-width="1.5" stroke-dasharray="2 3"/>)",
                number(px), number(py), number(sensor_radius * frame.scale));
            body += text(px, py + sensor_radius * frame.scale + 13, "sensor " + units(sensor_radius),
                         R"(font-size="11" fill="#1864ab" text-anchor="middle")");
            centred_words(px, py + sensor_radius * frame.scale + 13, "sensor " + units(sensor_radius));
        }
        // Where the camera looks: at another actor, an arrow to it.
        if (looked_at != nullptr && looked_at != player && game.world().is_alive(looked_at)) {
            const Vec3 target = game.location(looked_at);
            body += fmt::format(
                R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#7048e8" stroke-width="2" marker-end="url(#arrow)"/>)~",
                number(px), number(py), number(frame.sx(target.x)), number(frame.sy(target.y)));
        }
    }

    // The figures, the player last so that it stays on top.
    std::vector<const Figure*> order;
    for (const Figure& figure : figures) {
        order.push_back(&figure);
    }
    std::stable_partition(order.begin(), order.end(),
                          [](const Figure* f) { return f->kind != Kind::Player; });
    // What was destroyed lies beneath what stands there now.
    std::stable_partition(order.begin(), order.end(), [](const Figure* f) { return f->destroyed; });
    for (const Figure* figure : order) {
        const double x = frame.sx(figure->location.x);
        const double y = frame.sy(figure->location.y);
        taken.push_back(Box{x - 12, y - 12, x + 12, y + 12});
    }
    for (const Figure* figure : order) {
        const double x = frame.sx(figure->location.x);
        const double y = frame.sy(figure->location.y);
        const MarkRow& paint = row_of(figure->mark);
        std::string group = "<g><title>" + escaped(figure->id + " (" + words_of(figure->kind) + ")");
        for (const std::string& fact : figure->facts) {
            group += escaped("; " + fact);
        }
        group += "</title>";
        if (figure->kind == Kind::Player) {
            group += symbol(Kind::Player, x, y, "#212529", "#000000", 1.3);
        } else if (figure->destroyed) {
            group += symbol(figure->kind, x, y, "#e9ecef", "#adb5bd") + cross(x, y);
        } else {
            group += symbol(figure->kind, x, y, paint.fill, paint.stroke);
        }
        if (figure->removal_queued) {
            group += fmt::format(
                R"(<circle cx="{}" cy="{}" r="14" fill="none" stroke="{}" stroke-width="1" stroke-dasharray="3 2"/>)",
                number(x), number(y), paint.stroke);
        }
        const LabelPlace label =
            place_label(x, y, figure->id, figure->why,
                        Box{frame.left, frame.top, frame.left + map_w, frame.top + map_h}, taken);
        const std::string anchor = fmt::format(R"( text-anchor="{}")", label.anchor);
        group += text(label.x, label.y, figure->id,
                      R"(font-size="12" font-weight="bold" fill="#212529")" + anchor);
        if (!figure->why.empty()) {
            group += text(label.x, label.y + 13, figure->why,
                          R"(font-size="10.5" font-style="italic" fill="#495057")" + anchor);
        }
        body += group + "</g>\n";
    }

    // The legend.
    double y = frame.top + 4;
    body += text(panel_x, y + 10, "Outline in the game's table", R"(font-size="13" font-weight="bold")");
    y += 28;
    for (const MarkRow& mark : kMarks) {
        body += fmt::format(
            R"(<rect x="{}" y="{}" width="16" height="12" fill="{}" stroke="{}" stroke-width="1.5"/>)",
            number(panel_x), number(y - 10), mark.fill, mark.stroke);
        body += text(panel_x + 24, y, mark.words, R"(font-size="12")");
        y += kRowHeight;
    }
    body += cross(panel_x + 8, y - 4);
    body += text(panel_x + 24, y, "destroyed (where it stood)", R"(font-size="12")");
    y += kRowHeight;
    body +=
        fmt::format(R"(<circle cx="{}" cy="{}" r="7" fill="none" stroke="#495057" stroke-dasharray="3 2"/>)",
                    number(panel_x + 8), number(y - 4));
    body += text(panel_x + 24, y, "removal queued (goes at the next game tick)", R"(font-size="12")");
    y += kRowHeight + 10;

    body += text(panel_x, y, "Kinds", R"(font-size="13" font-weight="bold")");
    y += 22;
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const double column = panel_x + (i % 2 == 0 ? 0.0 : 200.0);
        const double sx = column + 10;
        body += kKinds[i].kind == Kind::Player ? symbol(Kind::Player, sx, y - 4, "#212529", "#000000", 1.0)
                                               : symbol(kKinds[i].kind, sx, y - 4, "#ffffff", "#495057");
        body += text(column + 26, y, kKinds[i].words, R"(font-size="12")");
        if (i % 2 == 1) {
            y += 24;
        }
    }
    y += 12;
    body +=
        fmt::format(R"(<path d="M {} {} h 24" stroke="#2f9e44" stroke-width="1.5" stroke-dasharray="8 5"/>)",
                    number(panel_x), number(y - 4));
    body += text(panel_x + 32, y, "the mod's range around the player", R"(font-size="12")");
    y += kRowHeight;
    if (sensor_runs) {
        body += fmt::format(
            R"(<path d="M {} {} h 24" stroke="#1c7ed6" stroke-width="1.5" stroke-dasharray="2 3"/>)",
            number(panel_x), number(y - 4));
        body += text(panel_x + 32, y, "the game sensor's radius", R"(font-size="12")");
    } else {
        body += text(panel_x + 32, y, "the game's sensor does not run", R"(font-size="12")");
    }
    y += kRowHeight;
    body += fmt::format(
        R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#7048e8" stroke-width="2" marker-end="url(#arrow)"/>)~",
        number(panel_x), number(y - 4), number(panel_x + 24), number(y - 4));
    body += text(panel_x + 32, y, "the camera's view target", R"(font-size="12")");
    y += kRowHeight;
    body += text(panel_x, y + 4, "Italic words under a name: why the mod left it (or its stencil's meaning).",
                 R"(font-size="11" font-style="italic" fill="#495057")");
    y += kRowHeight + 14;

    // Every figure with its facts.
    body += text(panel_x, y, "What the game holds", R"(font-size="13" font-weight="bold")");
    y += 20;
    for (const Figure& figure : figures) {
        if (figure.kind == Kind::Player) {
            continue;
        }
        const MarkRow& paint = row_of(figure.mark);
        body += fmt::format(R"(<rect x="{}" y="{}" width="10" height="10" fill="{}" stroke="{}"/>)",
                            number(panel_x), number(y - 9), figure.destroyed ? "#e9ecef" : paint.fill,
                            figure.destroyed ? "#adb5bd" : paint.stroke);
        std::string facts;
        for (const std::string& fact : figure.facts) {
            facts += (facts.empty() ? "" : ", ") + fact;
        }
        if (figure.removal_queued) {
            facts += ", removal queued";
        }
        if (facts.size() > 82) {
            facts = facts.substr(0, 80) + "...";
        }
        body += text(panel_x + 16, y, figure.id, R"(font-size="11" font-weight="bold")");
        body += text(panel_x + 120, y, facts, R"(font-size="11" fill="#343a40")");
        y += 15;
    }

    const double width = panel_x + kPanelWidth;
    const double height = std::max(frame.top + map_h + 20, y + 10);
    return fmt::format(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, Verdana, sans-serif">
<defs><marker id="arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse"><path d="M 0 0 L 10 5 L 0 10 z" fill="#7048e8"/></marker></defs>
<rect width="100%" height="100%" fill="#ffffff"/>
{2}</svg>
)",
        number(width), number(height), body);
}

} // namespace Lanternwick::Sim
