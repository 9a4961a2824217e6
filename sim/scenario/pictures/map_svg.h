// The pieces a scene map is drawn with, as SVG text: numbers, words, symbols of the kinds, labels kept clear
// of each other, and the frame that maps world units onto the drawing.
#pragma once

#include "sim/scenario/pictures/map_figures.h"

#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim::SceneMap {

inline constexpr double kMapWidth = 980.0;
inline constexpr double kMapHeight = 760.0;
inline constexpr double kPanelWidth = 600.0;
inline constexpr double kRowHeight = 17.0;

// Text made safe inside SVG: &, <, > and " escaped.
std::string escaped(std::string_view text);
// One digit after the point.
std::string number(double value);
// Whole numbers without a fraction, others with one digit.
std::string units(double value);
// The symbol of a kind, centred on (x, y), as SVG elements.
std::string symbol(Kind kind, double x, double y, const std::string& fill, const std::string& stroke,
                   double size = 1.0);
// A red cross over (x, y): what was destroyed.
std::string cross(double x, double y);
// Words at (x, y), `style` their attributes.
std::string text(double x, double y, std::string_view words, std::string_view style = "");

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
                       std::vector<Box>& taken);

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

} // namespace Lanternwick::Sim::SceneMap
