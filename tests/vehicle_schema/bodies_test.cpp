#include "vehicle_schema/bodies.h"

#include <gtest/gtest.h>

#include "vehicle_schema/sprite_folder.h"
#include "vehicle_schema/vehicle_schema.h"

namespace vs = vehicle_schema;

namespace {

struct Placed {
    int w, h;
    double x, y;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << p.w << "x" << p.h << "@(" << p.x << "," << p.y << ")";
}

std::vector<Placed> placed(const vs::BitmapPointPairs& parts) {
    std::vector<Placed> result;
    for (const auto& p : parts) {
        result.push_back({p.image.width(), p.image.height(), p.point.x, p.point.y});
    }
    return result;
}

std::vector<double> centres(const vs::BitmapPointPairs& wheels) {
    std::vector<double> result;
    for (const auto& w : wheels) result.push_back(w.point.x + w.image.width() / 2.0);
    return result;
}

TEST(BodyBuilders, CarsAndVans) {
    schema_test::SpriteFolder sprites;  // Car: head 60 x 40, back 40 x 40, tyre 20 x 20
    const std::vector<double> none;
    const auto c1 = vs::make_vehicle(none, "C1");
    EXPECT_EQ(placed(c1.vehicle_parts), (std::vector<Placed>{{60, 40, 0, 10}, {40, 40, 60, 10}}));
    EXPECT_EQ(centres(c1.wheels), std::vector<double>{30});

    const std::vector<double> span = {2.5};
    const auto c2 = vs::make_vehicle(span, "C2");
    EXPECT_EQ(placed(c2.vehicle_parts),
              (std::vector<Placed>{{60, 40, 0, 10}, {12, 40, 60, 10}, {40, 40, 72, 10}}));
    EXPECT_EQ(centres(c2.wheels), (std::vector<double>{30, 92}));
    EXPECT_EQ(c2.wheels[0].point.y, 40);  // centred on y = 50

    // Head 65 wide, span round(53.125) = 53 > round(52.5) = 52: a middle body 0 px wide.
    sprites.write("VanHead", 65, 40);
    const std::vector<double> close = {2.125};
    const auto v2 = vs::make_vehicle(close, "V2");
    EXPECT_EQ(placed(v2.vehicle_parts),
              (std::vector<Placed>{{65, 40, 0, 10}, {0, 40, 65, 10}, {40, 40, 65, 10}}));

    // A head taller than 50 px starts above the canvas; its bottom edge stays on y = 50.
    sprites.write("CarHead", 60, 56);
    sprites.write("CarBack", 40, 56);
    const auto tall = vs::make_vehicle(none, "C1");
    EXPECT_EQ(tall.vehicle_parts[0].point.y, -6);
    EXPECT_EQ(tall.vehicle_parts[1].point.y, -6);

    // Appendages follow the back, with the distances after the main unit's own.
    const std::vector<double> with_trailer = {2.5, 3.0, 1.0};
    const auto c2t2 = vs::make_vehicle(with_trailer, "C2T2");
    ASSERT_EQ(c2t2.vehicle_parts.size(), 4u);
    EXPECT_EQ(placed(c2t2.vehicle_parts)[3], (Placed{125, 56, 113, -6}));
    EXPECT_EQ(c2t2.wheels.size(), 4u);
}

TEST(BodyBuilders, Trucks) {
    schema_test::SpriteFolder sprites;  // Heavy head 60 x 40
    const std::vector<double> four = {4.0};
    const auto h2 = vs::make_vehicle(four, "H2");
    EXPECT_EQ(placed(h2.vehicle_parts), (std::vector<Placed>{{60, 40, 0, 10}, {87, 40, 60, 10}}));
    EXPECT_EQ(centres(h2.wheels), (std::vector<double>{30, 130}));

    // A single-axle truck: the rear body is round(-width / 2) + 17 px wide.
    const std::vector<double> none;
    for (const auto& [head_width, back_width] :
         std::vector<std::pair<int, int>>{{33, 1}, {34, 0}}) {
        sprites.write("LightHead", head_width, 40);
        EXPECT_EQ(vs::make_vehicle(none, "L1").vehicle_parts[1].image.width(), back_width);
    }
    sprites.write("LightHead", 35, 40);
    EXPECT_THROW(vs::make_vehicle(none, "L1"), std::invalid_argument);

    // A semi-trailer: white column behind the head, black one in the gap, then the trailer.
    const std::vector<double> h2s3 = {3.6, 5.5, 1.3, 1.4};
    const auto semi = vs::make_vehicle(h2s3, "H2S3");
    EXPECT_EQ(placed(semi.vehicle_parts), (std::vector<Placed>{{60, 40, 0, 10},
                                                               {77, 40, 60, 10},
                                                               {1, 27, 61, 10},
                                                               {1, 27, 137, 10},
                                                               {230, 40, 138, 10}}));
    EXPECT_EQ(semi.wheels.size(), 5u);
}

TEST(BodyBuilders, Buses) {
    schema_test::SpriteFolder sprites;  // Bus: head 80 x 50, back 40 x 50, link 10 x 50
    const std::vector<double> articulated = {5.0, 6.0};
    const auto b2s1 = vs::make_vehicle(articulated, "B2S1");
    EXPECT_EQ(placed(b2s1.vehicle_parts),
              (std::vector<Placed>{
                  {80, 50, 0, 0}, {215, 50, 80, 0}, {10, 50, 190, 0}, {40, 50, 295, 0}}));
    EXPECT_EQ(centres(b2s1.wheels), (std::vector<double>{40, 165, 315}));
    EXPECT_EQ(b2s1.wheels[0].point.y, 35);  // 3 px above a car's

    // A bus group too short for a middle body: no link, and the S pair becomes an appendage.
    const std::vector<double> short_group = {1.0, 1.0, 2.0};
    const auto short_bus = vs::make_vehicle(short_group, "B2S1");
    EXPECT_EQ(
        placed(short_bus.vehicle_parts),
        (std::vector<Placed>{
            {80, 50, 0, 0}, {40, 50, 80, 0}, {1, 33, 81, 0}, {1, 33, 120, 0}, {75, 50, 121, 0}}));

    // A trailer is an appendage: no link.
    const std::vector<double> trailer = {5.0, 3.0, 1.0};
    const auto b2t1 = vs::make_vehicle(trailer, "B2T1");
    EXPECT_EQ(placed(b2t1.vehicle_parts),
              (std::vector<Placed>{
                  {80, 50, 0, 0}, {65, 50, 80, 0}, {40, 50, 145, 0}, {100, 50, 186, 0}}));

    // A bus code ending in S has no count for it; a short distance list has no link position.
    EXPECT_THROW(vs::make_vehicle(articulated, "B2S"), std::invalid_argument);
    EXPECT_THROW(vs::make_vehicle(articulated, "B"), std::invalid_argument);
    const std::vector<double> one = {9.0};
    EXPECT_THROW(vs::make_vehicle(one, "B2S1"), std::out_of_range);
}

TEST(BodyBuilders, MotorbikesAndTractors) {
    schema_test::SpriteFolder sprites;  // Tractor: head 40 x 40, back 50 x 40, tyre 12
    const std::vector<double> one = {1.4};
    const auto m2 = vs::make_vehicle(one, "M2");
    EXPECT_TRUE(m2.wheels.empty());
    // Motor head 30 x 30: span 35 > 30, so a 5 px band 4 px below the top, 7 px less high.
    EXPECT_EQ(placed(m2.vehicle_parts),
              (std::vector<Placed>{{30, 30, 0, 20}, {5, 23, 30, 24}, {30, 30, 35, 20}}));

    const std::vector<double> a3 = {2.0, 1.0};
    const auto tractor = vs::make_vehicle(a3, "A3");
    // Span 75 > 45: a band of 30 px, 28 px less high, 15 px below the head's top.
    EXPECT_EQ(placed(tractor.vehicle_parts),
              (std::vector<Placed>{{40, 40, 0, 10}, {30, 12, 40, 25}, {50, 40, 70, 10}}));
    ASSERT_EQ(tractor.wheels.size(), 1u);
    EXPECT_EQ(tractor.wheels[0].point.x, (120 + 50 + 25) / 2.0 - 6 + 28);
    EXPECT_EQ(tractor.wheels[0].point.y, 50 - 6 - 6);

    // Trailers of a tractor are 14 px shorter; its tyres start at the third distance.
    const std::vector<double> a2t2 = {2.4, 3.0, 2.0};
    const auto towing = vs::make_vehicle(a2t2, "A2T2");
    EXPECT_EQ(placed(towing.vehicle_parts).back(), (Placed{150, 26, 106, 10}));
    EXPECT_EQ(towing.wheels.size(), 2u);

    // A tractor head lower than the 28 px the band needs is refused.
    sprites.write("TractorHead", 40, 27);
    sprites.write("TractorBack", 50, 27);
    EXPECT_THROW(vs::make_vehicle(a3, "A3"), std::invalid_argument);
}

TEST(BodyBuilders, UncategorizedIsTyresOnly) {
    schema_test::SpriteFolder sprites;  // Heavy head 60 x 40, Uncategorized tyre 20 x 20
    const std::vector<double> d = {1.5, 2.0};
    for (const vs::AxConfig& code : {vs::AxConfig{}, vs::AxConfig{"X2"}}) {
        const auto u = vs::make_vehicle(d, code);
        EXPECT_TRUE(u.vehicle_parts.empty());
        EXPECT_EQ(centres(u.wheels), (std::vector<double>{30, 68, 118}));
        EXPECT_EQ(u.wheels[0].point.y, 30);  // centred on the Heavy head's height
    }
}

}  // namespace
