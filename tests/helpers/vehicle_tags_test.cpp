/*
 * Checks how the table of shown tags and the table of counts turn into column titles, and how a
 * title turns back into its tag. The title tests start from the default tables, change flags or
 * counts, and compare the ordered result of column_titles. Another test feeds odd texts to
 * count_of and reads the captured log beside the number it returns. The last ones check name
 * lookup, headers and the digit test on their own.
 */
#include "helpers/vehicle_tags.h"

#include <gtest/gtest.h>

#include "fakes/update_server.h"

namespace {

namespace vt = helpers::vehicle_tags;

// Sets the flag on each entry whose tag matches; a tag the table does not hold changes nothing,
// and the order of the entries is untouched.
void show(vt::TagTable& tags, const std::string& tag, bool shown = true) {
    for (auto& [t, s] : tags)
        if (t == tag) s = shown;
}

// Counts from 1, so "distance (n)" with 2 gives "distance 1" and "distance 2". The pattern must
// hold "(n)": without it find returns npos and replace throws std::out_of_range.
std::vector<std::string> numbered(const std::string& pattern, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        std::string title = pattern;
        title.replace(title.find("(n)"), 3, std::to_string(i));
        out.push_back(title);
    }
    return out;
}

TEST(VehicleTagsTest, DefaultTablesGiveTwentyFiveColumnsInTagOrder) {
    // Nine single titles, eight axle weights, seven distances and the plate make 9 + 8 + 7 + 1 =
    // 25.
    std::vector<std::string> expected{"wim-ts",   "e-timestamp",  "wim-lane",
                                      "velocity", "num-of-axles", "class",
                                      "category", "axle groups",  "gross weight"};
    for (auto& t : numbered("axle (n) weight", 8)) expected.push_back(t);
    for (auto& t : numbered("distance (n)", 7)) expected.push_back(t);
    expected.push_back("licence plate");
    EXPECT_EQ(vt::column_titles(vt::default_all_tags(), vt::default_multi_tags()), expected);
}

TEST(VehicleTagsTest, ShownTagsCountsAndTitles) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, bool>> shown;  // changes to the defaults
        vt::MultiTags multi;                              // replaces the defaults when not empty
        std::vector<std::string> must_have;               // in this order, next to each other
        std::vector<std::string> must_not_have;
    };
    const Case cases[] = {
        {"temps after distances, before the plate",
         {{"wim-temps", true}},
         {},
         {"distance 7", "temp 1", "temp 2", "temp 3", "temp 4", "temp 5", "temp 6",
          "licence plate"},
         {}},
        {"a count on a title without (n) gives one column",
         {{"wim-vol", true}, {"wim-sss", true}},
         {},
         {"wim-sss"},
         {"wim-vol 1", "wim-sss 1"}},
        {"hidden tags give nothing whatever their count",
         {{"wim-acws", false}},
         {},
         {"gross weight", "distance 1"},
         {"axle 1 weight"}},
        {"count 0 gives no column",
         {},
         {{"wim-acws", "0"}, {"wim-ads", "2"}},
         {"gross weight", "distance 1", "distance 2", "licence plate"},
         {"axle 1 weight"}},
        {"a count held as text works like a number",
         {},
         {{"wim-acws", "3"}, {"wim-ads", "1"}},
         {"axle 1 weight", "axle 2 weight", "axle 3 weight", "distance 1", "licence plate"},
         {"axle 4 weight"}},
        {"a missing or broken count gives no columns instead of failing",
         {},
         {{"wim-acws", "many"}},
         {"gross weight", "licence plate"},
         {"axle 1 weight", "distance 1"}},
        {"tags without a title are their own title",
         {{"wim-trace", true}, {"anpr-anpr_ip", true}},
         {},
         {"wim-ts", "e-timestamp", "wim-trace"},
         {}},
    };
    for (const auto& c : cases) {
        auto tags = vt::default_all_tags();
        for (const auto& [tag, shown] : c.shown) show(tags, tag, shown);
        // An empty table stands for the defaults here, so no case can test a truly empty count
        // table.
        const auto multi = c.multi.empty() ? vt::default_multi_tags() : c.multi;
        const auto titles = vt::column_titles(tags, multi);
        // The first expected title anchors the run, so a case checks neighbours and order without
        // spelling out the whole list.
        auto start = std::find(titles.begin(), titles.end(), c.must_have.front());
        ASSERT_NE(start, titles.end()) << c.name;
        // The end of the compared range is held inside titles. A list that stops too early then
        // gives ranges of unequal length, which std::equal reports as false, and no iterator runs
        // past the end.
        EXPECT_TRUE(
            std::equal(c.must_have.begin(), c.must_have.end(), start,
                       start + std::min<std::ptrdiff_t>(c.must_have.size(), titles.end() - start)))
            << c.name;
        for (const auto& absent : c.must_not_have)
            EXPECT_EQ(std::find(titles.begin(), titles.end(), absent), titles.end())
                << c.name << ": " << absent;
    }
}

// A hand-edited or damaged count beyond what the column chooser offers would make a column per
// value, each inserted into the list one by one; it is read as the chooser's maximum instead,
// however many digits it has. A text that is no whole number shows no columns.
TEST(VehicleTagsTest, CountBeyondTheChoosersRangeIsReadAsItsMaximumWithOneWarning) {
    // The cap works on the upper end only: -5 comes back as it is and without a warning, while a
    // negative number of twenty digits has no valid count and gives 0. Spaces around the digits
    // and underscores between them are accepted.
    const struct {
        const char* text;
        int count;
        const char* warning;  // a text the one warning holds, or none
    } cases[] = {
        {"100", 100, nullptr},
        {"101", vt::MAX_COUNT, "the count 101 in the Multi section"},
        {"1000000", vt::MAX_COUNT, "the count 1000000 in"},
        {"99999999999", vt::MAX_COUNT, "the count 99999999999 in"},
        {"12345678901234567890", vt::MAX_COUNT, "the count 12345678901234567890 in"},
        {"123456789012345678901234567890", vt::MAX_COUNT,
         "the count 123456789012345678901234567890 in"},
        {" 1_000_000_000_000_000_000_000 ", vt::MAX_COUNT, "1_000_000_000_000_000_000_000"},
        {"-5", -5, nullptr},
        {"-12345678901234567890", 0, "has no valid count"},
        {"abc", 0, "has no valid count"},
        {"1e3", 0, "has no valid count"},
        {"", 0, "has no valid count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ovu_test::LogCapture log;
        // The second tag sits exactly on the limit and must stay silent, so the single warning
        // expected below can only belong to wim-acws.
        const vt::MultiTags multi{{"wim-acws", c.text}, {"wim-ads", "100"}};
        EXPECT_EQ(vt::count_of("wim-acws", multi), c.count);
        EXPECT_EQ(vt::count_of("wim-ads", multi), 100);
        const auto warnings = log.messages(vorpel_helpers::log::WARNING);
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].starts_with("Tag wim-acws ")) << warnings[0];
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // Only capped counts go on to the column check; the plain 100 has already left with the
        // cases that give no warning.
        if (c.count != vt::MAX_COUNT) continue;

        const auto titles = vt::column_titles(vt::default_all_tags(), multi);
        // Both default counts, 8 and 7, give way to the maximum: 25 - 8 - 7 + 200 = 210 columns.
        EXPECT_EQ(titles.size(), 25u - 8u - 7u + 2u * vt::MAX_COUNT);
        EXPECT_EQ(std::count(titles.begin(), titles.end(), "axle 100 weight"), 1);
        EXPECT_EQ(std::count(titles.begin(), titles.end(), "axle 101 weight"), 0);
    }
    EXPECT_EQ(vt::MAX_COUNT, 100);
}

TEST(VehicleTagsTest, TagNamesAreTheirOwnInverse) {
    const auto& names = vt::tag_names();
    EXPECT_EQ(names.size(), 34u);
    for (const auto& [key, value] : names) {
        // Each value must itself be a key that leads back, so one map serves both directions and a
        // new name needs both entries.
        const std::string* back = vt::lookup(names, value);
        ASSERT_NE(back, nullptr) << key;
        EXPECT_EQ(*back, key);
    }
}

TEST(VehicleTagsTest, HeadersTurnBackIntoTags) {
    // The number in a title is dropped, so "distance 12" gives wim-ads though the defaults have
    // only seven distances. A header that is its own title, such as wim-trace, comes back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"axle 3 weight", "wim-acws"}, {"distance 12", "wim-ads"},
        {"licence plate", "anpr-lp"},  {"T", "wim-T"},
        {"wim-trace", "wim-trace"},    {"wim-ts", "wim-ts"},
    };
    for (const auto& [header, tag] : cases) EXPECT_EQ(vt::header_to_tag(header), tag) << header;
}

TEST(VehicleTagsTest, NestedTagHasADigit) {
    EXPECT_FALSE(vt::is_nested_tag("wim-acws"));
    EXPECT_TRUE(vt::is_nested_tag("wim-acws3"));
    EXPECT_TRUE(vt::is_nested_tag("1x"));
    EXPECT_FALSE(vt::is_nested_tag(""));
}

}  // namespace
