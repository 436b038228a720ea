/*
 * Pins the text rules that turn addresses, ports, tags and lanes into what is shown, stored or
 * matched. Most tests run a table of inputs through one function and print the input when a row
 * fails; no test leaves state for another. Several rules depend on each other: the address part is
 * cut from a cached entry, checked, then named from the country table, while tag and lane texts
 * are split and put together again, so both directions have to agree.
 */
#include "helpers/frame_rules.h"

#include <gtest/gtest.h>

#include "helpers/consts.h"
#include "helpers/validators.h"

namespace {

namespace fr = helpers::frame_rules;
using helpers::conf::TextTable;

TEST(FrameRulesTest, SiteNamesFromTheCountryTable) {
    const TextTable countries = helpers::conf::default_countries();
    struct Case {
        const char* ip;
        const char* site;
    };
    // The third part picks the country and the fourth gives the site number, a quarter of it
    // rounded up and padded to three digits: 9 / 4 = 2.25 gives 003, and 253 to 255 all give 064.
    // A fourth part of 0 gives 000.
    const Case cases[] = {
        {"10.1.128.0", "ZELVO-SE-000"},
        {"10.1.128.1", "ZELVO-SE-001"},
        {"10.1.128.4", "ZELVO-SE-001"},
        {"10.1.128.5", "ZELVO-SE-002"},
        {"10.1.128.9", "ZELVO-SE-003"},
        {"10.1.128.253", "ZELVO-SE-064"},
        {"10.1.128.255", "ZELVO-SE-064"},
        {"10.1.4.17", "ZELVO-SI-005"},
        {"10.1.13.12", "ZELVO-Norvale-003"},
        // Leading zeros are read as decimal numbers.
        {"10.1.0128.009", "ZELVO-SE-003"},
        // A site number above 999 keeps all its digits.
        {"1.1.128.9999", "ZELVO-SE-2500"},
        // Third part missing from the table: the whole name is UNKNOWN.
        {"10.1.7.9", "UNKNOWN"},
        {"10.1.300.9", "UNKNOWN"},
    };
    for (const auto& c : cases) EXPECT_EQ(fr::system_from_ip(countries, c.ip), c.site) << c.ip;
    // No country table (a declined reset at start-up): every address is UNKNOWN.
    EXPECT_EQ(fr::system_from_ip({}, "10.1.128.9"), "UNKNOWN");
}

// A malformed address throws, unlike a well-formed one whose country is not in the table, which
// gives UNKNOWN. Signs, blanks, hex and numbers too large to hold count as malformed.
TEST(FrameRulesTest, SiteNamingRefusesWhatIsNotFourDecimalParts) {
    const TextTable countries = helpers::conf::default_countries();
    for (const char* ip :
         {"a.b.c.d", "", "10.1", "10.1.128", "10.1.128.9.1", "10.1.128.", "10.1.+128.9",
          "10.1.128. 9", "0x1.1.128.9", "1.1.128.99999999999999999999999"})
        EXPECT_THROW(fr::system_from_ip(countries, ip), fr::SiteNameError) << ip;
}

TEST(FrameRulesTest, AddressCheckTakesOnlyFourPlainDecimalParts) {
    for (const char* ip : {"1.2.3.4", "0.0.0.0", "255.255.255.255", "10.1.128.9"})
        EXPECT_TRUE(fr::valid_address(ip)) << ip;
    for (const char* ip : {"10.1", "1.2.3.4\tjunk", "256.1.1.1", "01.2.3.4", "0x1.2.3.4", "",
                           "1.2.3", "1.2.3.4.5", " 1.2.3.4", "1.2.3.4 ", "1.2.3.-4", "1..3.4"})
        EXPECT_FALSE(fr::valid_address(ip)) << ip;
    EXPECT_FALSE(fr::valid_address(std::string_view("1.2.3.4\0x", 9)));
    // Whatever the check accepts, the site-name rule can name.
    EXPECT_NO_THROW(fr::system_from_ip({}, "255.255.255.255"));
}

TEST(FrameRulesTest, AddressPartIsTheTextBeforeTheFirstBlank) {
    EXPECT_EQ(fr::address_part("10.1.128.9 (ZELVO-SE-003)"), "10.1.128.9");
    EXPECT_EQ(fr::address_part("10.1.128.9"), "10.1.128.9");
    EXPECT_EQ(fr::address_part(" 10.1.128.9"), "");
    // Only a space ends the address part. The tab and what follows it stay, so valid_address still
    // gets to refuse them.
    EXPECT_EQ(fr::address_part("1.2.3.4\tjunk x"), "1.2.3.4\tjunk");
    EXPECT_EQ(fr::address_part(""), "");
    EXPECT_EQ(fr::cached_entry("1.2.3.4", "UNKNOWN"), "1.2.3.4 (UNKNOWN)");
}

// Entries with equal names keep their order: c stays before e, and a before d. The comparison is
// case-sensitive, which puts lower-case zelvo after all the upper-case names.
TEST(FrameRulesTest, CachedEntriesSortStablyBySiteName) {
    const TextTable cached{{"b", "ZELVO-SE-002"}, {"a", "ZELVO-SE-001"}, {"c", "UNKNOWN"},
                           {"d", "ZELVO-SE-001"}, {"e", "UNKNOWN"},      {"f", "zelvo"}};
    const TextTable expected{{"c", "UNKNOWN"},      {"e", "UNKNOWN"},      {"a", "ZELVO-SE-001"},
                             {"d", "ZELVO-SE-001"}, {"b", "ZELVO-SE-002"}, {"f", "zelvo"}};
    EXPECT_EQ(fr::sort_cached(cached), expected);
}

TEST(FrameRulesTest, PortTextsCaptionsAndLabels) {
    namespace consts = helpers::consts;
    // The value is limited, not the number of digits: twenty digits that amount to 1 pass, while
    // twenty nines must fail rather than wrap round into the range.
    for (const char* port : {"08170", "0", "65535", "8170", "00000000000000000001"})
        EXPECT_TRUE(helpers::validators::valid_port(port)) << port;
    for (const char* port :
         {"65536", "", "-1", "+80", "80a", " 8170", "8170 ", "99999999999999999999"})
        EXPECT_FALSE(helpers::validators::valid_port(port)) << port;
    EXPECT_EQ(fr::port_caption(consts::PORT_OUT), "Output port");
    EXPECT_EQ(fr::port_caption(consts::PORT_COMM), "Communication port");
    EXPECT_EQ(fr::port_caption(consts::PORT_PIC), "Pictures port");
    EXPECT_EQ(fr::port_label(consts::PORT_OUT), "Output");
    EXPECT_EQ(fr::port_label(consts::PORT_COMM), "Comm.");
    EXPECT_EQ(fr::port_label(consts::PORT_PIC), "Pictures");
    EXPECT_EQ(fr::capitalise("wIM"), "Wim");
    EXPECT_EQ(fr::capitalise(""), "");
}

TEST(FrameRulesTest, TagGroupsAndBoxNames) {
    EXPECT_EQ(fr::split_tag("wim-gvw"), std::make_pair(std::string("wim"), std::string("gvw")));
    // Only the first hyphen splits, so the second part may hold more of them.
    EXPECT_EQ(fr::split_tag("wim-axle-x"),
              std::make_pair(std::string("wim"), std::string("axle-x")));
    EXPECT_EQ(fr::split_tag("gvw"), std::nullopt);
    EXPECT_EQ(fr::group_box_label("wim"), "WIM tags");
    EXPECT_EQ(fr::group_box_label("anpr"), "ANPR tags");
    EXPECT_EQ(fr::group_box_name("wim"), "groupBoxWim");
    // The group's case is evened out first, so ANPR and anpr lead to the same box name.
    EXPECT_EQ(fr::group_box_name("ANPR"), "groupBoxAnpr");
    EXPECT_TRUE(fr::is_fixed_tag("wim-ts"));
    EXPECT_TRUE(fr::is_fixed_tag("wim-lane"));
    EXPECT_FALSE(fr::is_fixed_tag("anpr-lane"));
    // Values are clamped to 0 through 100.
    EXPECT_EQ(fr::spin_value(-3), 0);
    EXPECT_EQ(fr::spin_value(8), 8);
    EXPECT_EQ(fr::spin_value(1000), 100);
}

TEST(FrameRulesTest, TagEditorTextShowsEveryKeyAndNoneForAValuelessOne) {
    const helpers::conf::Table tags{{"wim-ts", "on"}, {"wim-x", std::nullopt}, {"bad", "off"}};
    // A key without a value is shown as None. Reading that text back gives the plain string None,
    // not a missing value.
    EXPECT_EQ(fr::tags_text(tags), "wim-ts = on\nwim-x = None\nbad = off\n");
    EXPECT_EQ(fr::tags_text({}), "");
    // A percent sign read from the file goes back into it unchanged.
    const auto text = fr::tags_text({{"wim-x", "5%"}});
    EXPECT_EQ(text, "wim-x = 5%%\n");
    // Parsing leaves the doubled percent sign as it is: the parsed table holds values in the
    // spelling of the file, whereas tags_text takes them unescaped.
    EXPECT_EQ(fr::parse_tag_lines(text).tags, (TextTable{{"wim-x", "5%%"}}));
}

TEST(FrameRulesTest, TagEditorLines) {
    // The leading blank is deliberate in the expected text: this warning quotes everything before
    // the equals sign untrimmed, so "gvw = on" gives two blanks after gvw.
    const std::string no_hyphen =
        " not saved, because it's invalid. All tags should follow the format of group-tag";
    struct Case {
        std::string name, text;
        TextTable tags;
        std::vector<std::string> warnings;  // beginnings of the warnings, in order
    };
    // A line is split at its first equals sign, and without one the value is off. An empty key is
    // dropped silently, but a line of blanks is warned about. A repeated key takes the last value
    // at its first position. A lone percent sign is refused, a doubled one is kept.
    const Case cases[] = {
        {"plain", "wim-gvw = on", {{"wim-gvw", "on"}}, {}},
        {"blanks around", "  wim-gvw   =   on  \t", {{"wim-gvw", "on"}}, {}},
        {"no equals sign", "wim-gvw", {{"wim-gvw", "off"}}, {}},
        {"no hyphen", "gvw = on", {}, {"Tag gvw " + no_hyphen}},
        {"empty and leading equals", "\n= on\n=\n", {}, {}},
        {"blank only", "   ", {}, {"Tag    " + no_hyphen}},
        {"value with equals", "wim-gvw = a = b", {{"wim-gvw", "a = b"}}, {}},
        {"duplicate keeps place",
         "wim-a = on\nwim-b = on\nwim-a = off\n",
         {{"wim-a", "off"}, {"wim-b", "on"}},
         {}},
        {"case kept", "WIM-Gvw = On", {{"WIM-Gvw", "On"}}, {}},
        {"valueless shown as None", "wim-x = None", {{"wim-x", "None"}}, {}},
        {"empty value", "wim-x =", {{"wim-x", ""}}, {}},
        {"everything deleted", "", {}, {}},
        {"unwritable keys and values skipped",
         "wim-a:b = on\n#wim-c = on\n;wim-d = on\n[wim-e = on\nwim-f = 5%\nwim-g = on\n"
         "wim-h = 5%%",
         {{"wim-g", "on"}, {"wim-h", "5%%"}},
         {"Tag wim-a:b not saved: ", "Tag #wim-c not saved: ", "Tag ;wim-d not saved: ",
          "Tag [wim-e not saved: ", "Tag wim-f not saved: "}},
    };
    for (const auto& c : cases) {
        const fr::TagLines lines = fr::parse_tag_lines(c.text);
        EXPECT_EQ(lines.tags, c.tags) << c.name;
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same count.
        ASSERT_EQ(lines.warnings.size(), c.warnings.size()) << c.name;
        // Searching backwards from position 0 can match only at the start, so this compares
        // beginnings and leaves the rest of each warning free.
        for (std::size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(lines.warnings[i].rfind(c.warnings[i], 0), 0u)
                << c.name << ": " << lines.warnings[i];
    }
}

TEST(FrameRulesTest, LanesSplitJoinAndMatch) {
    using Lanes = std::vector<std::string>;
    EXPECT_EQ(fr::split_lanes("1 2"), Lanes({"1", "2"}));
    // Each single space separates, so a doubled one yields an empty lane that join_lanes needs to
    // restore the text exactly.
    EXPECT_EQ(fr::split_lanes("1  2"), Lanes({"1", "", "2"}));
    EXPECT_EQ(fr::split_lanes(" 1 "), Lanes({"", "1", ""}));
    EXPECT_EQ(fr::split_lanes("1,2"), Lanes({"1,2"}));
    // Text that is empty or only white space means no filter at all, which is not the same as an
    // empty list.
    EXPECT_EQ(fr::split_lanes(""), std::nullopt);
    EXPECT_EQ(fr::split_lanes("   "), std::nullopt);
    EXPECT_EQ(fr::split_lanes(" \t "), std::nullopt);
    EXPECT_EQ(fr::join_lanes(fr::split_lanes("1  2")), "1  2");
    EXPECT_EQ(fr::join_lanes(std::nullopt), "");

    const fr::LanesFilter none;
    const fr::LanesFilter one_two = Lanes{"1", "2"};
    const fr::LanesFilter comma = Lanes{"1,2"};
    const fr::LanesFilter with_empty = Lanes{"1", "", "2"};
    // Without a filter every lane is listed. With one, the lane must equal an entry exactly: " 1"
    // does not match "1", and "1,2" is a single entry.
    EXPECT_TRUE(fr::lane_listed(none, "7"));
    EXPECT_TRUE(fr::lane_listed(none, ""));
    EXPECT_TRUE(fr::lane_listed(one_two, "1"));
    EXPECT_TRUE(fr::lane_listed(one_two, "2"));
    EXPECT_FALSE(fr::lane_listed(one_two, "3"));
    EXPECT_FALSE(fr::lane_listed(one_two, " 1"));
    EXPECT_FALSE(fr::lane_listed(comma, "1"));
    EXPECT_FALSE(fr::lane_listed(comma, "2"));
    EXPECT_TRUE(fr::lane_listed(with_empty, ""));
    // An existing but empty filter lists nothing, the opposite of no filter.
    EXPECT_FALSE(fr::lane_listed(fr::LanesFilter(Lanes{}), "1"));
}

}  // namespace
