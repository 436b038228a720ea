#pragma once
// The camera lane tab without windows: its offsets text, the conversions of that text to both
// configuration forms, and the geometry of one paint pass of the lane schematic.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helpers::lane_schematic {

// ------------------------------------------------------------------ the offsets text

// The entries of an offsets text as typed, split at every comma; "0" alone for an empty text.
std::vector<std::string> offset_entries(std::string_view text);

// An entry that is no whole number, where the module table needs one.
class OffsetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The form-5 list of an offsets text: one whole number per entry (blanks around and a sign
// allowed). Empty entries are left out ("1,,2" gives [1, 2]); any other entry that is no whole
// number in 64 bits is an OffsetError naming the module, the lane and the entry.
std::vector<std::int64_t> offset_list(std::string_view text, std::string_view module,
                                      std::string_view lane);

// The offsets text of a form-4 lane: position text -> offset text, in document order. Whole
// positions come first in numeric order, the others after them in document order; a position
// met twice keeps its first place and its last text.
std::string join_positions(const std::vector<std::pair<std::string, std::string>>& positions);

// ------------------------------------------------------------------ the lane schematic

// Pixel coordinates, origin top left, y downward.
struct Point {
    long x = 0;
    long y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Line {
    Point from, to;
    friend bool operator==(const Line&, const Line&) = default;
};
struct Circle {
    Point centre;
    int radius = 0;
    friend bool operator==(const Circle&, const Circle&) = default;
};
struct Label {
    std::string text;
    Point at;  // top-left corner
    friend bool operator==(const Label&, const Label&) = default;
};

inline constexpr int CAM_W = 48;
inline constexpr int CAM_H = 38;
inline constexpr double METRES_ACROSS = 150.0;  // the panel's width always stands for this
// Focus positions are kept within this many pixels of the middle: far beyond any panel, and
// safely inside the drawing calls' integer range.
inline constexpr double POSITION_LIMIT = 1'000'000.0;

// Everything one paint pass draws, in drawing order.
struct Schematic {
    double ground = 0;                 // 3H/4
    Line ground_line;                  // black, 4 px
    Circle admp;                       // red, 8 px pen
    Label admp_label;                  // red "ADMP"
    std::vector<Line> sight_lines;     // black, 2 px, short dash
    std::vector<Circle> focus_points;  // blue, 8 px pen
    std::vector<Label> focus_labels;   // blue "FP1", "FP2", ...
    double axle_distance = 0;          // metres between the vehicle's two axles
    Point camera_at;                   // the mirrored camera icon's top-left corner
    Point vehicle_at;                  // the mirrored vehicle image's top-left corner
};

// Pixels right of the middle for one entry on a panel `width` wide: m x W / 150 for a whole
// number of metres m; 0 for anything else; kept within POSITION_LIMIT.
double offset_position(std::string_view entry, int width);

// The paint pass of a panel `width` x `height` for the offsets' entries. Real coordinates are
// cut toward zero.
Schematic lane_schematic(int width, int height, const std::vector<std::string>& entries);

}  // namespace helpers::lane_schematic
