#include "helpers/consts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/test_paths.h"
#include "vorpel_helpers/log.h"

namespace c = helpers::consts;
namespace fs = std::filesystem;
using ovu_test::TempDir;

namespace {

void write_version(const fs::path& app, const std::string& content) {
    fs::create_directories(app / "res");
    ovu_test::write_file(app / "res" / "version", content);
}

}  // namespace

TEST(NumericVersion, LeadingDigitGroups) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.5.1-3-gabcdef", "2.5.1"},
        {"12", "12"},
        {"2.5.", "2.5"},
        {"1..2", "1"},
        {".5", ".5"},
        {"v2.5", ""},
        {"", ""},
        {".", ""},
        {"3.10.0rc1", "3.10.0"},
    };
    for (const auto& [full, numeric] : cases) {
        EXPECT_EQ(c::numeric_version(full), numeric) << "full version \"" << full << "\"";
    }
}

TEST(ConstsInit, PathsFollowTheProgramFolder) {
    TempDir app;
    c::init(app.path());
    EXPECT_EQ(c::APP_PATH(), app.path());
    EXPECT_EQ(c::CONF(), app / "ovu.conf");
    EXPECT_EQ(c::CONF_SYSTEMS(), app / "systems.conf");
    EXPECT_EQ(c::DOCUMENTATION(), app / "ovu_manual.pdf");
    EXPECT_EQ(c::ICON(), app.path() / "res" / "icon.png");
    EXPECT_EQ(c::SOUND_CONNECTED(), app.path() / "res" / "sounds" / "connected.wav");
    EXPECT_EQ(c::PLACEHOLDER_IMAGE(), app.path() / "res" / "no_image.png");
    EXPECT_EQ(c::CAMERA_IMAGE(), app.path() / "res" / "cam_icon.png");

    ASSERT_EQ(c::LEDS().size(), 3u);
    EXPECT_EQ(c::LEDS()[0].first, c::LED_GRAY);
    EXPECT_EQ(c::LEDS()[1].first, c::LED_RED);
    EXPECT_EQ(c::LEDS()[2].first, c::LED_GREEN);
    EXPECT_EQ(c::LEDS()[2].second, app.path() / "res" / "led_green.png");
    // A notebook adds the marks in this order, so entry n must be the mark of index n.
    ASSERT_EQ(c::SQUARES().size(), 3u);
    for (std::size_t i = 0; i < c::SQUARES().size(); ++i) {
        EXPECT_EQ(c::SQUARES()[i].first, static_cast<int>(i));
    }
    EXPECT_EQ(c::SQUARES()[c::TAB_YELLOW].second, app.path() / "res" / "square_yellow.jpg");

    // Relative program folder: the files are found in the working folder.
    c::init(fs::path{});
    EXPECT_EQ(c::CONF(), fs::path("ovu.conf"));
    EXPECT_EQ(c::ICON(), fs::path("res") / "icon.png");
}

TEST(ConstsInit, VersionFileRules) {
    TempDir app;
    TempDir work;
    fs::create_directories(work / "res");
    const ovu_test::ScopedCwd cwd(work.path());

    // No version file: empty version, and the title keeps its blank.
    c::init(app.path());
    EXPECT_EQ(c::VERSION_FULL(), "");
    EXPECT_EQ(c::VERSION(), "");
    EXPECT_EQ(c::APP_WINDOW_TITLE(), "ZeLVO-OV ");

    write_version(app.path(), "2.5.1-3-gabcdef");
    c::init(app.path());
    EXPECT_EQ(c::VERSION_FULL(), "2.5.1-3-gabcdef");
    EXPECT_EQ(c::VERSION(), "2.5.1");
    EXPECT_EQ(c::APP_WINDOW_TITLE(), "ZeLVO-OV 2.5.1-3-gabcdef");

    // Only the first line counts, without its line end, whichever line end it has.
    for (const char* content : {"3.1.0\nsecond line\n", "3.1.0\r\nsecond line\r\n", "3.1.0\rold"}) {
        write_version(app.path(), content);
        c::init(app.path());
        EXPECT_EQ(c::VERSION_FULL(), "3.1.0") << "version file " << testing::PrintToString(content);
        EXPECT_EQ(c::APP_WINDOW_TITLE(), "ZeLVO-OV 3.1.0");
    }

    // Nothing is written in the working folder at start.
    EXPECT_FALSE(fs::exists(work / "res" / "version"));
}

TEST(ConstsInit, UnreadableVersionFileGivesEmptyVersion) {
    TempDir app;
    const std::string not_utf8 = "1.0\xff\xfe";
    write_version(app.path(), not_utf8);
    {
        // The reason goes to the main log, so a damaged installation can be told apart from one
        // without a version.
        std::ostringstream log;
        auto handler = std::make_shared<vorpel_helpers::log::ConsoleHandler>(log);
        handler->set_format("%(levelname)s %(message)s", vorpel_helpers::log::DEFAULT_TIME_FORMAT);
        vorpel_helpers::log::get_logger().add_handler(handler);
        ASSERT_NO_THROW(c::init(app.path()));
        vorpel_helpers::log::get_logger().remove_handler(handler);
        EXPECT_EQ(log.str(), "ERROR The version file " + (app / "res" / "version").string() +
                                 " cannot be read: it is not UTF-8 text. The version is left "
                                 "empty.\n");
    }
    EXPECT_EQ(c::VERSION_FULL(), "");
    EXPECT_EQ(c::APP_WINDOW_TITLE(), "ZeLVO-OV ");

    fs::remove(app / "res" / "version");
    fs::create_directories(app / "res" / "version");  // there, but not a file
    ASSERT_NO_THROW(c::init(app.path()));
    EXPECT_EQ(c::VERSION_FULL(), "");
    EXPECT_EQ(c::VERSION(), "");

    fs::remove(app / "res" / "version");
    write_version(app.path(), std::string(5000, '1'));  // no line end, far too long
    ASSERT_NO_THROW(c::init(app.path()));
    EXPECT_EQ(c::VERSION_FULL(), "");
}

TEST(ConstsInit, WithoutOverrideUsesTheExecutableFolder) {
    testing::internal::CaptureStdout();
    c::init();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Using executable path\n");
    // The test executables sit in the build folder, which holds the built res/version.
    EXPECT_EQ(fs::canonical(c::APP_PATH()), fs::canonical(ovu_test::build_dir()));
    EXPECT_EQ(c::VERSION_FULL(), ovu_test::read_file(ovu_test::build_dir() / "res" / "version"));
    EXPECT_FALSE(c::VERSION_FULL().empty());
}

TEST(ImageSizes, OffWindowsFromA500PixelScreen) {
    c::init(fs::path{});
    EXPECT_EQ(c::IMAGE_SIZE(), (c::ImageSize{350, 262}));
    EXPECT_EQ(c::IMAGE_SIZE_SMALL(), (c::ImageSize{116, 87}));
    // The divisor is the decimal 1.333333: 4/3 would give a height of 503 here.
    EXPECT_EQ(c::image_size_for_screen(960), (c::ImageSize{672, 504}));
    EXPECT_EQ(c::image_size_for_screen(1080), (c::ImageSize{756, 567}));
}

TEST(Units, FactorsAreUsedExactly) {
    EXPECT_EQ(*c::unit_factor("kg"), 101.9716213);
    EXPECT_EQ(*c::unit_factor("t"), 0.1019716213);
    EXPECT_DOUBLE_EQ(10 * *c::unit_factor("km/h"), 36.0);
    EXPECT_DOUBLE_EQ(1.5 * *c::unit_factor("cm"), 150.0);
    EXPECT_EQ(20 * *c::unit_factor("C"), 20.0);
    EXPECT_EQ(c::unit_factor("lb"), std::nullopt);

    // Every offered unit has a factor.
    for (const auto& quantity : c::UNITS_ALL) {
        for (const auto& choice : quantity.choices) {
            EXPECT_TRUE(c::unit_factor(choice.symbol)) << choice.symbol;
        }
    }
}

TEST(Units, OnlyListedTagsAreConverted) {
    EXPECT_EQ(c::unit_quantity("wim-T"), std::optional<std::string_view>(c::UNITS_T));
    EXPECT_EQ(c::unit_quantity("wim-vol"), std::optional<std::string_view>(c::UNITS_W));
    EXPECT_EQ(c::unit_quantity("wim-t"), std::nullopt);
    EXPECT_EQ(c::unit_quantity("wim-lane"), std::nullopt);
}

// Keys whose spelling differs from their name, or that must equal another key. The service
// reads these letter for letter, so a well-meant "correction" breaks its configuration files.
TEST(KeyVocabulary, OddSpellingsAreKept) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {c::X0_USERNAME, "uname"},
        {c::X0_PASSWORD, "passw"},
        {c::X0_MIN_SPACE_D, "min_dd"},
        {c::X0_U_TRESH, "u_tresh"},
        {c::X0_HEARTBEAT, "heartbeat_interval"},
        {c::X0_RESET_ENGINE, "reset_engine_on_traffic_timeout"},
        {c::X0_TEC4_TYPE, "request_type"},
        {c::X0_TEC4_CAM_TYPE, "camera"},
        {c::FILTER_ENTRY, "entry_tag"},
        {c::FILTER_SIBLING_RELATION, "sibling_status"},
        {c::REMOVE_CAMERA_TYPE, "rem_cam_type"},
        {c::REMOVE_CAMERA, "remove_camera"},
        {c::ADD_CAMERA_TYPE, "add_cam_type"},
        {c::X0_TYP, "typ"},
        {c::X0_CAM_APP, "app"},
        {c::X0_PIC_TYPE, "picture_type"},
        {c::X_UPDATE_CHANNELS, "update_channel"},
        {c::X_CAM_TYPE, "init_type"},
        {c::MAIN_LOG_LEVEL, c::LOG_LEVEL},
        {c::MAIN_SITES, c::X_SITES_PATH},
        {c::MAIN_UPDATE, c::X_UPDATE_HOST},
        {c::MAIN_CHANNEL, c::X_UPDATE_CHANNELS},
        {c::X0_STORY, c::STORY},
        {c::ATTR_LANE, c::X1_LANE},
        {c::ATTR_TYPE, c::X0_OUTPUT_TYPE},
        {c::X1_CAM_TYPE, c::NAME_CAM_TYPE},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(value, expected);
}

namespace {

// Width and height from a PNG file's header chunk.
std::pair<int, int> png_size(const fs::path& file) {
    const std::string data = ovu_test::read_file(file);
    if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

}  // namespace

// Every resource the constants name is in the program folder of the build.
TEST(ConstsInit, BuildHoldsTheNamedResources) {
    c::init(ovu_test::build_dir());
    std::vector<fs::path> files = {c::ICON(), c::CAMERA_IMAGE(), c::PLACEHOLDER_IMAGE(),
                                   c::SOUND_CONNECTED(), c::DOCUMENTATION()};
    for (const auto& [state, file] : c::LEDS()) files.push_back(file);
    for (const auto& [index, file] : c::SQUARES()) files.push_back(file);
    for (const auto& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The lane schematic lays the camera icon out as 48 x 38 pixels.
    EXPECT_EQ(png_size(c::CAMERA_IMAGE()), std::make_pair(48, 38));
}
