/*
 * Checks the geometry of the lane drawing and the handling of typed offsets without opening a
 * window. The same text is read in two ways: offset_entries keeps each piece as typed for the
 * drawing, which tolerates bad ones, while offset_list yields integers and throws on what is no
 * whole number. The drawing tests then follow offsets to pixel positions measured from the middle
 * of the panel.
 */
#include "helpers/lane_schematic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ls = helpers::lane_schematic;
using ls::Circle;
using ls::Label;
using ls::Line;
using ls::Point;

namespace {

// Empty text means one entry "0", not an empty list. Otherwise the pieces keep their blanks and
// empty pieces are kept too, so their places in the list do not shift.
TEST(LaneOffsets, EntriesStayAsTyped) {
    EXPECT_EQ(ls::offset_entries(""), (std::vector<std::string>{"0"}));
    EXPECT_EQ(ls::offset_entries(",5"), (std::vector<std::string>{"", "5"}));
    EXPECT_EQ(ls::offset_entries("5, 10"), (std::vector<std::string>{"5", " 10"}));
    EXPECT_EQ(ls::offset_entries("1,,2"), (std::vector<std::string>{"1", "", "2"}));
}

// Blanks around a number and a plus sign are accepted and empty pieces are dropped, but a piece
// made of blanks alone is refused: "1,,2" passes and "1, ,2" does not. Thirty nines fail because
// they do not fit into 64 bits. The message has to name both camera and lane so the user can find
// the entry.
TEST(LaneOffsets, TableListSkipsEmptyEntriesAndRefusesOthers) {
    struct Case {
        std::string text;
        std::vector<std::int64_t> list;
    };
    const std::vector<Case> good{
        {"", {0}},          {"-12,0,35", {-12, 0, 35}},
        {"5, 10", {5, 10}}, {"1,,2", {1, 2}},
        {"5,", {5}},        {" +7 ", {7}},
    };
    for (const Case& c : good) EXPECT_EQ(ls::offset_list(c.text, "cam1", "2"), c.list) << c.text;
    for (const std::string& bad :
         std::vector<std::string>{"1.5", "--5", "-", "abc", "1, ,2", std::string(30, '9')}) {
        try {
            ls::offset_list(bad, "cam1", "2");
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ls::OffsetError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("cam1"), std::string::npos) << what;
            EXPECT_NE(what.find("lane 2"), std::string::npos) << what;
        }
    }
}

// Lanes are ordered as numbers, so "10" follows "2", where text order would put it first. A lane
// that is no number goes last, and a lane given twice keeps its later text: "1" ends up with "4",
// not "3".
TEST(LaneOffsets, PositionsJoinInNumericOrder) {
    EXPECT_EQ(ls::join_positions({{"1", "0"}, {"2", "5"}, {"10", "9"}}), "0,5,9");
    EXPECT_EQ(ls::join_positions({{"x", "7"}, {"2", "5"}, {"1", "3"}}), "3,5,7");
    EXPECT_EQ(ls::join_positions({{"1", "3"}, {"2", "5"}, {"1", "4"}}), "4,5");
    EXPECT_EQ(ls::join_positions({{"1", ""}, {"2", "5"}}), ",5");  // a lane without text
    EXPECT_EQ(ls::join_positions({}), "");
}

// At this width one unit of offset is 4 pixels: 15 gives 300 + 60 = 360 and -30 gives 300 - 120 =
// 180 as ends of the sight lines. The circles sit slightly to the left of these ends, at 358 and
// 178.
TEST(LaneSchematic, SixHundredByTwoHundredWithThreeOffsets) {
    const auto s = ls::lane_schematic(600, 200, {"0", "15", "-30"});
    EXPECT_DOUBLE_EQ(s.ground, 150.0);
    EXPECT_EQ(s.ground_line, (Line{{0, 150}, {600, 150}}));
    EXPECT_EQ(s.admp, (Circle{{298, 148}, 4}));
    EXPECT_EQ(s.admp_label, (Label{"ADMP", {285, 130}}));
    EXPECT_EQ(s.sight_lines,
              (std::vector<Line>{
                  {{552, 21}, {300, 148}}, {{552, 21}, {360, 148}}, {{552, 21}, {180, 148}}}));
    EXPECT_EQ(s.focus_points,
              (std::vector<Circle>{{{298, 148}, 2}, {{358, 148}, 2}, {{178, 148}, 2}}));
    EXPECT_EQ(s.focus_labels,
              (std::vector<Label>{{"FP1", {290, 153}}, {"FP2", {350, 153}}, {"FP3", {170, 153}}}));
    EXPECT_DOUBLE_EQ(s.axle_distance, 3.0);
    EXPECT_EQ(s.vehicle_at, (Point{0, 89}));
    EXPECT_EQ(s.camera_at, (Point{552, 0}));
}

// The middle is 300, so -320 leads to -20. The circle is at -20 - 1.25 = -21.25, which becomes
// -21; rounding down would give -22.
TEST(LaneSchematic, NegativePositionsAreCutTowardZero) {
    const auto s = ls::lane_schematic(600, 200, {"-80"});
    EXPECT_DOUBLE_EQ(ls::offset_position("-80", 600), -320.0);
    EXPECT_EQ(s.sight_lines.at(0).to, (Point{-20, 148}));
    EXPECT_EQ(s.focus_points.at(0).centre, (Point{-21, 148}));
    EXPECT_EQ(s.focus_labels.at(0).at, (Point{-30, 153}));
}

// A bad or empty entry is drawn at offset 0 and not skipped, so later points keep their numbers.
TEST(LaneSchematic, EntriesThatAreNoWholeNumberSitAtTheMarker) {
    const auto s = ls::lane_schematic(600, 200, ls::offset_entries("5,,x"));
    ASSERT_EQ(s.focus_points.size(), 3u);
    EXPECT_EQ(s.focus_points[0].centre.x, 318);  // 20 px right of the middle
    EXPECT_EQ(s.focus_points[1].centre.x, 298);
    EXPECT_EQ(s.focus_points[2].centre.x, 298);
    EXPECT_DOUBLE_EQ(ls::offset_position("2.5", 600), 0.0);
    EXPECT_DOUBLE_EQ(ls::offset_position(" 5", 600), 20.0);
    const auto empty = ls::lane_schematic(600, 200, ls::offset_entries(""));
    ASSERT_EQ(empty.focus_labels.size(), 1u);
    EXPECT_EQ(empty.focus_labels[0].text, "FP1");
    EXPECT_EQ(empty.focus_points[0].centre, empty.admp.centre);
}

// The distance grows by 1 for each 200 pixels of width up to 3.0: 300 gives 1.5, while 1200 stays
// at the 3.0 that 600 already reaches.
TEST(LaneSchematic, VehicleAxleDistanceFollowsTheWidth) {
    EXPECT_DOUBLE_EQ(ls::lane_schematic(300, 200, {"0"}).axle_distance, 1.5);
    EXPECT_DOUBLE_EQ(ls::lane_schematic(1200, 200, {"0"}).axle_distance, 3.0);
}

// With no width and height only the fixed pixel shifts remain, such as -48 for the camera end of
// the sight line, and nothing may fail on the zero size.
TEST(LaneSchematic, EmptyPanel) {
    const auto s = ls::lane_schematic(0, 0, {"0"});
    EXPECT_EQ(s.admp.centre, (Point{-2, -2}));
    EXPECT_EQ(s.sight_lines.at(0).from, (Point{-48, 21}));
    EXPECT_DOUBLE_EQ(s.axle_distance, 0.0);
    EXPECT_EQ(s.vehicle_at, (Point{0, -61}));
}

// Distances are capped at 1,000,000 pixels to either side of the middle, here 150, so that extreme
// input still gives usable coordinates.
TEST(LaneSchematic, HugeOffsetsStayWithinTheLimit) {
    const auto s = ls::lane_schematic(
        300, 200, {"1000000000000000", "-1000000000000000", std::string(30, '9')});
    EXPECT_EQ(s.focus_points[0].centre.x, 1'000'148);  // 150 + 1,000,000 - 1.25, cut
    EXPECT_EQ(s.focus_points[1].centre.x, -999'851);   // toward zero
    EXPECT_EQ(s.focus_points[2].centre.x, 1'000'148);  // beyond 64 bits: the limit
    EXPECT_EQ(s.sight_lines[1].to.x, 150 - 1'000'000);
}

}  // namespace
