/*
 * Builds the pieces of an SVG picture as strings and finds a spot for each label. Nothing is kept
 * between calls except the caller's list of taken boxes, which place_label both reads and extends,
 * so labels placed early get first pick. Coordinates follow SVG, where y grows downwards: a
 * negative offset lies above the centre.
 */
#include "sim/scenario/pictures/map_svg.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Lanternwick::Sim::SceneMap {

// Single quotes pass through unchanged, so the result fits element content and double-quoted
// attributes, but not single-quoted ones.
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

// The format ignores the locale, so the decimal separator is a point, as SVG coordinates need.
std::string number(double value) {
    return fmt::format("{:.1f}", value);
}

// Whole numbers without a fraction, others with one digit.
std::string units(double value) {
    // The exact value is tested, so 2 gives "2" but 2.04 gives "2.0"; a caller that wants no
    // fraction rounds first, as live_figure does.
    return value == std::floor(value) ? fmt::format("{:.0f}", value) : fmt::format("{:.1f}", value);
}

// The symbol of a kind, centred on (x, y), as SVG elements.
std::string symbol(Kind kind, double x, double y, const std::string& fill, const std::string& stroke,
                   double size) {
    const std::string paint = fmt::format(R"(fill="{}" stroke="{}" stroke-width="1.5")", fill, stroke);
    const auto point = [&](double dx, double dy) {
        // Offsets scale with size, while the stroke widths stay fixed, so a larger symbol keeps
        // the same line thickness.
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
            // Six corners 60 degrees apart, the first directly to the right at (9, 0).
            const double angle = std::numbers::pi / 3.0 * i;
            points += (i == 0 ? "" : " ") + point(9 * std::cos(angle), 9 * std::sin(angle));
        }
        return fmt::format(R"(<polygon points="{}" {}/>)", points, paint);
    }
    case Kind::Trigger: {
        std::string points;
        for (int i = 0; i < 10; ++i) {
            // The quarter turn back puts the first corner straight up, at (0, -10). Even corners
            // lie on radius 10 and odd ones on 4.5, which makes a five-pointed star.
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
        // Player and Character share this shape, so the caller must tell them apart by other
        // means. The arc's ends are 16 apart, twice its radius of 8, so it is a half circle, and
        // sweep flag 1 takes it over the top as shoulders.
        return fmt::format(R"(<circle cx="{}" cy="{}" r="{}" {}/>)", number(x), number(y - 5 * size),
                           number(4.5 * size), paint) +
               fmt::format(R"(<path d="M {} A {} {} 0 0 1 {} Z" {}/>)", point(-8, 9), number(8 * size),
                           number(8 * size), point(8, 9), paint);
    }
    return {};
}

// The size is fixed at 22 by 22 and does not follow the size given to symbol.
std::string cross(double x, double y) {
    return fmt::format(R"(<path d="M {} {} L {} {} M {} {} L {} {}" stroke="#c92a2a" stroke-width="2.5"/>)",
                       number(x - 11), number(y - 11), number(x + 11), number(y + 11), number(x - 11),
                       number(y + 11), number(x + 11), number(y - 11));
}

// The words are escaped but the style goes in as it is, so it must already be valid attribute
// markup.
std::string text(double x, double y, std::string_view words, std::string_view style) {
    return fmt::format(R"(<text x="{}" y="{}"{}>{}</text>)", number(x), number(y),
                       style.empty() ? "" : " " + std::string(style), escaped(words));
}

// Tries right, left, below and above the point, in that order, and takes the first place that
// fits. The width is an estimate from the byte count: an id of 10 and a why of 15 give 74 and 90,
// so 90 is used.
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
            // Recorded so that later labels keep clear of this one.
            taken.push_back(box);
            return place;
        }
    }
    // No place fits, so the label goes to the right even if it overlaps or leaves the area. The
    // box equals that of the first place, whose baseline at y - 2 has its top 11 higher.
    taken.push_back(Box{x + 13, y - 13, x + 13 + width, y - 13 + height});
    return places[0];
}

} // namespace Lanternwick::Sim::SceneMap
