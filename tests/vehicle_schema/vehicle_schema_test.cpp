#include "vehicle_schema/vehicle_schema.h"

#include <gtest/gtest.h>

#include "vehicle_schema/sprite_folder.h"

namespace vs = vehicle_schema;

namespace {

using Loads = std::optional<std::vector<double>>;

TEST(VehicleSchematic, CanvasSize) {
    schema_test::SpriteFolder sprites;
    struct Case {
        vs::AxConfig code;
        std::vector<double> axles;
        Loads loads;
        int width, height;
    };
    const std::vector<Case> cases = {
        // Car: right edge of the back (72 + 40), bottom of the tyres (40 + 20)
        {"C2", {2.5}, std::nullopt, 112, 60},
        // Light tyre 22 px: the vehicle is 61 px high and its scale 30 px
        {"L2", {3.0}, Loads{{10.0, 20.0}}, 122, 91},
        // Heavy tyre 26 px (written below): 63 px and a 32 px scale
        {"H2", {3.0}, Loads{{10.0, 20.0}}, 122, 95},
        // no body: the last tyre's right edge (108 + 20) and bottom (30 + 20)
        {std::nullopt, {1.5, 2.0}, std::nullopt, 128, 50},
        {"X2", {1.5, 2.0}, std::nullopt, 128, 50},
        // no tyres: the head's bottom edge
        {"M2", {1.4}, std::nullopt, 65, 50},
        // a tyre far beyond the canvas (absurd distances) is simply not drawn
        {"M1", {1e300, 1e300}, std::nullopt, 60, 50},
    };
    sprites.write("HeavyTire", 26, 26);
    for (const auto& c : cases) {
        const wxImage image = vs::generate_vehicle_schematic(c.axles, c.code, c.loads);
        EXPECT_EQ(image.GetWidth(), c.width) << c.code.value_or("(no code)");
        EXPECT_EQ(image.GetHeight(), c.height) << c.code.value_or("(no code)");
        EXPECT_TRUE(image.HasAlpha());
    }
}

TEST(VehicleSchematic, PastesBodiesThenTyresOnWhite) {
    schema_test::SpriteFolder sprites;
    sprites.write("CarTire", 20, 20, 0, 160, 0);
    const wxImage image = vs::generate_vehicle_schematic({2.5}, "C2");
    EXPECT_EQ(image.GetGreen(0, 0), 255);    // above the head: white
    EXPECT_EQ(image.GetRed(5, 20), 200);     // head
    EXPECT_EQ(image.GetRed(65, 20), 0);      // middle body, black
    EXPECT_EQ(image.GetGreen(30, 45), 160);  // tyre over the head
    EXPECT_EQ(image.GetGreen(5, 55), 255);   // beside the tyre, below the head
    for (int x = 0; x < image.GetWidth(); ++x) {
        for (int y = 0; y < image.GetHeight(); ++y) ASSERT_EQ(image.GetAlpha(x, y), 255);
    }
}

TEST(VehicleSchematic, ScaleUnderTheVehicle) {
    schema_test::SpriteFolder sprites;
    const wxImage image = vs::generate_vehicle_schematic({2.5}, "C2", Loads{{6.0, 5.5}}, "t");
    ASSERT_EQ(image.GetHeight(), 90);
    // Scale line at 60 + 15, from the first axle (30) to the second (92).
    for (const int x : {30, 60, 92}) EXPECT_EQ(image.GetRed(x, 75), 0) << x;
    EXPECT_EQ(image.GetRed(93, 75), 255);
    // An empty list of loads still gives a schematic with its scale.
    const wxImage no_loads =
        vs::generate_vehicle_schematic({2.5}, "C2", Loads{std::vector<double>{}});
    EXPECT_EQ(no_loads.GetHeight(), 90);
}

TEST(VehicleSchematic, Failures) {
    schema_test::SpriteFolder sprites;
    EXPECT_THROW(vs::generate_vehicle_schematic({2.5}, "C"), std::invalid_argument);
    // Wider than the drawing layer can paint on: an error, not a schematic without its scale.
    EXPECT_THROW(vs::generate_vehicle_schematic({1400.0}, "C2", Loads{{1.0, 2.0}}),
                 std::range_error);
    std::filesystem::remove(sprites.path() / "CarBack.png");
    EXPECT_THROW(vs::generate_vehicle_schematic({2.5}, "C2"), std::runtime_error);
}

// The sprites shipped with the program, as the renderer relies on them.
TEST(VehicleSprites, ShippedSpritesKeepTheirPromises) {
    const auto folder = vs::IMAGES_PATH();
    const auto size = [&](const std::string& name) {
        const vs::Image image = vs::getImage(folder / (name + ".png"));
        return std::pair{image.width(), image.height()};
    };
    for (const std::string vehicle :
         {"Tractor", "Bus", "Car", "Heavy", "Light", "Motor", "Van", "Uncategorized"}) {
        const auto [hw, hh] = size(vehicle + "Head");
        EXPECT_LE(hh, 50) << vehicle;
        const auto [tw, th] = size(vehicle + "Tire");
        EXPECT_EQ(tw, th) << vehicle;
        if (vehicle != "Heavy" && vehicle != "Light") {
            EXPECT_EQ(size(vehicle + "Back").second, hh) << vehicle;
        }
    }
    EXPECT_EQ(size("BusLink").second, size("BusHead").second);
    EXPECT_LE(size("LightHead").first, 34);
    EXPECT_LE(size("HeavyHead").first, 34);
    EXPECT_EQ(size("LightTire").second, 22);
    EXPECT_EQ(size("UncategorizedHead").first, size("HeavyHead").first);
    EXPECT_GE(size("TractorHead").second, 28);
    EXPECT_GE(size("MotorHead").second, 7);
    // Tyres under a body carry its black into their upper corners (a wheel arch, not a white
    // box cut into the body); below the axle line they show the white ground.
    for (const std::string vehicle : {"Bus", "Car", "Heavy", "Light", "Van"}) {
        const vs::Image tyre = vs::getImage(folder / (vehicle + "Tire.png"));
        const wxImage& px = tyre.wx();
        const int last = tyre.width() - 1;
        for (const int x : {0, last}) {
            EXPECT_EQ(px.GetRed(x, 0) + px.GetGreen(x, 0) + px.GetBlue(x, 0), 0) << vehicle;
        }
        EXPECT_EQ(px.GetRed(0, last), 255) << vehicle;
        EXPECT_EQ(px.GetRed(last, last), 255) << vehicle;
    }
    // Separate tyres of motorbikes and tractors stand on the ground of their sprites.
    EXPECT_EQ(size("MotorTire").second, 12);
    EXPECT_EQ(size("TractorTire").second, 12);
}

// Renders a few real vehicles into the build folder so that they can be looked at.
TEST(VehicleSprites, RendersRealVehicles) {
    struct Case {
        std::string code;
        std::vector<double> axles;
        Loads loads;
    };
    const std::vector<Case> cases = {
        {"C2", {2.62}, Loads{{7.4, 6.1}}},
        {"H2S3", {3.6, 5.9, 1.31, 1.31}, Loads{{61.2, 80.0, 79.456, 72.3, 70.1}}},
        {"B3", {5.9, 1.4}, Loads{{65.0, 95.2, 60.4}}},
        {"L2T2", {3.2, 3.1, 3.5}, Loads{{18.3, 25.05, 12.0, 12.2}}},
        {"M2", {1.45}, Loads{{1.2, 1.9}}},
        {"V2", {3.3}, Loads{{12.1, 13.4}}},
        {"B2S1", {5.9, 6.1}, Loads{{65.0, 95.2, 60.4}}},
        {"A3T2", {2.4, 1.3, 2.5, 3.0, 1.1}, Loads{{20.0, 40.0, 25.0, 15.0, 15.0, 16.0}}},
        {"L2", {3.0}, std::nullopt},
    };
    const auto out = ovu_test::build_dir() / "vehicle_schema_renders";
    std::filesystem::create_directories(out);
    for (const auto& c : cases) {
        const wxImage image = vs::generate_vehicle_schematic(c.axles, c.code, c.loads);
        ASSERT_TRUE(image.IsOk()) << c.code;
        EXPECT_TRUE(image.SaveFile((out / (c.code + ".png")).string(), wxBITMAP_TYPE_PNG));
    }
    // The camera lane schematic puts the light vehicle's tyres on its ground line 61 px down.
    EXPECT_EQ(vs::generate_vehicle_schematic({3.0}, "L2").GetHeight(), 61);
}

}  // namespace
