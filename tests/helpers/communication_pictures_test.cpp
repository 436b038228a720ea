// Picture transfer without a window: time stamps, cache paths, marker offsets, reply reading and
// saving.
#include "helpers/communication_pictures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "vorpel_helpers/xml.h"

namespace {

using namespace helpers::communication;
namespace fs = std::filesystem;

// The digits are a decimal fraction, not a count of microseconds: 5 after one second means 500000,
// so the result is 1500000, while 000001 is a single microsecond. The difference across the end of
// February 2024 is two days because of the leap day.
TEST(TimeStamp, ParsesOneToSixFractionDigitsAndRefusesTheRest) {
    EXPECT_EQ(*parse_time_stamp("1970-01-01-00-00-01-5"), 1500000);
    EXPECT_EQ(*parse_time_stamp("1970-01-01-00-00-00-000001"), 1);
    EXPECT_EQ(
        *parse_time_stamp("2024-03-01-00-00-00-0") - *parse_time_stamp("2024-02-28-00-00-00-0"),
        2LL * 86400 * 1000000);
    // Covers a missing fraction, one of seven digits, a thirteenth month, a leap day in a common
    // year, a wrong separator and trailing letters.
    for (const char* bad :
         {"", "2024-05-06-07-08-09", "2024-05-06-07-08-09-", "2024-05-06-07-08-09-1234567",
          "2024-13-06-07-08-09-1", "2023-02-29-07-08-09-1", "2024-05-06 07-08-09-1",
          "2024-05-06-07-08-09-12a", "../../etc/passwd-00-00-0"})
        EXPECT_FALSE(parse_time_stamp(bad)) << bad;
}

// The first folder collects a day and the second an hour; the letters for the parts left open are
// written as they are. The returned path ends in time stamp and lane, without picture number or
// extension.
TEST(CachePaths, FoldersUseLiteralPlaceholders) {
    EXPECT_EQ(*image_path_without_story("S1", "2024-05-06-07-08-09-123456", "2"),
              "img_cache/S1/2024-05-06-hh-mm-ss/2024-05-06-07-mm-ss/2024-05-06-07-08-09-123456_2");
}

TEST(CachePaths, RefusedValues) {
    const char* ts = "2024-05-06-07-08-09-123456";
    // Lane and time stamp become parts of a path, so a slash, a sign or an empty text is refused
    // outright.
    EXPECT_FALSE(image_path_without_story("S", ts, "2/.."));
    EXPECT_FALSE(image_path_without_story("S", ts, ""));
    EXPECT_FALSE(image_path_without_story("S", ts, "-1"));
    EXPECT_FALSE(image_path_without_story("S", "2024-05-06-07-08-09-1/x", "1"));
    // A site name is mapped to a usable folder name and not refused. The embedded null needs the
    // explicit length, as the text would otherwise end at it.
    const struct {
        std::string site, component;
    } sites[] = {{"", "_"},       {".", "_"},      {"..", "_"},
                 {"a/b", "a_b"},  {"a\\b", "a_b"}, {std::string("a\0b", 3), "a_b"},
                 {"a\nb", "a_b"}, {"Süd", "Süd"},  {std::string(250, 'x'), std::string(200, 'x')}};
    for (const auto& s : sites) EXPECT_EQ(safe_site_component(s.site), s.component);
    // A cut never ends inside a character.
    std::string umlauts;
    // Each ü takes two bytes, so this makes 300. A cut at 200 falls between two characters; with
    // an x in front it would fall inside one, so only 1 + 99 * 2 = 199 bytes remain.
    for (int i = 0; i < 150; ++i) umlauts += "ü";
    EXPECT_EQ(safe_site_component(umlauts).size(), 200u);
    EXPECT_EQ(safe_site_component("x" + umlauts).size(), 199u);
}

std::string jpeg(const std::string& body) { return "\xFF\xD8" + body + "\xFF\xD9"; }

// The offset is marker time minus reference time, times speed: 0.623 - 0.123456 = 0.499544 s,
// times 25 = 12.4886, rounded to 12.49. A marker 0.500456 s before the reference gives -12.51. A
// missing or cut marker and an unreadable reference give no offset, which is not the same as zero.
TEST(Offsets, MarkerTimeTimesSpeedRoundedHalfEven) {
    const char* ts = "2024-05-06-07-08-09-123456";
    EXPECT_EQ(*distance_offset(jpeg("..ZeLVO_PHOTO_TS:2024-05-06-07-08-09-623.."), ts, 25.0),
              12.49);
    EXPECT_EQ(*distance_offset(jpeg("ZeLVO_PHOTO_TS 2024-05-06-07-08-08-623"), ts, 25.0), -12.51);
    EXPECT_FALSE(distance_offset(jpeg("no marker"), ts, 25.0));
    EXPECT_FALSE(distance_offset(jpeg("ZeLVO_PHOTO_TS 2024-05-06"), ts, 25.0));
    EXPECT_FALSE(distance_offset(jpeg("ZeLVO_PHOTO_TS 2024-05-06-07-08-08-623"), "bad", 25.0));
}

TEST(Jpeg, FramingTest) {
    EXPECT_TRUE(is_jpeg(jpeg("")));
    // It starts with the opening marker and ends in D9, but the FF of the closing marker is
    // missing.
    EXPECT_FALSE(is_jpeg("\xFF\xD8\xD9"));
    EXPECT_FALSE(is_jpeg("GIF89a"));
}

TEST(PictureReply, ReadsStatusPicturesAndIndexes) {
    // The second picture has neither index nor text and still gets an entry, so it is for
    // save_pics to skip it.
    const auto tree = vorpel_helpers::xml::ElementTree::parse_text(
        "<reply><status>OK</status><pictures><picture index=\"0\">QQ==</picture><picture/>"
        "</pictures></reply>");
    const auto reply = read_picture_reply(tree);
    EXPECT_TRUE(reply.ok());
    ASSERT_EQ(reply.pictures.size(), 2u);
    EXPECT_EQ(reply.pictures[0].index, "0");
    EXPECT_FALSE(reply.pictures[1].text);
    const auto lower = read_picture_reply(
        vorpel_helpers::xml::ElementTree::parse_text("<r><status>ok</status></r>"));
    // The status is compared with its case, so a lower-case ok is no success.
    EXPECT_FALSE(lower.ok());
    EXPECT_FALSE(lower.has_pictures);
}

// Encodes test pictures as they arrive in a reply. A single A is 65, shifted left by 16; its upper
// six bits give 16 and the next six give 16 again, hence QQ==.
std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Adding to i instead of subtracting from the size keeps the test right for inputs shorter
    // than two bytes, where the unsigned difference would wrap.
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the casts a byte from 0x80 up could be a negative char and overwrite its
        // neighbours' bits with its sign.
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                           (unsigned char)bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += abc[(n >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16;
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += abc[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

struct SavePics : ::testing::Test {
    // The folder is only named here and not created, so a test can tell from its absence that
    // nothing was saved.
    fs::path dir = fs::temp_directory_path() / ("ovu_save_pics_" + std::to_string(::getpid()));
    std::vector<std::pair<int, std::string>> lines;
    // Collects messages in the fixture that the test runs in.
    PhotoLog log = [this](int level, const std::string& text) { lines.emplace_back(level, text); };
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SavePics, SavesGoodPhotosSkipsBadOnesAndComputesOffsets) {
    const char* ts = "2024-05-06-07-08-09-123456";
    const std::string good = jpeg("ZeLVO_PHOTO_TS 2024-05-06-07-08-09-623");
    std::string broken = base64(good);
    // A line break inside the base64 text must not spoil the picture.
    broken.insert(4, "\n");
    // Only indexes 0 and 9 can be saved. The others fail on an unusable index, on text that is not
    // base64, on content that is no JPEG, or on missing text, and none of them stops the rest.
    const std::vector<ReplyPicture> pictures{{"0", broken},           {"-10", "not base64!"},
                                             {"1", base64("GIF89a")}, {std::nullopt, base64(good)},
                                             {"5000", base64(good)},  {"9", base64(jpeg("x"))},
                                             {"2", std::nullopt}};
    const auto saved = save_pics(
        pictures, ts, "2", 25.0, [] { return std::string("S1"); }, dir, log);
    EXPECT_EQ(saved.folder, "img_cache/S1/2024-05-06-hh-mm-ss/2024-05-06-07-mm-ss");
    // Picture 9 is saved too but holds no marker, so it has no offset.
    EXPECT_EQ(saved.offsets, (std::map<int, double>{{0, 12.49}}));
    const fs::path base = dir / saved.folder;
    EXPECT_TRUE(fs::exists(base / "2024-05-06-07-08-09-123456_2_p00.jpeg"));
    EXPECT_TRUE(fs::exists(base / "2024-05-06-07-08-09-123456_2_p09.jpeg"));
    // Exactly the two files checked above, so no rejected picture was written under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 2);
    std::ifstream in(base / "2024-05-06-07-08-09-123456_2_p00.jpeg", std::ios::binary);
    // Compares with the bytes before encoding, which proves the decoding as well as the writing.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
    bool format_warning = false;
    for (const auto& [level, text] : lines)
        format_warning |= text.starts_with("Received image string not in correct format: GIF89a");
    EXPECT_TRUE(format_warning);
}

// The lane is refused before anything touches the disk: an empty folder name, no directory and a
// single message.
TEST_F(SavePics, RefusedLaneSavesNothing) {
    const auto saved = save_pics(
        {{"0", base64(jpeg("x"))}}, "2024-05-06-07-08-09-1", "../2", 1.0,
        [] { return std::string("S"); }, dir, log);
    EXPECT_EQ(saved.folder, "");
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(lines.size(), 1u);
}

// With speed zero the marker is of no use, but the photo must still be saved.
TEST_F(SavePics, NoSpeedNoOffsets) {
    const auto saved = save_pics(
        {{"0", base64(jpeg("ZeLVO_PHOTO_TS 2024-05-06-07-08-09-623"))}}, "2024-05-06-07-08-09-1",
        "1", 0.0, [] { return std::string("S"); }, dir, log);
    EXPECT_NE(saved.folder, "");
    EXPECT_TRUE(saved.offsets.empty());
}

TEST(PrintableBytes, EscapesAndCuts) {
    EXPECT_EQ(printable_bytes("a\xff\n"), "a\\xff\\x0a");
    // The mark of the cut comes on top of the 200 characters kept, which makes 203.
    EXPECT_EQ(printable_bytes(std::string(1000, 'x')).size(), 203u);
}

// printable_joined must give the result of joining first and printing then, for any split. The
// cases put the join just before, at and after the limit, and let escapes, which are longer than
// their bytes, cross it.
TEST(PrintableBytes, TwoPiecesShowAsTheirJoinedText) {
    const std::string big(3 * 1024 * 1024, 'b');
    struct Case {
        std::string first, second;
        std::size_t limit;
    };
    const Case cases[] = {{"", "", 200},
                          {"abc", "", 200},
                          {"", "abc", 200},
                          {std::string(199, 'a'), "b", 200},
                          {std::string(200, 'a'), "b", 200},
                          {std::string(200, 'a'), "", 200},
                          {"a\xff", std::string(300, '\n'), 200},
                          {std::string(50, '\x01'), "tail", 200},
                          {big, "new bytes", 200},
                          {"x", big, 10},
                          {"xy", "z", 0}};
    for (const auto& c : cases) {
        // Prints the size and not the text, which can be 3 MB long.
        SCOPED_TRACE(c.first.size());
        EXPECT_EQ(printable_joined(c.first, c.second, c.limit),
                  printable_bytes(c.first + c.second, c.limit));
    }
}

}  // namespace
