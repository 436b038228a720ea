#pragma once
// Geometry of the module graph's shapes, without any window: where an arrow leaves and enters
// its boxes, its head, a self-link's loop, and what a click at a point hits.
#include <array>
#include <optional>

namespace helpers::shape_geometry {

struct Point {
    double x = 0;
    double y = 0;
};

// A box by its centre and size.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Segment {
    Point from;
    Point to;
};

// Where the ray from the box's centre towards `toward` crosses its border; the centre itself
// when the box has no size or `toward` is the centre.
Point border_point(const Box& box, Point toward);

// The arrow between two boxes: centre to centre, cut at both borders. Boxes that overlap so
// far that the cut ends would cross give the uncut centre-to-centre line.
Segment arrow_between(const Box& from, const Box& to);

// The filled head of an arrow ending at `tip`, coming from `tail`: tip, then the two back
// corners. A zero-length arrow gives three points at the tip.
std::array<Point, 3> arrow_head(Point tail, Point tip, double length, double half_width);

// The loop of a link from a box to itself: a circle over the box's upper right corner.
struct Loop {
    Point centre;
    double radius = 0;
};
Loop self_loop(const Box& box);

// Hit tests, with a tolerance in pixels.
bool hits_box(const Box& box, Point p, double tolerance = 0);
double distance_to_segment(Point p, const Segment& segment);
bool hits_segment(const Segment& segment, Point p, double tolerance);
bool hits_loop(const Loop& loop, Point p, double tolerance);

}  // namespace helpers::shape_geometry
