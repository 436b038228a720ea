#include "vehicle_photos/vehicle_image_logic.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vi = vehicle_photos::vehicle_image;

TEST(PhotoSequence, FormatNumWritesStoryTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "p00"},  {1, "p01"},  {9, "p09"},   {10, "p10"},    {100, "p100"},
        {-1, "n01"}, {-9, "n09"}, {-10, "n10"}, {-100, "n100"}, {-123, "n123"},
    };
    for (const auto& [num, text] : cases) EXPECT_EQ(vi::format_num(num), text) << num;
}

TEST(PhotoSequence, GetStoryReadsTheMarkerOfTheFileNameOnly) {
    const std::pair<const char*, int> cases[] = {
        {"/cache/2026-12-17T10-00-00_1_p12.jpeg", 12},
        {"/cache/2026-12-17T10-00-00_1_n03.jpeg", -3},
        {"/cache/2026-12-17T10-00-00_1_p00.jpeg", 0},
        {"x_p100.jpeg", 100},
        // Folders named like a story must not decide the story of the photo in them.
        {"/cache/n7/x_p02.jpeg", 2},
        {"/home/op1/img_cache/v_n01.jpeg", -1},
    };
    for (const auto& [path, story] : cases) EXPECT_EQ(vi::get_story(path), story) << path;

    for (const char* path : {"x.jpeg", "/cache/n7/x.jpeg", "", "x_p99999999999.jpeg"}) {
        EXPECT_THROW(vi::get_story(path), std::runtime_error) << path;
    }
}

TEST(PhotoSequence, AdjacentPathStepsTheStoryInTheFileName) {
    struct Case {
        const char* from;
        int direction;
        const char* to;
    };
    const Case cases[] = {
        {"/c/v_1_p09.jpeg", +1, "/c/v_1_p10.jpeg"},
        {"/c/v_1_n01.jpeg", +1, "/c/v_1_p00.jpeg"},
        {"/c/v_1_p00.jpeg", -1, "/c/v_1_n01.jpeg"},
        {"/c/v_1_p100.jpeg", -1, "/c/v_1_p99.jpeg"},
        {"/c/v_1_n10.jpeg", +1, "/c/v_1_n09.jpeg"},
        // A folder named like the marker stays as it is.
        {"/c/p01/v_1_p01.jpeg", +1, "/c/p01/v_1_p02.jpeg"},
        {"/home/op1/v_1_p00.jpeg", -1, "/home/op1/v_1_n01.jpeg"},
    };
    for (const auto& c : cases) EXPECT_EQ(vi::adjacent_path(c.from, c.direction), c.to) << c.from;
    EXPECT_THROW(vi::adjacent_path("/c/p01/x.jpeg", 1), std::runtime_error);
}

TEST(PhotoSequence, FitKeepsTheAspectOfWiderPhotosAndStretchesTheRest) {
    struct Case {
        vi::Size slot, picture, fitted;
    };
    const Case cases[] = {
        {{756, 567}, {1920, 1080}, {756, 425}},
        {{756, 567}, {1280, 960}, {756, 567}},
        {{756, 567}, {960, 1280}, {756, 567}},  // portrait: stretched to the slot
        {{252, 189}, {1920, 1080}, {252, 141}},
        {{252, 189}, {1280, 960}, {252, 189}},
        {{350, 262}, {1920, 1080}, {350, 196}},
        {{350, 262}, {1280, 960}, {350, 262}},  // 350/262 is above 4/3: stretched slightly
        {{350, 262}, {960, 1280}, {350, 262}},
        {{350, 262}, {20000, 10}, {350, 1}},  // never 0 pixels high
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vi::fit_size(c.slot, c.picture), c.fitted)
            << c.picture.w << "x" << c.picture.h << " in " << c.slot.w << "x" << c.slot.h;
    }
}

TEST(PhotoSequence, LabelNamesAndTexts) {
    EXPECT_EQ(vi::label_name("photo_main"), "photo_label_main");
    EXPECT_EQ(vi::label_name("photo_1"), "photo_label_1");
    EXPECT_EQ(vi::label_name("my_photo_2"), "my_photo_label_2");

    EXPECT_EQ(vi::label_text(-1, vi::offset_text(-2.5)), "-1: -2.5m");
    EXPECT_EQ(vi::label_text(0, vi::offset_text(0.0)), "0: 0.0m");
    EXPECT_EQ(vi::label_text(1, vi::offset_text(3.75)), "1: 3.75m");
    EXPECT_EQ(vi::label_text(12, vi::offset_text(1.0)), "12: 1.0m");
    EXPECT_EQ(vi::label_text(std::nullopt, "3.0m"), "");
}

TEST(PhotoSequence, SlotLabelTakesTheGivenOffsetOrTheVehicleOffsets) {
    const vi::OffsetMap offsets{{-1, -2.5}, {0, 0.0}, {1, 3.75}};
    const std::optional<vi::OffsetMap> none;
    const std::optional<vi::OffsetMap> empty = vi::OffsetMap{};
    const char* p01 = "/c/v_1_p01.jpeg";
    const char* n01 = "/c/v_1_n01.jpeg";

    auto label = [](const char* path, std::optional<double> offset,
                    const std::optional<vi::OffsetMap>& map, bool placeholder = false) {
        const auto v = vi::slot_label(path, offset, map, placeholder);
        return v ? vi::label_text(v->index, vi::offset_text(v->offset)) : std::string("<empty>");
    };
    EXPECT_EQ(label(p01, 3.75, none), "1: 3.75m");
    EXPECT_EQ(label(p01, 0.0, none), "1: 0.0m");  // a given zero is an offset too
    EXPECT_EQ(label(p01, std::nullopt, offsets), "1: 3.75m");
    EXPECT_EQ(label(n01, 0.0, offsets), "-1: -2.5m");  // zero given: the vehicle's offset wins
    EXPECT_EQ(label(p01, std::nullopt, none), "<empty>");
    EXPECT_EQ(label(p01, std::nullopt, empty), "<empty>");
    EXPECT_EQ(label("/res/no_image.png", std::nullopt, offsets, true), "<empty>");
    EXPECT_EQ(label("/c/v_1_p05.jpeg", std::nullopt, offsets), "<empty>");  // story not in map
    EXPECT_THROW(vi::slot_label("/c/v.jpeg", std::nullopt, offsets, false), std::runtime_error);
}
