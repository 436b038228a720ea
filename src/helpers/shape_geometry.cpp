/*
 * Computes where the graph's arrows, heads and loops lie and whether a point hits them. Arrows are
 * built from border points, each found by sending a ray from one box's centre towards the other's.
 * Boxes are given by their centres, so half sizes are used throughout, and the hit tests work by
 * distance with a tolerance.
 */
#include "helpers/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace helpers::shape_geometry {

Point border_point(const Box& box, Point toward) {
    const double dx = toward.x - box.x;
    const double dy = toward.y - box.y;
    const double half_w = std::max(box.width, 0.0) / 2;
    const double half_h = std::max(box.height, 0.0) / 2;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The ray leaves through the side it reaches first; a zero step along an axis never does.
    const double tx = dx != 0 ? half_w / std::abs(dx) : inf;
    const double ty = dy != 0 ? half_h / std::abs(dy) : inf;
    // For a 40 x 20 box at the origin and a target at (40, 10), tx is 20/40 = 0.5 and ty is 10/10
    // = 1, so the ray leaves at (20, 5).
    const double t = std::min(tx, ty);
    // Both steps are zero when the target is the centre; infinity times zero would then give
    // coordinates that are not numbers.
    if (!std::isfinite(t)) return {box.x, box.y};
    return {box.x + t * dx, box.y + t * dy};
}

Segment arrow_between(const Box& from, const Box& to) {
    const Point start = border_point(from, {to.x, to.y});
    const Point end = border_point(to, {from.x, from.y});
    // The cut line must still point the way the centres do; else the boxes overlap too far.
    const double along = (end.x - start.x) * (to.x - from.x) + (end.y - start.y) * (to.y - from.y);
    // Two boxes 40 wide at x = 0 and x = 30 are cut at 20 and 10, so the line would run backwards:
    // -10 * 30 is negative and the centres are used.
    if (along <= 0) return {{from.x, from.y}, {to.x, to.y}};
    return {start, end};
}

std::array<Point, 3> arrow_head(Point tail, Point tip, double length, double half_width) {
    const double dx = tip.x - tail.x;
    const double dy = tip.y - tail.y;
    const double norm = std::hypot(dx, dy);
    if (norm == 0) return {tip, tip, tip};
    const double ux = dx / norm;
    const double uy = dy / norm;
    // (-uy, ux) is the arrow's direction turned by a right angle. From (0, 0) to (10, 0) with
    // length 4 and half width 2, the back corners are (6, 2) and (6, -2).
    const Point back{tip.x - ux * length, tip.y - uy * length};
    return {tip, Point{back.x - uy * half_width, back.y + ux * half_width},
            Point{back.x + uy * half_width, back.y - ux * half_width}};
}

Loop self_loop(const Box& box) {
    const double side = std::min(std::max(box.width, 0.0), std::max(box.height, 0.0));
    // The floor of 6 keeps the loop visible on small boxes: a 40 x 20 box would give 5 and gets 6.
    const double radius = std::max(side / 4, 6.0);
    return {{box.x + box.width / 2, box.y - box.height / 2}, radius};
}

bool hits_box(const Box& box, Point p, double tolerance) {
    return std::abs(p.x - box.x) <= box.width / 2 + tolerance &&
           std::abs(p.y - box.y) <= box.height / 2 + tolerance;
}

double distance_to_segment(Point p, const Segment& s) {
    const double dx = s.to.x - s.from.x;
    const double dy = s.to.y - s.from.y;
    const double length2 = dx * dx + dy * dy;
    // A segment without length keeps t at 0, which measures the distance to its start. Otherwise
    // the clamp makes points beyond either end measure to that end.
    double t = 0;
    if (length2 > 0)
        t = std::clamp(((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (s.from.x + t * dx), p.y - (s.from.y + t * dy));
}

bool hits_segment(const Segment& segment, Point p, double tolerance) {
    return distance_to_segment(p, segment) <= tolerance;
}

bool hits_loop(const Loop& loop, Point p, double tolerance) {
    const double d = std::hypot(p.x - loop.centre.x, p.y - loop.centre.y);
    // Only the ring counts, not its inside: radius 6 with tolerance 2 is hit at distances 4 to 8
    // from the centre.
    return std::abs(d - loop.radius) <= tolerance;
}

}  // namespace helpers::shape_geometry
