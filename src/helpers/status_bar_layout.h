#pragma once
// Where a widget hosted in a status bar field goes: the alignment constants and the placement
// arithmetic, kept apart from the window so the rules can be checked without one.
#include <optional>
#include <utility>

namespace helpers::status_bar_layout {

inline constexpr int ESB_ALIGN_CENTER_VERTICAL = 1;
inline constexpr int ESB_ALIGN_TOP = 2;
inline constexpr int ESB_ALIGN_BOTTOM = 3;
inline constexpr int ESB_ALIGN_CENTER_HORIZONTAL = 11;
inline constexpr int ESB_ALIGN_LEFT = 12;
inline constexpr int ESB_ALIGN_RIGHT = 13;
inline constexpr int ESB_EXACT_FIT = 20;

bool is_horizontal_alignment(int value);
bool is_vertical_alignment(int value);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Placement {
    // A new size, when the rule changes it (set before the position).
    std::optional<std::pair<int, int>> size;
    int x = 0, y = 0;
};

// Where a widget of size (w, h) goes in `field` under the two alignments; nothing for an
// alignment outside the rules (the widget is then left alone). Halvings of odd differences
// round toward zero.
std::optional<Placement> place(int horizontal, int vertical, int w, int h, const Rect& field);

}  // namespace helpers::status_bar_layout
