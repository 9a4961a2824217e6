/*
 * Builds one SVG document as a string, with the map on the left and a panel on the right. The
 * steps in svg() depend on their order: lay_out_frame sets the frame and the panel's position that
 * later steps read, and captions and symbols claim their room in taken_ before labels look for
 * theirs. The drawing steps append to body_, and the panel steps hand on the height reached, from
 * which document() takes the size of the whole. Two separate helpers find the mod's range and name
 * the file of a tick.
 */
#include "sim/scenario/pictures/scene_map.h"

#include "settings/settings_schema.h"
#include "settings/settings_text.h"
#include "sim/scenario/pictures/map_figures.h"
#include "sim/scenario/pictures/map_svg.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lanternwick::Sim {

namespace {

using namespace SceneMap;

// One picture being drawn: the map with its circles and figures on the left, the legend and every figure's
// facts in a panel on the right.
class MapDrawing {
public:
    // Members are initialised in the order of their declaration, so player_ must stay declared
    // before player_at_, which reads it. Without a player the position is the origin, and the
    // frame is then laid out around that point.
    MapDrawing(Game& game, const Scene& scene, const MapView& view)
        : game_(game), scene_(scene), view_(view), figures_(figures_of(game, scene, view.mod_range)),
          player_(game.player()), player_at_(player_ != nullptr ? game.location(player_) : Vec3{}),
          sensor_runs_(game.options().sensor_period != 0), sensor_radius_(game.options().sensor_radius) {}

    std::string svg() {
        lay_out_frame();
        draw_header();
        draw_circles();
        draw_figures();
        double y = draw_legend_marks();
        y = draw_legend_kinds(y);
        y = draw_legend_lines(y);
        y = draw_facts(y);
        return document(y);
    }

private:
    void lay_out_frame();
    void draw_header();
    void draw_circles();
    void draw_figures();
    void draw_figure(const Figure& figure);
    double draw_legend_marks();
    double draw_legend_kinds(double y);
    double draw_legend_lines(double y);
    double draw_facts(double y);
    std::string document(double y) const;
    // Words centred on (x, y) that labels keep clear of.
    void centred_words(double x, double y, const std::string& words) {
        // Reckons 6.6 drawing units for each byte of the words, so 3.3 to either side of the
        // middle. "mod range 1500" has 14 bytes and gets a box 92.4 wide, reaching from 11 above
        // the baseline to 3 below it.
        const double half = 3.3 * static_cast<double>(words.size());
        taken_.push_back(Box{x - half, y - 11, x + half, y + 3});
    }

    Game& game_;
    const Scene& scene_;
    // Scene and view are held by reference, so both must outlive the drawing.
    const MapView& view_;
    const std::vector<Figure> figures_;
    UObject* player_;
    const Vec3 player_at_;
    const bool sensor_runs_;
    const double sensor_radius_;
    Frame frame_;
    double map_w_ = 0.0;
    double map_h_ = 0.0;
    double panel_x_ = 0.0;
    std::vector<Box> taken_; // what a label must keep clear of
    // Elements in the order they are painted. SVG lays later ones over earlier ones, so the
    // header's background goes in before the circles, and the circles before the symbols.
    std::string body_;
};

// The world's extent: every figure, and the circles around the player.
void MapDrawing::lay_out_frame() {
    // The mod's range counts even when no figure stands near its edge, so that the whole circle
    // and its caption have room.
    double min_x = player_at_.x - view_.mod_range;
    double max_x = player_at_.x + view_.mod_range;
    double min_y = player_at_.y - view_.mod_range;
    double max_y = player_at_.y + view_.mod_range;
    if (sensor_runs_) {
        min_x = std::min(min_x, player_at_.x - sensor_radius_);
        max_x = std::max(max_x, player_at_.x + sensor_radius_);
        min_y = std::min(min_y, player_at_.y - sensor_radius_);
        max_y = std::max(max_y, player_at_.y + sensor_radius_);
    }
    for (const Figure& figure : figures_) {
        min_x = std::min(min_x, figure.location.x);
        max_x = std::max(max_x, figure.location.x);
        min_y = std::min(min_y, figure.location.y);
        max_y = std::max(max_y, figure.location.y);
    }
    // The margin is 8 percent of the longer side, but at least 40 world units. It leaves room for
    // symbols and labels at the rim, and keeps the divisions below from meeting a zero extent when
    // the range is 0 and everything stands on one spot.
    const double pad = std::max(40.0, 0.08 * std::max(max_x - min_x, max_y - min_y));
    min_x -= pad;
    max_x += pad;
    min_y -= pad;
    max_y += pad;
    // One scale serves both axes, or the range would not be a true circle; the tighter axis
    // decides it. With a range of 1500, no sensor and all figures inside, each side is 3000 plus
    // twice 240, so 3480. 980 / 3480 is 0.282 and 760 / 3480 is 0.218, so 0.218 wins, the map
    // becomes 760 by 760 and the panel starts at 20 + 760 + 30 = 810.
    frame_.scale = std::min(kMapWidth / (max_x - min_x), kMapHeight / (max_y - min_y));
    frame_.min_x = min_x;
    // The upper edge is kept rather than the lower one, because SVG counts y downwards and
    // Frame::sy measures from the top.
    frame_.max_y = max_y;
    frame_.left = 20.0;
    frame_.top = 70.0;
    map_w_ = (max_x - min_x) * frame_.scale;
    map_h_ = (max_y - min_y) * frame_.scale;
    panel_x_ = frame_.left + map_w_ + 30.0;
}

// The title, where the camera looks, the map's ground, why nothing is outlined, and a scale bar.
void MapDrawing::draw_header() {
    body_ += text(20, 30, "Lanternwick scene map: " + view_.title, R"(font-size="18" font-weight="bold")");
    UObject* looked_at = game_.view_target();
    // The cases run from the most basic to the most specific. The target is asked whether it is
    // alive before the scene describes it, since the camera may still point at an object that is
    // gone.
    const std::string camera = player_ == nullptr     ? "there is no player"
                               : looked_at == nullptr ? "the camera has no view target"
                               : looked_at == player_ ? "the camera looks at the player"
                               : game_.world().is_alive(looked_at)
                                   ? "the camera looks at " + scene_.describe(looked_at)
                                   : "the camera's view target is gone";
    body_ += text(20, 52,
                  fmt::format("tick {}, seen from above (x to the right, y up); the mod's Range is {}; {}",
                              view_.tick, units(view_.mod_range), camera),
                  R"(font-size="12" fill="#495057")");
    // Drawn before everything else on the map, as its fill would cover whatever was already there.
    body_ += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="#f8f9fa" stroke="#ced4da"/>)",
                         number(frame_.left), number(frame_.top), number(map_w_), number(map_h_));
    if (!view_.nothing_outlined_because.empty()) {
        body_ += text(frame_.left + 12, frame_.top + 22,
                      "The mod outlines nothing now: " + view_.nothing_outlined_because + ".",
                      R"(font-size="14" font-weight="bold" fill="#c92a2a")");
    }
    // A scale bar of a round length.
    double bar = 1.0;
    // Grows the bar tenfold as long as the next length still fits in 150 drawing units. At a scale
    // of 0.218, 10 and 100 units fit with 2.2 and 21.8, but 1000 would take 218, so the bar stands
    // for 100 units.
    while (bar * 10.0 * frame_.scale <= 150.0) {
        bar *= 10.0;
    }
    body_ +=
        fmt::format(R"(<path d="M {} {} h {}" stroke="#495057" stroke-width="2"/>)", number(frame_.left + 12),
                    number(frame_.top + map_h_ - 12), number(bar * frame_.scale));
    body_ += text(frame_.left + 12, frame_.top + map_h_ - 18, units(bar) + " units",
                  R"(font-size="10" fill="#495057")");
}

// Circles around the player, their words kept clear of the labels, and an arrow to what the camera looks
// at when that is another actor.
void MapDrawing::draw_circles() {
    if (player_ == nullptr) {
        return;
    }
    UObject* looked_at = game_.view_target();
    const double px = frame_.sx(player_at_.x);
    const double py = frame_.sy(player_at_.y);
    body_ += fmt::format(
        R"(<circle cx="{}" cy="{}" r="{}" fill="#2f9e44" fill-opacity="0.06" stroke="#2f9e44" stroke-width="1.5" stroke-dasharray="8 5"/>)",
        number(px), number(py), number(view_.mod_range * frame_.scale));
    body_ += text(px, py - view_.mod_range * frame_.scale - 5, "mod range " + units(view_.mod_range),
                  R"(font-size="11" fill="#2b8a3e" text-anchor="middle")");
    // Must get the same position and words as the caption just drawn, or the reserved box would
    // not lie over it.
    centred_words(px, py - view_.mod_range * frame_.scale - 5, "mod range " + units(view_.mod_range));
    if (sensor_runs_) {
        body_ += fmt::format(
            R"(<circle cx="{}" cy="{}" r="{}" fill="#1c7ed6" fill-opacity="0.06" stroke="#1c7ed6" stroke-width="1.5" stroke-dasharray="2 3"/>)",
            number(px), number(py), number(sensor_radius_ * frame_.scale));
        body_ += text(px, py + sensor_radius_ * frame_.scale + 13, "sensor " + units(sensor_radius_),
                      R"(font-size="11" fill="#1864ab" text-anchor="middle")");
        centred_words(px, py + sensor_radius_ * frame_.scale + 13, "sensor " + units(sensor_radius_));
    }
    // The liveness test comes before the location is read, so a target that is gone gets no arrow;
    // the header names that case in words.
    if (looked_at != nullptr && looked_at != player_ && game_.world().is_alive(looked_at)) {
        const Vec3 target = game_.location(looked_at);
        body_ += fmt::format(
            R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#7048e8" stroke-width="2" marker-end="url(#arrow)"/>)~",
            number(px), number(py), number(frame_.sx(target.x)), number(frame_.sy(target.y)));
    }
}

// The figures, the player last so that it stays on top, and what was destroyed beneath what stands there
// now; every symbol is placed before any label, so that labels keep clear of all of them.
void MapDrawing::draw_figures() {
    std::vector<const Figure*> order;
    for (const Figure& figure : figures_) {
        // Pointers let the drawing order change while figures_ keeps its own, which draw_facts
        // follows. They stay valid because figures_ is const and never grows.
        order.push_back(&figure);
    }
    // The later partition outranks this one, and both keep the order within their groups. From
    // player, living A and destroyed B, this step makes A, B, player and the next one B, A,
    // player.
    std::stable_partition(order.begin(), order.end(),
                          [](const Figure* f) { return f->kind != Kind::Player; });
    std::stable_partition(order.begin(), order.end(), [](const Figure* f) { return f->destroyed; });
    for (const Figure* figure : order) {
        const double x = frame_.sx(figure->location.x);
        const double y = frame_.sy(figure->location.y);
        // Reserves a square of 24 by 24 around each symbol, whatever its kind.
        taken_.push_back(Box{x - 12, y - 12, x + 12, y + 12});
    }
    for (const Figure* figure : order) {
        draw_figure(*figure);
    }
}

void MapDrawing::draw_figure(const Figure& figure) {
    const double x = frame_.sx(figure.location.x);
    const double y = frame_.sy(figure.location.y);
    const MarkRow& paint = row_of(figure.mark);
    // The title element is what a viewer shows as a tooltip over the group. It carries the facts
    // uncut, while the panel shortens long ones.
    std::string group = "<g><title>" + escaped(figure.id + " (" + words_of(figure.kind) + ")");
    for (const std::string& fact : figure.facts) {
        group += escaped("; " + fact);
    }
    group += "</title>";
    // The player's case comes first, so the player keeps its dark colours and larger symbol
    // whatever its mark is.
    if (figure.kind == Kind::Player) {
        group += symbol(Kind::Player, x, y, "#212529", "#000000", 1.3);
    } else if (figure.destroyed) {
        group += symbol(figure.kind, x, y, "#e9ecef", "#adb5bd") + cross(x, y);
    } else {
        group += symbol(figure.kind, x, y, paint.fill, paint.stroke);
    }
    // Goes around the symbol without replacing it, so the outline colour stays readable while the
    // object waits for its removal.
    if (figure.removal_queued) {
        group += fmt::format(
            R"(<circle cx="{}" cy="{}" r="14" fill="none" stroke="{}" stroke-width="1" stroke-dasharray="3 2"/>)",
            number(x), number(y), paint.stroke);
    }
    // The label may use only the map's own rectangle, which keeps it out of the panel. taken_ is
    // shared by all figures, and those drawn earlier choose their place first.
    const LabelPlace label =
        place_label(x, y, figure.id, figure.why,
                    Box{frame_.left, frame_.top, frame_.left + map_w_, frame_.top + map_h_}, taken_);
    const std::string anchor = fmt::format(R"( text-anchor="{}")", label.anchor);
    group +=
        text(label.x, label.y, figure.id, R"(font-size="12" font-weight="bold" fill="#212529")" + anchor);
    // The reason hangs 13 below the name with the same anchor, so both lines stay aligned on
    // whichever side the label went.
    if (!figure.why.empty()) {
        group += text(label.x, label.y + 13, figure.why,
                      R"(font-size="10.5" font-style="italic" fill="#495057")" + anchor);
    }
    body_ += group + "</g>\n";
}

// The legend's outlines, the destroyed cross and the queued removal; the height reached.
double MapDrawing::draw_legend_marks() {
    // In the panel y is the baseline of the next line of words. Swatches and symbols are therefore
    // drawn a little above it, and each step returns the baseline where the next may begin.
    double y = frame_.top + 4;
    body_ += text(panel_x_, y + 10, "Outline in the game's table", R"(font-size="13" font-weight="bold")");
    y += 28;
    // The rows come from the same table type that row_of gives the figures, so legend and map
    // share one source of colours.
    for (const MarkRow& mark : kMarks) {
        body_ += fmt::format(
            R"(<rect x="{}" y="{}" width="16" height="12" fill="{}" stroke="{}" stroke-width="1.5"/>)",
            number(panel_x_), number(y - 10), mark.fill, mark.stroke);
        body_ += text(panel_x_ + 24, y, mark.words, R"(font-size="12")");
        y += kRowHeight;
    }
    body_ += cross(panel_x_ + 8, y - 4);
    body_ += text(panel_x_ + 24, y, "destroyed (where it stood)", R"(font-size="12")");
    y += kRowHeight;
    body_ +=
        fmt::format(R"(<circle cx="{}" cy="{}" r="7" fill="none" stroke="#495057" stroke-dasharray="3 2"/>)",
                    number(panel_x_ + 8), number(y - 4));
    body_ += text(panel_x_ + 24, y, "removal queued (goes at the next game tick)", R"(font-size="12")");
    return y + kRowHeight + 10;
}

// The symbol of every kind, two to a row.
double MapDrawing::draw_legend_kinds(double y) {
    body_ += text(panel_x_, y, "Kinds", R"(font-size="13" font-weight="bold")");
    y += 22;
    // Even entries go left and odd ones 200 further right, and y moves on only after a right one.
    // Entries 0 and 1 share a row, and entry 2 starts 24 lower.
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const double column = panel_x_ + (i % 2 == 0 ? 0.0 : 200.0);
        const double sx = column + 10;
        // The player's symbol is filled dark as on the map. The other kinds are left white,
        // because their colour there tells the mark and not the kind.
        body_ += kKinds[i].kind == Kind::Player ? symbol(Kind::Player, sx, y - 4, "#212529", "#000000", 1.0)
                                                : symbol(kKinds[i].kind, sx, y - 4, "#ffffff", "#495057");
        body_ += text(column + 26, y, kKinds[i].words, R"(font-size="12")");
        if (i % 2 == 1) {
            y += 24;
        }
    }
    return y + 12;
}

// The circles' and the camera arrow's lines, and what the italic words mean.
double MapDrawing::draw_legend_lines(double y) {
    body_ +=
        fmt::format(R"(<path d="M {} {} h 24" stroke="#2f9e44" stroke-width="1.5" stroke-dasharray="8 5"/>)",
                    number(panel_x_), number(y - 4));
    body_ += text(panel_x_ + 32, y, "the mod's range around the player", R"(font-size="12")");
    y += kRowHeight;
    // Both branches fill exactly one row, so the lines below stay in place whether the sensor runs
    // or not.
    if (sensor_runs_) {
        body_ += fmt::format(
            R"(<path d="M {} {} h 24" stroke="#1c7ed6" stroke-width="1.5" stroke-dasharray="2 3"/>)",
            number(panel_x_), number(y - 4));
        body_ += text(panel_x_ + 32, y, "the game sensor's radius", R"(font-size="12")");
    } else {
        body_ += text(panel_x_ + 32, y, "the game's sensor does not run", R"(font-size="12")");
    }
    y += kRowHeight;
    body_ += fmt::format(
        R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#7048e8" stroke-width="2" marker-end="url(#arrow)"/>)~",
        number(panel_x_), number(y - 4), number(panel_x_ + 24), number(y - 4));
    body_ += text(panel_x_ + 32, y, "the camera's view target", R"(font-size="12")");
    y += kRowHeight;
    body_ +=
        text(panel_x_, y + 4, "Italic words under a name: why the mod left it (or its stencil's meaning).",
             R"(font-size="11" font-style="italic" fill="#495057")");
    return y + kRowHeight + 14;
}

// Every figure with its facts.
double MapDrawing::draw_facts(double y) {
    body_ += text(panel_x_, y, "What the game holds", R"(font-size="13" font-weight="bold")");
    y += 20;
    for (const Figure& figure : figures_) {
        // Skipped before y moves, so the player leaves no gap in the list.
        if (figure.kind == Kind::Player) {
            continue;
        }
        const MarkRow& paint = row_of(figure.mark);
        // Repeats the grey of a destroyed figure from the map, so that its last mark is not taken
        // for a present one.
        body_ += fmt::format(R"(<rect x="{}" y="{}" width="10" height="10" fill="{}" stroke="{}"/>)",
                             number(panel_x_), number(y - 9), figure.destroyed ? "#e9ecef" : paint.fill,
                             figure.destroyed ? "#adb5bd" : paint.stroke);
        std::string facts;
        for (const std::string& fact : figure.facts) {
            facts += (facts.empty() ? "" : ", ") + fact;
        }
        if (figure.removal_queued) {
            facts += ", removal queued";
        }
        // Keeps the line within the panel. 82 bytes stay whole, while 83 or more are cut to 80 and
        // three dots.
        if (facts.size() > 82) {
            facts = facts.substr(0, 80) + "...";
        }
        body_ += text(panel_x_ + 16, y, figure.id, R"(font-size="11" font-weight="bold")");
        body_ += text(panel_x_ + 120, y, facts, R"(font-size="11" fill="#343a40")");
        y += 15;
    }
    return y;
}

std::string MapDrawing::document(double y) const {
    const double width = panel_x_ + kPanelWidth;
    // The taller of map and panel decides. A map 760 high needs 70 + 760 + 20 = 850, and a panel
    // that ends at 900 makes it 910.
    const double height = std::max(frame_.top + map_h_ + 20, y + 10);
    // Width and height are numbered arguments because each is used twice. The body goes in as an
    // argument, so braces in its words are not read as format fields. The arrow marker is defined
    // here under the id that the camera line and its legend row refer to.
    return fmt::format(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, Verdana, sans-serif">
<defs><marker id="arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse"><path d="M 0 0 L 10 5 L 0 10 z" fill="#7048e8"/></marker></defs>
<rect width="100%" height="100%" fill="#ffffff"/>
{2}</svg>
)",
        number(width), number(height), body_);
}

} // namespace

double mod_range_of(const std::optional<std::string>& settings_text) {
    if (settings_text) {
        // A value found in the text is returned as parsed, with no limits applied here.
        const SettingsText read = parse_settings_text(*settings_text);
        if (auto found = read.key_values.find("Range"); found != read.key_values.end()) {
            return found->second;
        }
    }
    // The default comes from the settings schema, so no second copy of the number is kept here.
    // std::stod throws if that default is not a number, and 0 is returned only when the schema has
    // no Range.
    for (const SettingKey& key : kSettingKeys) {
        if (key.id == SettingId::Range) {
            return std::stod(std::string(key.default_value));
        }
    }
    return 0.0;
}

std::filesystem::path map_file_at(const std::filesystem::path& file, std::uint64_t tick) {
    std::filesystem::path named = file;
    // Only the last extension counts and the directory stays: out/scene.svg at tick 120 becomes
    // out/scene-tick120.svg, and a.b.svg at tick 7 becomes a.b-tick7.svg.
    named.replace_filename(file.stem().string() + "-tick" + std::to_string(tick) + file.extension().string());
    return named;
}
std::string scene_map_svg(Game& game, const Scene& scene, const MapView& view) {
    // Each picture needs a fresh drawing, since svg() appends to body_ and taken_ and never
    // empties them.
    return MapDrawing(game, scene, view).svg();
}

} // namespace Lanternwick::Sim
