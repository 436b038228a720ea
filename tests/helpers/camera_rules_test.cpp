/*
 * Checks how camera rules are read and chosen, from the text of a settings document to the single
 * rule. choose_rules picks a comma-separated list for a camera type, split_rule_list cuts it into
 * items, parse_rule turns an item into an action and an argument, and split_default takes the
 * argument of a def rule apart. The tests call these steps one by one, so each states what it
 * leaves for the next to handle. The camera address is tested on its own.
 */
#include "helpers/camera_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rules = helpers::camera_rules;
using rules::Action;

namespace {

// When fails is set, the other expectations are not looked at; when skipped is set, action and
// argument are not.
struct RuleCase {
    std::string item;
    bool skipped;  // blank item: nothing to do
    bool fails;    // RuleError
    Action action = Action::hide;
    std::string argument{};
};

// The first word is the action, the second is looked up as a group, and a last word beyond these
// is joined with a dash. So def_port_8_0 gives port-0, and hide_conn_x gives cam_conn-x because
// conn stands for cam_conn.
TEST(CameraRules, ItemsReadAsActionAndArgument) {
    const std::vector<RuleCase> cases{
        {"def_port_8_0", false, false, Action::def, "port-0"},  // middle words play no part
        {"def_host_10-1", false, false, Action::def, "host-10-1"},
        {" hide_open ", false, false, Action::hide, "cam_open"},
        {"dis_lanes", false, false, Action::dis, "lanes"},
        {"dis_interval", false, false, Action::dis, "sampling_interval"},
        {"hide_type", false, false, Action::hide, "picture_type"},
        {"hide_conn_x", false, false, Action::hide, "cam_conn-x"},  // no such window later
        {"def_port", false, false, Action::def, "port"},            // split_default refuses
        {"", true, false},
        {"   ", true, false},
        {"Hide_conn", false, true},  // words are case-sensitive
        {"hide_Conn", false, true},
        {"hide", false, true},
        {"show_conn", false, true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE("item \"" + c.item + "\"");
        if (c.fails) {
            EXPECT_THROW(rules::parse_rule(c.item), rules::RuleError);
            continue;
        }
        // A blank item yields no rule and no error, unlike an unknown word, which throws.
        const auto rule = rules::parse_rule(c.item);
        ASSERT_EQ(rule.has_value(), !c.skipped);
        if (!rule) continue;
        EXPECT_EQ(rule->action, c.action);
        EXPECT_EQ(rule->argument, c.argument);
    }
}

// Only the first dash separates, so a value may contain dashes itself: host-10-1 is host with
// 10-1.
TEST(CameraRules, DefaultsSplitAtTheFirstDash) {
    EXPECT_EQ(rules::split_default("port-0"), (std::pair<std::string, std::string>{"port", "0"}));
    EXPECT_EQ(rules::split_default("host-10-1"),
              (std::pair<std::string, std::string>{"host", "10-1"}));
    EXPECT_EQ(rules::split_default("picture_type-1"),
              (std::pair<std::string, std::string>{"picture_type", "1"}));
    EXPECT_THROW(rules::split_default("port"), rules::RuleError);
}

// Three commas give four items, and even an empty list gives one. Blank items are left in because
// parse_rule trims and skips them.
TEST(CameraRules, ListsSplitAtEveryCommaKeepingBlanks) {
    EXPECT_EQ(rules::split_rule_list(" hide_open , ,hide_lanes,"),
              (std::vector<std::string>{" hide_open ", " ", "hide_lanes", ""}));
    EXPECT_EQ(rules::split_rule_list(""), (std::vector<std::string>{""}));
}

// Compares the windows as a sequence, so swapping two groups fails although the set of windows is
// the same.
TEST(CameraRules, GroupsKeepTheResetOrder) {
    std::vector<std::string> windows;
    for (const auto& [word, window] : rules::groups()) windows.push_back(window);
    EXPECT_EQ(windows,
              (std::vector<std::string>{"cam_conn", "cam_cred", "cam_pic", "cam_open", "lanes",
                                        "picture_type", "story_after", "story_before",
                                        "sampling_interval", "uname", "host", "port"}));
}

// An empty body leaves the Cameras section out altogether, which is a different case from a
// section without a default. Keys keep their case, otherwise Axis would find the axis row below.
helpers::conf::SettingsDocument cameras(const std::string& body) {
    auto doc = helpers::conf::SettingsDocument::case_keeping();
    doc.read_string("[General]\n" + (body.empty() ? std::string() : "[Cameras]\n" + body));
    return doc;
}

TEST(CameraRules, ChoiceOfTheRuleList) {
    const auto doc = cameras(
        "axis = hide_open,def_type_1\ndefault = hide_open,hide_lanes\n"
        "bare\n");
    auto known = rules::choose_rules(doc, "axis");
    EXPECT_EQ(known.rules, "hide_open,def_type_1");
    EXPECT_TRUE(known.known);
    EXPECT_FALSE(known.add_entry);
    EXPECT_FALSE(known.warning);

    // An unknown type takes the default row and asks for an entry of its own; that is an ordinary
    // case and not worth a warning to be checked here.
    auto added = rules::choose_rules(doc, "foo");
    EXPECT_EQ(added.rules, "hide_open,hide_lanes");
    EXPECT_FALSE(added.known);
    EXPECT_TRUE(added.add_entry);

    auto capital = rules::choose_rules(doc, "Axis");  // another type
    EXPECT_TRUE(capital.add_entry);

    auto empty = rules::choose_rules(doc, "");  // never written
    EXPECT_EQ(empty.rules, "hide_open,hide_lanes");
    EXPECT_FALSE(empty.add_entry);
    EXPECT_FALSE(empty.warning);

    // The key exists without a value, so no entry is to be added, but the caller gets a warning.
    auto valueless = rules::choose_rules(doc, "bare");
    EXPECT_EQ(valueless.rules, "hide_open,hide_lanes");  // the built-in default row
    EXPECT_FALSE(valueless.add_entry);
    EXPECT_TRUE(valueless.warning);
}

TEST(CameraRules, WithoutCamerasOrDefaultTheBuiltInRowsApply) {
    const auto none = cameras("");
    // Without the section a type can still have a built-in row of its own, and nothing is to be
    // added to the settings.
    auto mobotix = rules::choose_rules(none, "mobotix");
    EXPECT_EQ(mobotix.rules, "hide_cred,def_type_1,def_port_80");
    EXPECT_FALSE(mobotix.add_entry);
    ASSERT_TRUE(mobotix.warning);
    EXPECT_NE(mobotix.warning->find("Cameras"), std::string::npos);

    // The section is there but has no default row, so an unknown type falls back to the built-in
    // default with a warning, and no entry is asked for.
    const auto no_default = cameras("axis = hide_open\n");
    auto foo = rules::choose_rules(no_default, "foo");
    EXPECT_EQ(foo.rules, "hide_open,hide_lanes");
    EXPECT_FALSE(foo.add_entry);
    EXPECT_TRUE(foo.warning);
}

struct UrlCase {
    std::string field, host, url;
    bool failed;
};

// The port is 8800 plus the number after the host's last dot: 21 gives 8821 and 255 gives 9055.
// Where that number is missing, not numeric or too large for an integer, the port stays 8800 and
// the failure is flagged. The flag concerns the port alone, so an empty service address does not
// set it.
TEST(CameraRules, CameraUrlFromTheServiceIpAndTheHostsLastNumber) {
    const std::vector<UrlCase> cases{
        {"IP: 10.4.0.7", "192.168.1.21", "http://10.4.0.7:8821", false},
        {"IP: 10.4.0.7", "192.168.1.255", "http://10.4.0.7:9055", false},  // no upper bound
        {"IP: 10.4.0.7", "", "http://10.4.0.7:8800", true},
        {"IP: 10.4.0.7", "cam", "http://10.4.0.7:8800", true},
        {"IP: 10.4.0.7", "192.168.1.", "http://10.4.0.7:8800", true},
        {"IP: 10.4.0.7", "192.168.1.x", "http://10.4.0.7:8800", true},
        {"IP: 10.4.0.7", "192.168.1." + std::string(30, '7'), "http://10.4.0.7:8800", true},
        {"IP: ", "192.168.1.21", "http://:8821", false},
        {"IP:  10.4.0.7  ", "1.2", "http://10.4.0.7:8802", false},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.field + " / " + c.host);
        const auto url = rules::camera_url(c.field, c.host);
        EXPECT_EQ(url.url, c.url);
        EXPECT_EQ(url.port_failed, c.failed);
    }
}

}  // namespace
