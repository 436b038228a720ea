#include "vehicle_schema/appendages.h"

#include <gtest/gtest.h>

#include "vehicle_schema/sprite_folder.h"

namespace vs = vehicle_schema;

namespace {

std::vector<double> xs(const vs::BitmapPointPairs& parts) {
    std::vector<double> result;
    for (const auto& p : parts) result.push_back(p.point.x);
    return result;
}

std::vector<int> widths(const vs::BitmapPointPairs& parts) {
    std::vector<int> result;
    for (const auto& p : parts) result.push_back(p.image.width());
    return result;
}

TEST(Wheels, LayOutAlongTheAxleLine) {
    schema_test::SpriteFolder sprites;  // CarTire 20 x 20, MotorTire and TractorTire 12 x 12
    const std::vector<double> none;
    const auto one = vs::add_wheels("Car", {60, 50}, none);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].point.x, 20);
    EXPECT_EQ(one[0].point.y, 40);

    const std::vector<double> d = {2.5, 5.1, 1.5};
    const auto car = vs::add_wheels("Car", {60, 50}, d);
    EXPECT_EQ(xs(car), (std::vector<double>{20, 82, 209, 247}));
    for (const auto& w : car) EXPECT_EQ(w.point.y, 40);

    // Motorbikes and tractors start 28 px further right; v_shift moves every tyre.
    EXPECT_EQ(xs(vs::add_wheels("Motor", {60, 50}, d)), (std::vector<double>{52, 114, 241, 279}));
    EXPECT_EQ(vs::add_wheels("Tractor", {60, 50}, d)[0].point.x, 52);
    for (const auto& w : vs::add_wheels("Bus", {80, 50}, d, -3)) EXPECT_EQ(w.point.y, 35);

    // An odd box width leaves every tyre on a half pixel.
    EXPECT_EQ(xs(vs::add_wheels("Car", {61, 50}, d)),
              (std::vector<double>{20.5, 82.5, 209.5, 247.5}));
}

struct AppendageCase {
    std::string code_rest;  // items after the main count, as the code gives them
    std::vector<double> axles;
    std::vector<int> widths;  // of the parts appended behind the head
    std::vector<double> xs;
    int shrink_up;
};

TEST(Appendages, BodiesBehindTheMainUnit) {
    schema_test::SpriteFolder sprites;
    const std::vector<AppendageCase> cases = {
        // H2T2 with distances 4.0, 3.0, 1.2: the appendages get 3.0 and 1.2
        {"T2", {3.0, 1.2}, {130}, {81}, 0},
        // H2T2T2 with 4.0, 3.0, 1.2, 4.0, 1.2
        {"T2T2", {3.0, 1.2, 4.0, 1.2}, {130, 155}, {81, 212}, 0},
        // H2D1T2 with 4.0, 2.0, 3.0, 1.2: the block uses up 2.0
        {"D1T2", {2.0, 3.0, 1.2}, {50, 130}, {81, 132}, 0},
        // too few distances: the trailer spans what is left, or is one metre long
        {"T3", {2.0}, {75}, {81}, 0},
        {"T2", {}, {25}, {81}, 0},
        // H2 alone
        {"", {}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        auto items = vs::split_code("H2" + c.code_rest).items;
        items.erase(items.begin());
        vs::BitmapPointPairs vehicle{{vs::make_rectangle(60, 40), {0, 10}}};
        vs::add_appendages(vehicle, items, 40, 80, c.axles, c.shrink_up, 10);
        const vs::BitmapPointPairs added(vehicle.begin() + 1, vehicle.end());
        EXPECT_EQ(widths(added), c.widths) << c.code_rest;
        EXPECT_EQ(xs(added), c.xs) << c.code_rest;
        for (const auto& p : added) {
            EXPECT_EQ(p.point.y, 10);
            EXPECT_EQ(p.image.height(), 40);
        }
    }
}

TEST(Appendages, SemiTrailerColumnsAndShrinking) {
    schema_test::SpriteFolder sprites;
    vs::BitmapPointPairs vehicle{{vs::make_rectangle(60, 40), {0, 10}}};
    const std::vector<double> axles = {1.0, 1.2, 1.2};
    vs::add_appendages(vehicle, {"S", "3", ""}, 40, 120, axles, 0, 10);
    ASSERT_EQ(vehicle.size(), 4u);
    const auto& clear = vehicle[1];
    const auto& fill = vehicle[2];
    EXPECT_EQ(clear.image.height(), 27);  // 40 - round(13.33)
    EXPECT_EQ(clear.image.width(), 1);
    EXPECT_EQ(clear.image.wx().GetRed(0, 0), 255);
    EXPECT_EQ(clear.point.x, 61);  // one behind the head
    EXPECT_EQ(fill.image.height(), 27);
    EXPECT_EQ(fill.image.wx().GetRed(0, 0), 0);
    EXPECT_EQ(fill.point.x, 120);
    EXPECT_EQ(vehicle[3].point.x, 121);
    EXPECT_EQ(vehicle[3].image.width(), 110);  // round(85) + 25

    // Motorbikes and tractors take 14 px off trailers and fixed blocks, not off the columns.
    vs::BitmapPointPairs tractor{{vs::make_rectangle(40, 40), {0, 0}}};
    vs::add_appendages(tractor, {"D", "1", "S", "1", ""}, 40, 90, axles, vs::TRACTOR_TIRE, 0);
    EXPECT_EQ(tractor[1].image.height(), 26);
    EXPECT_EQ(tractor[2].image.height(), 27);
    EXPECT_EQ(tractor[4].image.height(), 26);
    EXPECT_EQ(tractor[4].image.width(), 55);  // the D consumed the first distance
}

TEST(Appendages, UnknownLetterStopsWithAMessage) {
    schema_test::SpriteFolder sprites;
    const std::vector<double> axles = {3.0, 1.2, 2.0, 1.0};
    const std::vector<std::pair<std::string, size_t>> cases = {{"X2", 1}, {"T2X1T1", 2}};
    for (const auto& [rest, parts] : cases) {
        auto items = vs::split_code("H2" + rest).items;
        items.erase(items.begin());
        vs::BitmapPointPairs vehicle{{vs::make_rectangle(60, 40), {0, 10}}};
        testing::internal::CaptureStdout();
        vs::add_appendages(vehicle, items, 40, 80, axles, 0, 10);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "X is not a valid appendage!\n");
        EXPECT_EQ(vehicle.size(), parts) << rest;
    }
}

TEST(Appendages, MiddleBodies) {
    const std::vector<double> car = {2.5};
    const auto twelve = vs::make_middle(60, 40, 40, car);
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->width(), 12);
    EXPECT_EQ(twelve->height(), 40);
    // Span 50 does not exceed round(30 + 20).
    const std::vector<double> two = {2.0};
    EXPECT_FALSE(vs::make_middle(60, 40, 40, two));
    // Head 31, back 42: half widths 36.5 round to 36; a 37 px span gives a 0 px middle.
    const std::vector<double> span37 = {1.48};
    const auto zero = vs::make_middle(31, 42, 40, span37, 7);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->width(), 0);
    EXPECT_EQ(zero->height(), 33);
    EXPECT_EQ(vs::make_trailer(40, {}, 14).width(), 25);
}

}  // namespace
