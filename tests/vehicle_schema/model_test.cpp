/*
 * Checks the base layer that the vehicle builders rest on. A code string becomes a class name and
 * a list of counts and letters, metric values become whole pixels, and those pixels size the
 * rectangles and sprites that are pasted onto a canvas. Most tests work purely in memory. The two
 * that read sprites use a folder of their own, and the last one rewrites sprite files midway, so
 * its later expectations hold only after those writes.
 */
#include "vehicle_schema/model.h"

#include <gtest/gtest.h>

#include "vehicle_schema/sprite_folder.h"

namespace vs = vehicle_schema;

namespace {

// The whole text before the first digit must match a known letter, with case respected: "CA2" is
// no car although it starts with C, and "2C2" has nothing in front of its digits.
TEST(VehicleModel, ClassesFromCodes) {
    const std::vector<std::pair<vs::AxConfig, std::string>> cases = {
        {std::nullopt, "Uncategorized"},
        {"C2", "Car"},
        {"C", "Car"},
        {"A3", "Tractor"},
        {"B2S1", "Bus"},
        {"H2S3", "Heavy"},
        {"L2", "Light"},
        {"M2", "Motor"},
        {"V2", "Van"},
        {"c2", "Uncategorized"},
        {"CA2", "Uncategorized"},
        {"X2", "Uncategorized"},
        {"2C2", "Uncategorized"},
        {"", "Uncategorized"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(vs::get_type(code), expected) << code.value_or("(no code)");
    }
}

// Digit runs sit at even indexes of items and the text after each run at odd ones, so "H2S3" ends
// with an empty string for the nothing after 3. Code that walks the items in pairs relies on this.
// Without digits there are no items at all.
TEST(VehicleModel, SplitsCodesAtDigitRuns) {
    const auto h2s3 = vs::split_code("H2S3");
    EXPECT_EQ(h2s3.prefix, "H");
    EXPECT_EQ(h2s3.items, (std::vector<std::string>{"2", "S", "3", ""}));
    EXPECT_EQ(vs::split_code("C2").items, (std::vector<std::string>{"2", ""}));
    EXPECT_EQ(vs::split_code("C").items, std::vector<std::string>{});
    EXPECT_EQ(vs::split_code("C").prefix, "C");
    const auto multi = vs::split_code("B12S1x");
    EXPECT_EQ(multi.items, (std::vector<std::string>{"12", "S", "1", "x"}));
    EXPECT_EQ(vs::split_code("2C2").prefix, "");
    EXPECT_THROW(vs::code_count(""), std::invalid_argument);
    // Too large for any integer type; std::stoi alone would raise out_of_range here, so callers
    // need to handle just one exception type.
    EXPECT_THROW(vs::code_count("99999999999999999999"), std::invalid_argument);
}

// Ties go to the even neighbour, so 30.5 gives 30 where std::round gives 31. The product 5.1 * 25
// is no tie: in binary it lands just below 127.5 and gives 127, not 128.
TEST(VehicleModel, RoundsHalvesToEven) {
    const std::vector<std::pair<double, int>> cases = {
        {30.5, 30},   {31.5, 32},   {62.5, 62}, {87.5, 88},   {5.1 * 25, 127},
        {-16.5, -16}, {-17.5, -18}, {0.5, 0},   {107.5, 108}, {37.5, 38}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(vs::round_even(value), expected) << value;
    try {
        vs::round_even(1e300);
        ADD_FAILURE() << "1e300 is no pixel measure";
    } catch (const std::range_error& e) {
        // The value in its short, locale-free form, not three hundred digits.
        EXPECT_STREQ(e.what(),
                     "The vehicle schematic cannot use the value 1e+300 as a pixel measure.");
    }
    // NaN compares false with every limit, so a check for too small or too large would let it
    // through.
    EXPECT_THROW(vs::round_even(std::nan("")), std::range_error);
}

TEST(VehicleModel, SizeIndexes) {
    const vs::Size size{30, 40};
    EXPECT_EQ(size[0], 30);
    EXPECT_EQ(size[1], 40);
    EXPECT_EQ(size.x(), 30);
    EXPECT_EQ(size.y(), 40);
    // EXPECT_THROW would check only the type; catching by hand lets the message be compared too.
    try {
        (void)size[2];
        FAIL() << "index 2 accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Only index 0 or 1 allowed");
    }
}

TEST(VehicleModel, Rectangles) {
    const vs::Image plain = vs::make_rectangle(12.5, 40);
    EXPECT_EQ(plain.width(), 12);
    EXPECT_EQ(plain.height(), 40);
    EXPECT_EQ(plain.mode(), vs::Image::Mode::RGBA);
    EXPECT_EQ(plain.wx().GetRed(5, 5), 0);
    EXPECT_EQ(plain.wx().GetAlpha(5, 5), 255);
    // The third argument comes off the height: 40 - 14 = 26. Further down, 10 - 11 = -1 is
    // refused.
    EXPECT_EQ(vs::make_rectangle(12.5, 40, 14).height(), 26);

    const vs::Image white = vs::make_rectangle(3, 4, 0, "white");
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 4; ++y) EXPECT_EQ(white.wx().GetGreen(x, y), 255);
    }
    // A zero-wide body is legal and has no pixels; a negative one is refused.
    const vs::Image none = vs::make_rectangle(0.5, 40);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.height(), 40);
    EXPECT_THROW(vs::make_rectangle(-1, 40), std::invalid_argument);
    EXPECT_THROW(vs::make_rectangle(5, 10, 11), std::invalid_argument);
}

// Paste positions are cut toward zero, unlike sizes, which round: 37.5 becomes column 37, not 38,
// and -0.5 becomes 0. Flooring would put the second bar at -1 and leave column 1 white.
TEST(VehicleModel, PastingTruncatesAndClips) {
    vs::Image canvas = vs::Image::blank(vs::Image::Mode::RGBA, 50, 10, *wxWHITE);
    canvas.paste(vs::make_rectangle(2, 10), 37.5, 0);
    canvas.paste(vs::make_rectangle(2, 10), -0.5, 0);
    canvas.paste(vs::make_rectangle(0, 10), 10, 0);  // nothing to paste
    canvas.paste(vs::make_rectangle(5, 5), 48, -2);  // partly outside
    const wxImage& img = canvas.wx();
    EXPECT_EQ(img.GetRed(36, 5), 255);
    EXPECT_EQ(img.GetRed(37, 5), 0);
    EXPECT_EQ(img.GetRed(38, 5), 0);
    EXPECT_EQ(img.GetRed(39, 5), 255);
    EXPECT_EQ(img.GetRed(0, 5), 0);
    EXPECT_EQ(img.GetRed(1, 5), 0);
    EXPECT_EQ(img.GetRed(2, 5), 255);
    // The 5 x 5 block at (48, -2) shows only columns 48 and 49 and rows 0 to 2.
    EXPECT_EQ(img.GetRed(49, 2), 0);
    EXPECT_EQ(img.GetRed(49, 3), 255);
}

TEST(VehicleModel, SpritesComposeOntoWhite) {
    ovu_test::TempDir dir;
    wxImage sprite(3, 1, false);
    // The image was created uncleared, so its pixels must be set. With all of them black, the
    // loaded brightness depends on alpha alone: 128 over white gives about 255 - 128 = 127.
    sprite.SetRGB(wxRect(0, 0, 3, 1), 0, 0, 0);
    sprite.InitAlpha();
    sprite.SetAlpha(0, 0, 0);
    sprite.SetAlpha(1, 0, 255);
    sprite.SetAlpha(2, 0, 128);
    const auto file = dir.path() / "Sprite.png";
    ASSERT_TRUE(sprite.SaveFile(file.string(), wxBITMAP_TYPE_PNG));

    const vs::Image loaded = vs::getImage(file);
    EXPECT_EQ(loaded.mode(), vs::Image::Mode::RGB);
    EXPECT_FALSE(loaded.wx().HasAlpha());
    EXPECT_EQ(loaded.wx().GetRed(0, 0), 255);
    EXPECT_EQ(loaded.wx().GetRed(1, 0), 0);
    EXPECT_NEAR(loaded.wx().GetRed(2, 0), 127, 1);

    EXPECT_THROW(vs::getImage(dir.path() / "Missing.png"), std::runtime_error);
    ovu_test::write_file(dir.path() / "Broken.png", "not a picture");
    EXPECT_THROW(vs::getImage(dir.path() / "Broken.png"), std::runtime_error);
}

TEST(VehicleModel, BitmapsAndSizes) {
    schema_test::SpriteFolder sprites;
    EXPECT_EQ(vs::sprite_path("Car", vs::FRONT), sprites.path() / "CarHead.png");
    // Heavy and Light have a head sprite only, since their rear body is a drawn rectangle.
    EXPECT_EQ(vs::get_bitmaps("Heavy").size(), 1u);
    EXPECT_EQ(vs::get_bitmaps("Light").size(), 1u);
    for (const char* vehicle : {"Tractor", "Bus", "Car", "Motor", "Van", "Uncategorized"}) {
        EXPECT_EQ(vs::get_bitmaps(vehicle).size(), 2u) << vehicle;
    }
    // The Heavy head was already loaded above, so a cache that kept old sprites would fail the
    // sizes below.
    sprites.write("HeavyHead", 75, 40);
    sprites.write("UncategorizedHead", 33, 40);
    sprites.write("BusTire", 27, 27);
    // Half the head's width, left unrounded: 75 / 2. A missing code measures the Heavy head, while
    // an unknown letter measures the Uncategorized one, 33 / 2 = 16.5.
    EXPECT_EQ(vs::get_headsize(std::nullopt), 37.5);
    EXPECT_EQ(vs::get_headsize("H2"), 37.5);
    EXPECT_EQ(vs::get_headsize("X2"), 16.5);
    EXPECT_EQ(vs::get_headsize("C2"), 30);
    EXPECT_EQ(vs::get_wheelsize("B3"), 27);
    EXPECT_EQ(vs::get_wheelsize("Q3"), 20);
}

}  // namespace
