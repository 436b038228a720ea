/*
 * Turns two alignment codes, a widget size and a field rectangle into a position and, where the
 * rule asks for it, a new size. The horizontal code picks one of three helpers, which then
 * switches on the vertical code; an unknown code in either direction gives an empty result.
 * Nothing here touches a window or keeps state, so the outcome depends on the arguments alone. An
 * empty size inside a result means the widget keeps the size it has.
 */
#include "helpers/status_bar_layout.h"

namespace helpers::status_bar_layout {

// Exact fit passes both this test and the vertical one, since one code serves both directions.
bool is_horizontal_alignment(int value) {
    return value == ESB_ALIGN_CENTER_HORIZONTAL || value == ESB_EXACT_FIT ||
           value == ESB_ALIGN_LEFT || value == ESB_ALIGN_RIGHT;
}

bool is_vertical_alignment(int value) {
    return value == ESB_ALIGN_CENTER_VERTICAL || value == ESB_EXACT_FIT || value == ESB_ALIGN_TOP ||
           value == ESB_ALIGN_BOTTOM;
}

namespace {

// Horizontal exact fit: width W - 2 from X - 1, whatever the vertical rule.
std::optional<Placement> place_exact_width(int vertical, int h, const Rect& f) {
    const int width = f.w - 2;
    const int x = f.x - 1;
    switch (vertical) {
        case ESB_EXACT_FIT:
            return Placement{std::pair{width, f.h - 2}, x, f.y - 1};
        case ESB_ALIGN_CENTER_VERTICAL:
            // In a field 20 high, a widget of 18 is centred 1 below the field's top; from 19 up it
            // keeps its height but starts 1 above the top.
            if (h < f.h - 1) return Placement{std::pair{width, h}, x, f.y + (f.h - h) / 2};
            return Placement{std::pair{width, h}, x, f.y - 1};
        case ESB_ALIGN_TOP:
            return Placement{std::pair{width, h}, x, f.y};
        case ESB_ALIGN_BOTTOM:
            return Placement{std::pair{width, h}, x, f.y + f.h - h};
        default:
            return std::nullopt;
    }
}

// Left or right: the width stays; a too-high centred widget is fitted to H - 2.
std::optional<Placement> place_side(int left, int vertical, int w, int h, const Rect& f) {
    switch (vertical) {
        case ESB_EXACT_FIT:
            return Placement{std::pair{w, f.h - 2}, left, f.y - 1};
        case ESB_ALIGN_CENTER_VERTICAL:
            // With a field height of 20, a widget 19 high is cut to 18 and starts 1 above the
            // field.
            if (h < f.h - 1) return Placement{std::nullopt, left, f.y + (f.h - h) / 2};
            return Placement{std::pair{w, f.h - 2}, left, f.y - 1};
        case ESB_ALIGN_TOP:
            return Placement{std::nullopt, left, f.y};
        case ESB_ALIGN_BOTTOM:
            return Placement{std::nullopt, left, f.y + f.h - h};
        default:
            return std::nullopt;
    }
}

// Centred horizontally: exact fit takes the full height, a too-high centred widget H - 1.
std::optional<Placement> place_centre(int left, int vertical, int w, int h, const Rect& f) {
    switch (vertical) {
        case ESB_EXACT_FIT:
            return Placement{std::pair{w, f.h}, left, f.y};
        case ESB_ALIGN_CENTER_VERTICAL:
            if (h < f.h - 1) return Placement{std::nullopt, left, f.y + (f.h - h) / 2};
            return Placement{std::pair{w, f.h - 1}, left, f.y + 1};
        case ESB_ALIGN_TOP:
            return Placement{std::nullopt, left, f.y};
        case ESB_ALIGN_BOTTOM:
            return Placement{std::nullopt, left, f.y + f.h - h};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<Placement> place(int horizontal, int vertical, int w, int h, const Rect& field) {
    switch (horizontal) {
        case ESB_EXACT_FIT:
            return place_exact_width(vertical, h, field);
        case ESB_ALIGN_LEFT:
            return place_side(field.x - 1, vertical, w, h, field);
        case ESB_ALIGN_RIGHT:
            // For a field at x 100 that is 80 wide and a widget 30 wide this gives 149, so the
            // widget ends at 179, 1 short of the field's right edge.
            return place_side(field.x + field.w - w - 1, vertical, w, h, field);
        case ESB_ALIGN_CENTER_HORIZONTAL:
            return place_centre(field.x + (field.w - w) / 2 - 1, vertical, w, h, field);
        default:
            return std::nullopt;
    }
}

}  // namespace helpers::status_bar_layout
