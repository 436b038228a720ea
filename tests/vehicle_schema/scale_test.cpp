#include "vehicle_schema/scale.h"

#include <gtest/gtest.h>

#include "vehicle_schema/sprite_folder.h"

namespace vs = vehicle_schema;

namespace {

struct Tick {
    double x, top, bottom;
    bool operator==(const Tick&) const = default;
};
struct Label {
    std::string text;
    double x, y;
    bool operator==(const Label&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Tick& t) {
    return out << "tick " << t.x << " " << t.top << ".." << t.bottom;
}
std::ostream& operator<<(std::ostream& out, const Label& l) {
    return out << "\"" << l.text << "\"@(" << l.x << "," << l.y << ")";
}

std::vector<Tick> ticks(const vs::ScalePlan& plan) {
    std::vector<Tick> result;
    for (const auto& l : plan.lines) {
        if (l.x1 == l.x2 && l.y1 != l.y2) result.push_back({l.x1, l.y1, l.y2});
    }
    return result;
}

std::vector<Label> labels(const vs::ScalePlan& plan) {
    std::vector<Label> result;
    for (const auto& l : plan.labels) result.push_back({l.text, l.x, l.y});
    return result;
}

TEST(VehicleScale, NumberForms) {
    const std::vector<std::pair<double, std::string>> cases = {
        {12.0, "12.0"},
        {12.3, "12.3"},
        {12.35, "12.35"},
        {0.01, "0.01"},
        {0.125, "0.12"},
        {0.375, "0.38"},
        {2.675, "2.67"},
        {79.456, "79.46"},
        {-3.5, "-3.5"},
        {45.678, "45.68"},
        {0.001, "0.0"},
        {1234567.0, "1234567.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.0, "0.0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(vs::format_scale_number(value), text);
}

TEST(VehicleScale, MeasuresFromTheStripHeight) {
    struct Case {
        int height;
        double tick_top, tick_bottom, load_y;
        int font;
    };
    const std::vector<Case> cases = {
        {50, 19, 31, 4, 12}, {60, 22, 38, 2, 16}, {56, 21, 35, 3.5, 14}};
    for (const auto& c : cases) {
        const auto plan = vs::plan_vehicle_scale({10.0, 20.0}, {2.0}, c.height, 30, "kN", "m");
        EXPECT_EQ(plan.font_size, c.font) << c.height;
        EXPECT_EQ(ticks(plan).front(), (Tick{30, c.tick_top, c.tick_bottom})) << c.height;
        EXPECT_EQ(plan.labels.front().y, c.load_y) << c.height;
        EXPECT_EQ(plan.labels[1].y, c.tick_bottom) << c.height;  // distance label under the line
    }
}

TEST(VehicleScale, TicksAndLabels) {
    const auto plan = vs::plan_vehicle_scale({61.2, 80.0, 79.456}, {3.5, 1.3}, 50, 30, "kN", "m");
    EXPECT_EQ(ticks(plan), (std::vector<Tick>{{30, 19, 31}, {118, 19, 31}, {150, 19, 31}}));
    EXPECT_EQ(labels(plan), (std::vector<Label>{{"61.2kN", 18, 4},
                                                {"3.5m", 66, 31},
                                                {"80.0kN", 106, 4},
                                                {"1.3m", 126, 31},
                                                {"79.46kN", 136, 4}}));
    const auto& line = plan.lines[2];
    EXPECT_EQ(line.x1, 30);
    EXPECT_EQ(line.x2, 150);
    EXPECT_EQ(line.y1, 25);
    EXPECT_EQ(line.y2, 25);
}

TEST(VehicleScale, LoadsAndDistancesOfOtherCounts) {
    // One axle: one tick, one load, a line of no length.
    const auto single = vs::plan_vehicle_scale({50.0}, {}, 50, 30.5, "t", "m");
    EXPECT_EQ(ticks(single), (std::vector<Tick>{{30.5, 19, 31}}));
    EXPECT_EQ(labels(single), (std::vector<Label>{{"50.0t", 30.5 - 10, 4}}));

    // More distances than loads: the walk stops with the loads, the last load is written twice.
    const auto short_loads = vs::plan_vehicle_scale({1.0, 2.0}, {1.0, 1.0, 1.0}, 50, 30, "kN", "m");
    EXPECT_EQ(ticks(short_loads).size(), 3u);
    EXPECT_EQ(labels(short_loads).back(), (Label{"2.0kN", 80 - 10, 4}));
    EXPECT_EQ(labels(short_loads).size(), 5u);

    // More loads than distances + 1: the loads in between are not drawn.
    const auto many = vs::plan_vehicle_scale({1.0, 2.0, 3.0, 4.0}, {1.0}, 50, 30, "kN", "m");
    EXPECT_EQ(ticks(many).size(), 2u);
    EXPECT_EQ(labels(many),
              (std::vector<Label>{{"1.0kN", 20, 4}, {"1.0m", 55 - 12 - 8, 31}, {"4.0kN", 45, 4}}));

    // No loads at all: the scale is drawn without load labels instead of failing.
    const auto no_loads = vs::plan_vehicle_scale({}, {2.0, 3.0}, 50, 30, "kN", "m");
    EXPECT_TRUE(no_loads.labels.empty());
    EXPECT_EQ(ticks(no_loads).size(), 1u);
}

// Rows of `image` in [x0, x1) that hold a dark pixel.
std::pair<int, int> dark_rows(const wxImage& image, int x0, int x1, int y0, int y1) {
    int first = -1, last = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (image.GetRed(x, y) < 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

TEST(VehicleScale, DrawsTheStrip) {
    schema_test::SpriteFolder sprites;  // Car head 60 px wide: first axle at x = 30
    const vs::Image strip =
        vs::generate_vehicle_scale({61.2, 80.0, 79.456}, {3.5, 1.3}, 200, 50, "C3", "kN", "m");
    ASSERT_EQ(strip.width(), 200);
    ASSERT_EQ(strip.height(), 50);
    EXPECT_EQ(strip.mode(), vs::Image::Mode::RGBA);
    const wxImage& img = strip.wx();
    for (const int x : {30, 118, 150}) {
        for (int y = 19; y <= 31; ++y) EXPECT_EQ(img.GetRed(x, y), 0) << x << "," << y;
        EXPECT_EQ(img.GetRed(x, 18), 255) << x;
        EXPECT_EQ(img.GetRed(x, 32), 255) << x;
        EXPECT_EQ(img.GetRed(x + 1, 22), 255) << x;
    }
    for (int x = 30; x <= 150; ++x) EXPECT_EQ(img.GetRed(x, 25), 0) << x;
    EXPECT_EQ(img.GetRed(29, 25), 255);
    EXPECT_EQ(img.GetRed(151, 25), 255);
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 50; ++y) ASSERT_EQ(img.GetAlpha(x, y), 255);
    }

    // "61.2kN" from its anchor (18, 4): digits of a 12 px font stand between the ascent top
    // (about 2 px above the digits) and the baseline (about 11 px below the anchor).
    const auto [top, bottom] = dark_rows(img, 18, 29, 0, 19);
    EXPECT_GE(top, 5);
    EXPECT_LE(top, 7);
    EXPECT_GE(bottom, 13);
    EXPECT_LE(bottom, 15);
    // Nothing left of the first label's anchor, and the distance label sits under the line.
    EXPECT_EQ(dark_rows(img, 0, 17, 0, 50).first, -1);
    const auto [dtop, dbottom] = dark_rows(img, 66, 90, 32, 50);
    EXPECT_GE(dtop, 33);
    EXPECT_LE(dbottom, 45);
}

TEST(VehicleScale, MissingFontOrHeadFails) {
    schema_test::SpriteFolder sprites;
    std::filesystem::remove(sprites.path() / "CarHead.png");
    EXPECT_THROW(vs::generate_vehicle_scale({1.0}, {}, 100, 50, "C1", "kN", "m"),
                 std::runtime_error);
}

}  // namespace
