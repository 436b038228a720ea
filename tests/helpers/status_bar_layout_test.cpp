/*
 * Feeds alignments, a widget size and a field rectangle to place() and compares the resulting
 * position and optional new size with worked values. One table covers the accepted pairs of
 * horizontal and vertical alignment, including widgets too high to be centred. A second test
 * covers pairs that yield no placement, along with the two predicates that tell which alignments
 * suit which axis.
 */
#include "helpers/status_bar_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace helpers::status_bar_layout;

// The first four numbers and `field` go into place(); the rest is what must come out. An empty
// `size` means that the widget keeps its own size and is only moved.
struct Case {
    int horizontal, vertical, w, h;
    Rect field;
    std::optional<std::pair<int, int>> size;
    int x, y;
};

TEST(StatusBarLayout, PlacesWidgetsByTheRules) {
    // With this field, right alignment gives x = 10 + 100 - 30 - 1 = 79 and bottom gives y = 3 +
    // 20 - 16 = 7. Centring a width of 31 gives 10 + 69 / 2 - 1 = 43, the half being dropped.
    const Rect f{10, 3, 100, 20};
    const Case cases[] = {
        // A 19 x 19 LED centred both ways: fitted one pixel lower, or centred in a taller field.
        {ESB_ALIGN_CENTER_HORIZONTAL,
         ESB_ALIGN_CENTER_VERTICAL,
         19,
         19,
         {4, 2, 19, 20},
         std::pair{19, 19},
         3,
         3},
        {ESB_ALIGN_CENTER_HORIZONTAL,
         ESB_ALIGN_CENTER_VERTICAL,
         19,
         19,
         {4, 2, 19, 23},
         std::nullopt,
         3,
         4},
        {ESB_EXACT_FIT, ESB_EXACT_FIT, 30, 16, f, std::pair{98, 18}, 9, 2},
        {ESB_ALIGN_RIGHT, ESB_ALIGN_BOTTOM, 30, 16, f, std::nullopt, 79, 7},
        {ESB_ALIGN_LEFT, ESB_ALIGN_TOP, 30, 16, f, std::nullopt, 9, 3},
        {ESB_EXACT_FIT, ESB_ALIGN_CENTER_VERTICAL, 40, 25, f, std::pair{98, 25}, 9, 2},
        {ESB_EXACT_FIT, ESB_ALIGN_CENTER_VERTICAL, 40, 10, f, std::pair{98, 10}, 9, 8},
        {ESB_EXACT_FIT, ESB_ALIGN_TOP, 40, 10, f, std::pair{98, 10}, 9, 3},
        {ESB_EXACT_FIT, ESB_ALIGN_BOTTOM, 40, 10, f, std::pair{98, 10}, 9, 13},
        // Left/right, too high to centre: H - 2 from Y - 1; exact fit keeps the width.
        {ESB_ALIGN_LEFT, ESB_ALIGN_CENTER_VERTICAL, 30, 19, f, std::pair{30, 18}, 9, 2},
        {ESB_ALIGN_RIGHT, ESB_ALIGN_CENTER_VERTICAL, 30, 18, f, std::nullopt, 79, 4},
        {ESB_ALIGN_RIGHT, ESB_EXACT_FIT, 30, 16, f, std::pair{30, 18}, 79, 2},
        // Centred: exact fit is the full height at Y; too high to centre is H - 1 at Y + 1.
        {ESB_ALIGN_CENTER_HORIZONTAL, ESB_EXACT_FIT, 30, 16, f, std::pair{30, 20}, 44, 3},
        {ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL, 30, 25, f, std::pair{30, 19}, 44,
         4},
        {ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_TOP, 31, 16, f, std::nullopt, 43, 3},
        {ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_BOTTOM, 30, 16, f, std::nullopt, 44, 7},
    };
    for (const auto& c : cases) {
        const auto p = place(c.horizontal, c.vertical, c.w, c.h, c.field);
        // Fatal, because the checks below dereference the result.
        ASSERT_TRUE(p.has_value()) << c.horizontal << "/" << c.vertical;
        // The optionals are compared whole, so leaving the size alone differs from setting the
        // same size again, as the first two LED rows need.
        EXPECT_EQ(p->size, c.size) << c.horizontal << "/" << c.vertical << " " << c.w << "x" << c.h;
        EXPECT_EQ(p->x, c.x) << c.horizontal << "/" << c.vertical << " " << c.w << "x" << c.h;
        EXPECT_EQ(p->y, c.y) << c.horizontal << "/" << c.vertical << " " << c.w << "x" << c.h;
    }
}

TEST(StatusBarLayout, OtherAlignmentsLeaveTheWidgetAlone) {
    const Rect f{10, 3, 100, 20};
    // One unsuitable axis is enough to refuse: here top is no horizontal alignment, and in the
    // next line left is no vertical one. Exact fit suits both axes.
    EXPECT_FALSE(place(ESB_ALIGN_TOP, ESB_ALIGN_TOP, 5, 5, f));
    EXPECT_FALSE(place(ESB_ALIGN_LEFT, ESB_ALIGN_LEFT, 5, 5, f));
    EXPECT_TRUE(is_horizontal_alignment(ESB_EXACT_FIT));
    EXPECT_TRUE(is_vertical_alignment(ESB_EXACT_FIT));
    EXPECT_FALSE(is_horizontal_alignment(ESB_ALIGN_TOP));
    EXPECT_FALSE(is_vertical_alignment(ESB_ALIGN_LEFT));
}

}  // namespace
