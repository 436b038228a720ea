// Arrows cut at box borders, arrowheads, loops and hit tests of the module graph.
#include "helpers/shape_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace helpers::shape_geometry;

// Coordinates are compared within 1e-9 rather than exactly, since computed points may carry
// rounding error; `what` names the table row in a failure.
void expect_point(Point p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// A box is given by its centre and size, so {50, 50, 40, 20} spans x 30 to 70 and y 40 to 60, and
// an arrow to the right starts at (70, 50). On the diagonal, half the height (10) is reached
// before half the width (20), hence the exit at (10, 10).
TEST(ShapeGeometry, ArrowsRunBetweenTheBordersOfTheirBoxes) {
    const struct {
        const char* what;
        Box from, to;
        Point start, end;
    } cases[] = {
        {"side by side", {50, 50, 40, 20}, {150, 50, 40, 20}, {70, 50}, {130, 50}},
        {"above", {50, 50, 40, 20}, {50, 150, 40, 20}, {50, 60}, {50, 140}},
        {"diagonal, leaves by the bottom", {0, 0, 40, 20}, {100, 100, 40, 20}, {10, 10}, {90, 90}},
        {"overlapping: centre to centre",
         {50, 50, 100, 100},
         {60, 50, 100, 100},
         {50, 50},
         {60, 50}},
        {"zero-size boxes: centres", {0, 0, 0, 0}, {30, 40, 0, 0}, {0, 0}, {30, 40}},
        {"same box: a point", {5, 5, 10, 10}, {5, 5, 10, 10}, {5, 5}, {5, 5}},
    };
    for (const auto& c : cases) {
        const Segment s = arrow_between(c.from, c.to);
        expect_point(s.from, c.start.x, c.start.y, c.what);
        expect_point(s.to, c.end.x, c.end.y, c.what);
        // Boxes with the same centre give no direction, and dividing by their zero distance would
        // yield NaN.
        for (double v : {s.from.x, s.from.y, s.to.x, s.to.y})
            EXPECT_TRUE(std::isfinite(v)) << c.what;
    }
}

TEST(ShapeGeometry, ArrowHeadPointsAtTheTipAndSurvivesZeroLength) {
    // The head is 4 long and 2 to each side: its base lies at x = 10 - 4 = 6, with the corners at
    // y = 2 and -2.
    const auto head = arrow_head({0, 0}, {10, 0}, 4, 2);
    expect_point(head[0], 10, 0, "tip");
    expect_point(head[1], 6, 2, "one corner");
    expect_point(head[2], 6, -2, "other corner");
    for (const Point& p : arrow_head({3, 3}, {3, 3}, 4, 2)) expect_point(p, 3, 3, "zero length");
}

TEST(ShapeGeometry, HitsAtEdgesOnLinesAndLoops) {
    const Box box{50, 50, 40, 20};
    EXPECT_TRUE(hits_box(box, {70, 60}));         // corner
    EXPECT_TRUE(hits_box(box, {30, 50}));         // left edge
    EXPECT_FALSE(hits_box(box, {71, 50}));        // just outside
    EXPECT_TRUE(hits_box(box, {72, 50}, 3));      // within tolerance
    EXPECT_TRUE(hits_box({0, 0, 0, 0}, {0, 0}));  // zero-size box, at its point

    // A distance equal to the tolerance still counts as a hit, and the tolerance also applies
    // beyond the ends: 104 is 4 past the end, so 3 is not enough.
    const Segment line{{0, 0}, {100, 0}};
    EXPECT_TRUE(hits_segment(line, {50, 3}, 3));
    EXPECT_FALSE(hits_segment(line, {50, 4}, 3));
    EXPECT_FALSE(hits_segment(line, {104, 0}, 3));           // past the end
    EXPECT_TRUE(hits_segment({{5, 5}, {5, 5}}, {6, 6}, 3));  // zero-length line

    // The loop is centred on (50 + 20, 50 - 10), as y grows downwards. Only its outline can be
    // hit, not its middle.
    const Loop loop = self_loop(box);
    expect_point(loop.centre, 70, 40, "loop over the upper right corner");
    EXPECT_TRUE(hits_loop(loop, {70 + loop.radius, 40}, 3));
    EXPECT_FALSE(hits_loop(loop, {70, 40}, 3));
    EXPECT_GT(self_loop({0, 0, 0, 0}).radius, 0);
}

}  // namespace
