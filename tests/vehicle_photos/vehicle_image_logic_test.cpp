/*
 * Checks the window-free rules of the photo viewer with tables of inputs and expected results. A
 * photo's file name yields a story number, the number leads to the neighbouring file, and the same
 * number picks the offset for the label. Other tests cover scaling a photo into its slot and
 * reading its size from the first bytes of the file. Small helpers build those bytes in memory, so
 * no picture files are needed.
 */
#include "vehicle_photos/vehicle_image_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace vi = vehicle_photos::vehicle_image;

TEST(PhotoSequence, FormatNumWritesStoryTexts) {
    // The sign becomes the letter and the magnitude is padded to at least two digits: -9 gives
    // n09, while -100 keeps all its digits. Zero has the one spelling p00.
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

    // The folder n7 must not stand in for a marker the file name lacks. The last name has a
    // marker, but its number does not fit an int, and that has to raise the same exception type.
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
    // The number is read, moved and written anew, not edited as text: n01 plus one is -1 + 1 = 0
    // and becomes p00, and p100 minus one loses a digit.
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
    // A wider photo takes the slot's full width and a height rounded down: 1920x1080 in 756x567
    // gives 756 * 1080 / 1920 = 425.25, so 425. For 20000x10 in a width of 350 the same sum gives
    // 0.175, which is raised to 1.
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
    // Without an index there is no label text, even if an offset text is given.
    EXPECT_EQ(vi::label_text(std::nullopt, "3.0m"), "");
}

TEST(PhotoSequence, SlotLabelTakesTheGivenOffsetOrTheVehicleOffsets) {
    const vi::OffsetMap offsets{{-1, -2.5}, {0, 0.0}, {1, 3.75}};
    const std::optional<vi::OffsetMap> none;
    const std::optional<vi::OffsetMap> empty = vi::OffsetMap{};
    const char* p01 = "/c/v_1_p01.jpeg";
    const char* n01 = "/c/v_1_n01.jpeg";

    // Gives a missing label a text of its own, so it cannot be mistaken for a label that is
    // present but blank.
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
    // This name has no story marker either, yet nothing is thrown, because the placeholder flag
    // settles the answer. The last check passes such a name without the flag and throws.
    EXPECT_EQ(label("/res/no_image.png", std::nullopt, offsets, true), "<empty>");
    EXPECT_EQ(label("/c/v_1_p05.jpeg", std::nullopt, offsets), "<empty>");  // story not in map
    EXPECT_THROW(vi::slot_label("/c/v.jpeg", std::nullopt, offsets, false), std::runtime_error);
}

namespace {

// A JPEG up to its frame header: start of image, then `before` (segments as written), then a
// frame header of marker `sof` for width × height.
std::string jpeg_head(const std::string& before, unsigned char sof, int width, int height) {
    std::string bytes = "\xFF\xD8" + before;
    bytes += '\xFF';
    bytes += static_cast<char>(sof);
    // The length 17 counts itself and what follows: 2 length bytes, 1 for precision, 2 each for
    // height and width, 1 component count and 9 component bytes. Height comes before width, high
    // byte first, so 1080 is written as 4, 56.
    const unsigned char frame[] = {0,
                                   17,
                                   8,
                                   static_cast<unsigned char>(height >> 8),
                                   static_cast<unsigned char>(height & 0xFF),
                                   static_cast<unsigned char>(width >> 8),
                                   static_cast<unsigned char>(width & 0xFF),
                                   3};
    bytes.append(reinterpret_cast<const char*>(frame), sizeof frame);
    bytes += std::string(9, '\x11');  // three components
    return bytes;
}

std::string png_head(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1A\n";
    bytes += std::string("\0\0\0\x0DIHDR", 8);
    // PNG stores its numbers most significant byte first: 24000 becomes 0, 0, 93, 192.
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift & 0xFF);
    return bytes + std::string("\x08\x02\0\0\0", 5);
}

std::optional<vi::Size> size_of(const std::string& bytes) {
    std::istringstream in(bytes);
    return vi::picture_size(in);
}

}  // namespace

TEST(PhotoSize, ReadFromTheHeaderWithoutDecoding) {
    // A segment's length counts its own two bytes but not the marker: 16 + 2 makes the 18 bytes
    // here. The explicit sizes keep the zero bytes, at which a plain C string would end.
    const std::string app0 = std::string("\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);
    const std::string comment = std::string("\xFF\xFE\0\x08", 4) + "ZeLVO_";
    const std::string table = std::string("\xFF\xC4\0\x05\0\0\0", 7);  // a Huffman table
    struct Case {
        std::string name;
        std::string bytes;
        std::optional<vi::Size> size;
    };
    // The cut at 26 bytes falls inside the height: 2 for the start, 18 for APP0, 2 for the marker,
    // 2 for the length, 1 for precision and 1 of the height's two. The PNG cut at 20 still has its
    // width but no height. The width 0x80000000 is one more than a 32-bit int holds.
    const Case cases[] = {
        {"baseline after APP0 and a comment", jpeg_head(app0 + comment, 0xC0, 1920, 1080),
         vi::Size{1920, 1080}},
        {"progressive", jpeg_head(app0, 0xC2, 16000, 16000), vi::Size{16000, 16000}},
        {"fill bytes before a marker", jpeg_head("\xFF\xFF" + app0, 0xC0, 640, 480),
         vi::Size{640, 480}},
        {"a Huffman table is no frame", jpeg_head(table, 0xC1, 65535, 65535),
         vi::Size{65535, 65535}},
        {"height given later in the scan", jpeg_head(app0, 0xC0, 640, 0), std::nullopt},
        {"scan before any frame", std::string("\xFF\xD8\xFF\xDA\0\x02", 6), std::nullopt},
        {"ends inside the frame header", jpeg_head(app0, 0xC0, 640, 480).substr(0, 26),
         std::nullopt},
        {"segment longer than the file", "\xFF\xD8\xFF\xE1\x7F\xFF" + std::string(100, 'x'),
         std::nullopt},
        {"png", png_head(24000, 24000), vi::Size{24000, 24000}},
        {"png beyond int", png_head(0x80000000u, 1), std::nullopt},
        {"png cut short", png_head(1, 1).substr(0, 20), std::nullopt},
        {"not a picture", "not a picture", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(size_of(c.bytes), c.size) << c.name;
}

TEST(PhotoSize, ThePixelBoundLiesFarBeyondAnyCamera) {
    // The bound is inclusive and applies to the product: 8000 * 6250 = 50,000,000 passes, one more
    // column makes 50,006,250 and fails. 65535 * 65535 exceeds a 32-bit int, so a product formed
    // in one could overflow and slip through.
    EXPECT_TRUE(vi::within_pixel_bound({8000, 6250}));  // 50 megapixels
    EXPECT_TRUE(vi::within_pixel_bound({1, 1}));
    EXPECT_FALSE(vi::within_pixel_bound({8001, 6250}));
    EXPECT_FALSE(vi::within_pixel_bound({16000, 16000}));
    EXPECT_FALSE(vi::within_pixel_bound({65535, 65535}));
    EXPECT_FALSE(vi::within_pixel_bound({0, 480}));
}
