// The alarm page and its lane tabs on the real main window: layout, defaults, both forms, lanes.
#include "modules/alarm.h"

#include "device_pages_fixture.h"
#include "modules/alarm_lane.h"

namespace device_pages_test {
namespace {

using modules::alarm::AlarmPanel;

// The eleven default settings in the order they are written. Durations are whole seconds, 600 for
// ten minutes and 21600 for six hours, whereas the two interval ends are clock times without
// seconds. Timeouts is left out, so a test can append what it expects for the lanes.
constexpr char SETTINGS_XML[] =
    "<host>192.168.1.10</host><protocol>http</protocol><url>/zelvo-s/sys_alarm.php</url>"
    "<reset_engine_on_traffic_timeout>0</reset_engine_on_traffic_timeout>"
    "<poll_rate>600</poll_rate><alarm_timeout>21600</alarm_timeout><min_u>11.9</min_u>"
    "<u_tresh>12.5</u_tresh><min_dd>5000</min_dd><interval_start>06:00</interval_start>"
    "<interval_end>21:00</interval_end>";

// Each helper that makes a page names it lrm1 and runs init, so lane panels are found as lrm1_
// plus the lane number. The three helpers differ in what init gets: nothing, an XML element (form
// 4) or a table (form 5).
class AlarmTest : public DevicePageTest {
  protected:
    AlarmPanel* new_page() {
        auto* page = add_page<AlarmPanel>("lrm1");
        page->init();
        return page;
    }
    AlarmPanel* page_from(const std::string& children) {
        auto* page = add_page<AlarmPanel>("lrm1");
        page->init(element(consts::MOD_ALARM, children).root());
        return page;
    }
    AlarmPanel* page_from(const TOMLTable& data) {
        auto* page = add_page<AlarmPanel>("lrm1");
        page->init(data, {});
        return page;
    }
    static wxNotebook* lanes(wxWindow* page) {
        return control<wxNotebook>(page, consts::LANE_MODULES);
    }
    // The captions in tab order, which can differ from the order in which the lanes are written.
    static std::vector<std::string> tabs(wxWindow* page) {
        std::vector<std::string> out;
        for (size_t i = 0; i < lanes(page)->GetPageCount(); ++i) {
            out.push_back(from_wx(lanes(page)->GetPageText(i)));
        }
        return out;
    }
    // The boxes are named by their lane, 0 to 8, so the result is in lane order however the boxes
    // were ticked.
    static std::vector<std::string> ticked(wxWindow* page) {
        std::vector<std::string> out;
        for (int lane = 0; lane <= 8; ++lane) {
            if (control<wxCheckBox>(page, std::to_string(lane))->GetValue()) {
                out.push_back(std::to_string(lane));
            }
        }
        return out;
    }
    // Lane 3 of lrm1 is the window lrm1_3. The search is made under the given page, so tests can
    // hold two pages of the same name side by side.
    static wxWindow* lane(wxWindow* page, const std::string& num) {
        return control<>(page, from_wx(page->GetName()) + "_" + num);
    }
    // The page's timeouts element as written.
    static std::string timeouts_of(Base* page) {
        // Cuts from the opening tag to the end, so it relies on timeouts being the last element.
        // The s in the search text keeps the single timeout entries from matching. A page that
        // writes no such element gives an empty text.
        const std::string all = children_of(page);
        const std::size_t at = all.find("<timeouts");
        return at == std::string::npos ? "" : all.substr(at);
    }
};

TEST_F(AlarmTest, NewPageShowsItsTableAndWritesTheElevenSettingsAndEmptyTimeouts) {
    auto* page = add_page<AlarmPanel>("lrm1");
    // Built at their defaults, the pickers never show the time of day of building.
    EXPECT_EQ(time_of(page, "poll_rate"), "00:10:00");
    EXPECT_EQ(time_of(page, "interval_end"), "21:00:00");
    EXPECT_EQ(text_of(page, "host"), "");  // the controls hold nothing before init
    page->init();

    // Each row holds the name, the caption, the tip and the value. For a combo box the value is
    // the shown choice followed by the list, so http|http|https means http chosen out of http and
    // https.
    const std::vector<Row> expected = {
        {"host", "Host:",
         "Host to which status information is being sent. If the default value isn't "
         "working,please consult documentation you should have gotten with the software.",
         "192.168.1.10"},
        {"protocol", "Protocol:", "", "http|http|https"},
        {"url", "URL:", "Url where the script handling alarm processing can be found.",
         "/zelvo-s/sys_alarm.php"},
        {"reset_engine_on_traffic_timeout", "Reset engine", "Set I's parameters for resetting E.",
         "don't reset|don't reset|alarm + reset|reset only"},
        {"poll_rate", "Poll rate:", "Indicates how often we're checking if something is wrong",
         "00:10:00"},
        {"alarm_timeout", "Frequency:",
         "Disarms the alarm for a set period of time after it was sent. Meant to prevent "
         "spamming.",
         "06:00:00"},
        {"min_u", "Minimum:", "Indicates how far voltage has to drop before we send an alarm.",
         "11.9"},
        {"u_tresh", "Rearm at:",
         "Rearm the alarm if voltage rises above this threshold regardless of alarm frequency.",
         "12.5"},
        {"min_dd", "Required on D (MB):",
         "Minimum empty space required before we warn we're out of space.", "5000"},
        {"interval_start", "Interval start:", "", "06:00:00"},
        {"interval_end", "Interval end:", "", "21:00:00"},
    };
    EXPECT_EQ(rows(page), expected);
    EXPECT_EQ(box_creation(page),
              (std::vector<std::string>{"Network", "Timers", "Voltage", "Disk space",
                                        "Daytime traffic", "Lanes"}));
    // Lanes is built along with the other boxes but does not appear in this order, so it is looked
    // up by name below.
    EXPECT_EQ(box_order(page), (std::vector<std::string>{"Network", "Timers", "Voltage",
                                                         "Disk space", "Daytime traffic"}));
    EXPECT_EQ(control<>(page, consts::X0_LANES)->GetLabel(), "Lanes");
    EXPECT_EQ(control<>(page, consts::LANE_MODULES)->GetParent()->GetName(), consts::X0_LANES);
    EXPECT_TRUE(ticked(page).empty());
    EXPECT_TRUE(is_white(control<>(page, "host")));
    // Timeouts has no default, yet the element and its two sub-tables are written even with no
    // lane open.
    EXPECT_FALSE(page->defaults.contains(consts::X0_TIMEOUTS));
    EXPECT_EQ(page->defaults.size(), 11u);

    EXPECT_EQ(children_of(page), std::string(SETTINGS_XML) + "<timeouts/>");
    // The types differ by setting: durations and limits stand as bare numbers, while the reset
    // choice stays the text "0" and the clock times stay quoted.
    EXPECT_EQ(toml_of(page),
              "host = \"192.168.1.10\"\nprotocol = \"http\"\nurl = \"/zelvo-s/sys_alarm.php\"\n"
              "reset_engine_on_traffic_timeout = \"0\"\npoll_rate = 600\nalarm_timeout = 21600\n"
              "min_u = 11.9\nu_tresh = 12.5\nmin_dd = 5000\ninterval_start = \"06:00\"\n"
              "interval_end = \"21:00\"\n\n[timeouts]\n\n[timeouts.timeout]\n\n"
              "[timeouts.impl_interval_timeout]\n");
}

TEST_F(AlarmTest, TimersResetAndHostReadInBothForms) {
    // One value is loaded and then compared three ways: as shown, as written in XML and as the
    // typed TOML value.
    struct Case {
        std::string key, value, shown, xml;
        toml::Value toml;
    };
    // A plain number in a duration is seconds, so 90 shows as 00:01:30; a text with a colon is
    // hours and minutes, so 00:10 is written as 600. The clock time 6:5 is padded to 06:05. The
    // reset choice is accepted as code or as label, in small or capital letters, and written as
    // the code.
    const Case cases[] = {
        {"poll_rate", "90", "00:01:30", "90", toml::Value(90)},
        {"poll_rate", "00:10", "00:10:00", "600", toml::Value(600)},
        {"interval_start", "6:5", "06:05:00", "06:05", toml::Value("06:05")},
        {"reset_engine_on_traffic_timeout", "2", "reset only", "2", toml::Value("2")},
        {"reset_engine_on_traffic_timeout", "reset only", "reset only", "2", toml::Value("2")},
        {"reset_engine_on_traffic_timeout", "RESET ONLY", "reset only", "2", toml::Value("2")},
        {"protocol", "https", "https", "https", toml::Value("https")},
        // Addresses and paths that look like numbers stay text.
        {"host", "0123", "0123", "0123", toml::Value("0123")},
        {"url", "12,34", "12,34", "12,34", toml::Value("12,34")},
        {"url", "0123", "0123", "0123", toml::Value("0123")},
    };
    for (const Case& c : cases) {
        for (bool form4 : {true, false}) {
            SCOPED_TRACE(c.key + " = " + c.value + (form4 ? " (form 4)" : " (form 5)"));
            // Both forms get the value as text, so the numbers expected from to_toml show that the
            // page converts them itself.
            AlarmPanel* page = form4 ? page_from("<" + c.key + ">" + c.value + "</" + c.key + ">")
                                     : page_from(TOMLTable{{c.key, c.value}});
            wxWindow* w = control<>(page, c.key);
            // The kind of control decides how its value can be read; whatever is neither a picker
            // nor a combo box is taken as a text field.
            if (dynamic_cast<wxTimePickerCtrl*>(w) != nullptr) {
                EXPECT_EQ(time_of(page, c.key), c.shown);
            } else if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
                EXPECT_EQ(from_wx(combo->GetValue()), c.shown);
            } else {
                EXPECT_EQ(text_of(page, c.key), c.shown);
            }
            EXPECT_NE(children_of(page).find("<" + c.key + ">" + c.xml + "</" + c.key + ">"),
                      std::string::npos)
                << children_of(page);
            EXPECT_TRUE(page->to_toml().at(c.key) == c.toml) << toml_of(page);
            // The page just added is the last one. Removing it keeps pages named lrm1 from piling
            // up over the twenty rounds.
            modules->DeletePage(modules->GetPageCount() - 1);
        }
    }

    // The seconds of a clock time are not written.
    AlarmPanel* page = new_page();
    set_time(page, "interval_start", 6, 5, 30);
    EXPECT_NE(children_of(page).find("<interval_start>06:05</interval_start>"), std::string::npos);
    EXPECT_TRUE(page->to_toml().at("interval_start") == toml::Value("06:05"));
}

TEST_F(AlarmTest, EmptiedHostWritesNothingAndShowsRed) {
    AlarmPanel* page = new_page();
    type(page, "host", "");
    // Host is required: empty means red, and neither form writes an empty value in its place.
    EXPECT_TRUE(is_red(control<>(page, "host")));
    EXPECT_EQ(children_of(page).find("<host"), std::string::npos);
    EXPECT_FALSE(page->to_toml().contains("host"));

    // A loaded document without a host shows the empty field red from the start.
    AlarmPanel* loaded = page_from("<url>/x</url>");
    EXPECT_TRUE(is_red(control<>(loaded, "host")));
    EXPECT_TRUE(is_white(control<>(loaded, "min_u")));  // an empty number is fine
}

TEST_F(AlarmTest, DocumentWithoutATimeKeepsThePickersDefault) {
    AlarmPanel* page = page_from("<host>1.2.3.4</host>");
    EXPECT_EQ(time_of(page, "poll_rate"), "00:10:00");
    EXPECT_EQ(time_of(page, "interval_start"), "06:00:00");
    EXPECT_NE(children_of(page).find("<poll_rate>600</poll_rate>"), std::string::npos);
    // The rest stays as the layout made it: empty fields, unchosen combo boxes.
    EXPECT_EQ(text_of(page, "min_u"), "");
    // The two unchosen combo boxes are written differently: protocol as an empty element, the
    // reset choice as 0.
    EXPECT_NE(children_of(page).find("<protocol/><reset_engine_on_traffic_timeout>0<"),
              std::string::npos)
        << children_of(page);
}

TEST_F(AlarmTest, LongOrOddTimesAreWrittenBackUntilThePickerChanges) {
    // 86400 seconds is 24:00:00, one second more than a picker can show, so it stops at 23:59:59.
    // The poll rate 08:30:00, with its seconds, is not taken as a duration, and the picker keeps
    // its default.
    const std::string xml = "<alarm_timeout>86400</alarm_timeout><poll_rate>08:30:00</poll_rate>";
    for (bool form4 : {true, false}) {
        SCOPED_TRACE(form4 ? "form 4" : "form 5");
        AlarmPanel* page =
            form4 ? page_from(xml)
                  : page_from(table("alarm_timeout = 86400\npoll_rate = \"08:30:00\"\n"));
        EXPECT_EQ(time_of(page, "alarm_timeout"), "23:59:59");
        EXPECT_EQ(time_of(page, "poll_rate"), "00:10:00");
        // The untouched pickers write the value they were given, not the time they show. The order
        // is the page's own, poll_rate first, though the document had it second.
        EXPECT_NE(children_of(page).find("<poll_rate>08:30:00</poll_rate>"
                                         "<alarm_timeout>86400</alarm_timeout>"),
                  std::string::npos);
        TOMLTable written = page->to_toml();
        EXPECT_TRUE(written.at("alarm_timeout") == toml::Value(86400));
        EXPECT_TRUE(written.at("poll_rate") == toml::Value("08:30:00"));

        // After a change the held value gives way and the shown time is written in seconds: two
        // hours give 7200, five minutes 300.
        set_time(page, "alarm_timeout", 2, 0, 0);
        set_time(page, "poll_rate", 0, 5, 0);
        EXPECT_NE(children_of(page).find("<poll_rate>300</poll_rate>"
                                         "<alarm_timeout>7200</alarm_timeout>"),
                  std::string::npos);
        written = page->to_toml();
        EXPECT_TRUE(written.at("alarm_timeout") == toml::Value(7200));
        EXPECT_TRUE(written.at("poll_rate") == toml::Value(300));
    }
    // The result of logged is the index of the matching record, so any value from 0 up means that
    // the message was found.
    EXPECT_GE(logged("The time picker alarm_timeout cannot show 86400"), 0);
    EXPECT_GE(logged("The time picker poll_rate cannot show 08:30:00"), 0);
}

TEST_F(AlarmTest, Form4LanesOpenInLaneOrderAndAreWrittenInCreationOrder) {
    AlarmPanel* page = page_from(
        "<timeouts><timeout lane=\"3\">300</timeout><timeout lane=\"1\">100</timeout>"
        "<impl_interval_timeout lane=\"3\">310</impl_interval_timeout>"
        "<impl_interval_timeout lane=\"1\">110</impl_interval_timeout>"
        "<timeout lane=\"3\">333</timeout></timeouts>");
    // Lane 3 comes first in the document, but boxes and tabs go by lane number.
    EXPECT_EQ(ticked(page), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(tabs(page), (std::vector<std::string>{"Lane 1", "Lane 3"}));
    EXPECT_EQ(text_of(lane(page, "3"), "timeout"), "333");  // a later same tag replaces
    EXPECT_EQ(text_of(lane(page, "1"), "impl_interval_timeout"), "110");
    // Writing goes the other way: lane 3 was created first and is written first, with the pair of
    // each lane kept together.
    EXPECT_EQ(timeouts_of(page),
              "<timeouts><timeout lane=\"3\">333</timeout>"
              "<impl_interval_timeout lane=\"3\">310</impl_interval_timeout>"
              "<timeout lane=\"1\">100</timeout>"
              "<impl_interval_timeout lane=\"1\">110</impl_interval_timeout></timeouts>");
    // The table form groups by setting and then by lane, in the same order of creation.
    EXPECT_EQ(toml_of(page).substr(toml_of(page).find("[timeouts]")),
              "[timeouts]\n\n[timeouts.timeout]\n3 = 333\n1 = 100\n\n"
              "[timeouts.impl_interval_timeout]\n3 = 310\n1 = 110\n");
    // Timeouts is the page's own: not kept as an element without a control.
    EXPECT_TRUE(page->unused_tags().empty());
}

TEST_F(AlarmTest, MarkedTimeoutsMarkEveryLaneAndIsWrittenBack) {
    AlarmPanel* page = page_from(
        "<timeouts second_glance=\"yes\"><timeout lane=\"2\">5</timeout>"
        "<timeout lane=\"4\">6</timeout><impl_interval_timeout lane=\"4\">7"
        "</impl_interval_timeout></timeouts>");
    for (const char* num : {"2", "4"}) {
        EXPECT_EQ(control<>(lane(page, num), "label_timeout")->GetBackgroundColour(), *wxYELLOW);
        // The mark covers both settings, also the one a lane lacks, whose empty field shows none.
        EXPECT_EQ(dynamic_cast<Base*>(lane(page, num))->second_glance,
                  (modules::base::GlanceMap{{"timeout", "yes"}, {"impl_interval_timeout", "yes"}}));
    }
    EXPECT_EQ(control<>(lane(page, "4"), "label_impl_interval_timeout")->GetBackgroundColour(),
              *wxYELLOW);
    // Lane 2 holds the mark for this setting but has no value to point at, so the label stays
    // plain.
    EXPECT_NE(control<>(lane(page, "2"), "label_impl_interval_timeout")->GetBackgroundColour(),
              *wxYELLOW);
    type(lane(page, "2"), "impl_interval_timeout", "8");
    // Index 0 is Lane 2 on the lane notebook and the alarm page on the main one; the mark climbs
    // to both tabs.
    EXPECT_EQ(lanes(page)->GetPageImage(0), consts::TAB_YELLOW);
    EXPECT_EQ(modules->GetPageImage(0), consts::TAB_YELLOW);
    // The new value 8 takes up the mark that was waiting for it. On writing, the mark stands on
    // the element around the lanes and on each entry.
    EXPECT_EQ(timeouts_of(page),
              "<timeouts second_glance=\"yes\"><timeout second_glance=\"yes\" lane=\"2\">5"
              "</timeout><impl_interval_timeout second_glance=\"yes\" lane=\"2\">8"
              "</impl_interval_timeout><timeout second_glance=\"yes\" lane=\"4\">6</timeout>"
              "<impl_interval_timeout second_glance=\"yes\" lane=\"4\">7</impl_interval_timeout>"
              "</timeouts>");
    // The marks are written in form 4 only; the table carries none.
    EXPECT_EQ(toml_of(page).find("second_glance"), std::string::npos);
}

TEST_F(AlarmTest, Form4EntriesThePageCannotShowAreLeftOutWithAWarning) {
    // Called before the page is built, because the lane's warning is logged while the document is
    // being read.
    watch("lrm1_5");
    // Of six entries one survives. The lane is compared as text, so 03 is not lane 3. An element
    // without text gives an empty field, which is not written back.
    AlarmPanel* page = page_from(
        "<timeouts><timeout>1</timeout><timeout lane=\"9\">2</timeout>"
        "<timeout lane=\"03\">2</timeout><timeout lane=\"5\">3</timeout>"
        "<spare lane=\"5\">x</spare><impl_interval_timeout lane=\"5\"/></timeouts>");
    EXPECT_EQ(ticked(page), (std::vector<std::string>{"5"}));
    EXPECT_EQ(tabs(page), (std::vector<std::string>{"Lane 5"}));
    EXPECT_EQ(text_of(lane(page, "5"), "impl_interval_timeout"), "");
    EXPECT_GE(logged("The timeouts element timeout names no lane; it is left out."), 0);
    EXPECT_GE(logged("The alarm has no lane 9; its timeouts are left out."), 0);
    EXPECT_GE(logged("The alarm has no lane 03; its timeouts are left out."), 0);
    EXPECT_GE(logged("Lane lrm1_5 has no field for spare; it is left out."), 0);
    EXPECT_EQ(timeouts_of(page), "<timeouts><timeout lane=\"5\">3</timeout></timeouts>");
}

TEST_F(AlarmTest, Form5TimeoutsAreReadLaneByLane) {
    // Complete: lanes in timeout's order.
    capture->clear();
    // The sub-tables list the lanes in different orders; the values still pair up by lane key, and
    // the tabs go by number.
    AlarmPanel* page =
        page_from(table("min_dd = 10\n[timeouts.timeout]\n5 = 50\n2 = 20\n"
                        "[timeouts.impl_interval_timeout]\n2 = 21\n5 = 51\n"));
    EXPECT_EQ(tabs(page), (std::vector<std::string>{"Lane 2", "Lane 5"}));
    EXPECT_EQ(text_of(lane(page, "5"), "impl_interval_timeout"), "51");
    EXPECT_EQ(count_logged(vorpel_helpers::log::WARNING), 0);

    // One sub-table short: every lane still opens; the missing value leaves its field empty.
    capture->clear();
    // The lanes opened are the union of both sub-tables: 1 and 2 from the first, 1 and 3 from the
    // second. Each gap gives one warning, two in all.
    page =
        page_from(table("[timeouts.timeout]\n1 = 10\n2 = 20\n"
                        "[timeouts.impl_interval_timeout]\n1 = 11\n3 = 31\n"));
    EXPECT_EQ(ticked(page), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(text_of(lane(page, "2"), "impl_interval_timeout"), "");
    EXPECT_EQ(text_of(lane(page, "3"), "timeout"), "");
    EXPECT_EQ(text_of(lane(page, "3"), "impl_interval_timeout"), "31");
    EXPECT_EQ(count_logged(vorpel_helpers::log::WARNING), 2);
    EXPECT_GE(logged("Lane 2 has no impl_interval_timeout in timeouts; its field stays empty."), 0);
    EXPECT_GE(logged("Lane 3 has no timeout in timeouts; its field stays empty."), 0);
    EXPECT_EQ(timeouts_of(page),
              "<timeouts><timeout lane=\"1\">10</timeout>"
              "<impl_interval_timeout lane=\"1\">11</impl_interval_timeout>"
              "<timeout lane=\"2\">20</timeout>"
              "<impl_interval_timeout lane=\"3\">31</impl_interval_timeout></timeouts>");

    // A lane that has no box is left out.
    page =
        page_from(table("[timeouts.timeout]\n9 = 1\n4 = 2\n[timeouts.impl_interval_timeout]\n"
                        "9 = 1\n4 = 2\n"));
    EXPECT_EQ(tabs(page), (std::vector<std::string>{"Lane 4"}));
    EXPECT_GE(logged("The alarm has no lane 9; its timeouts are left out."), 0);
}

TEST_F(AlarmTest, Form5WithoutUsableTimeoutsLogsTheErrorAndOpensNoLane) {
    // Each text comes with how the error shows the bad value: a missing key reads None, and two
    // present but empty sub-tables are still refused. The min_dd setting is there to show that the
    // rest of the page loads.
    const std::pair<std::string, std::string> cases[] = {
        {"min_dd = 7\n", "None"},
        {"timeouts = 5\nmin_dd = 7\n", "5"},
        {"min_dd = 7\n[timeouts]\n", "{}"},
        {"min_dd = 7\n[timeouts.timeout]\n[timeouts.impl_interval_timeout]\n",
         "{ timeout = {}, impl_interval_timeout = {} }"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        capture->clear();
        AlarmPanel* page = page_from(table(text));
        EXPECT_TRUE(tabs(page).empty());
        EXPECT_EQ(text_of(page, "min_dd"), "7");  // the settings load all the same
        const int at = logged("Timeouts is missing data and was ignored: ");
        // Stops the test before the index is used, since records()[at] needs a real position.
        ASSERT_GE(at, 0);
        const auto record = capture->records()[at];
        EXPECT_EQ(record.level, vorpel_helpers::log::ERROR);
        EXPECT_EQ(record.message, "Timeouts is missing data and was ignored: " + shown);
    }
}

TEST_F(AlarmTest, LanesTwoAndFiveRoundTripInBothForms) {
    AlarmPanel* page = new_page();
    // Lane 5 is ticked first, so the order of creation and the order of the tabs differ.
    click(page, "5");
    click(page, "2");
    type(lane(page, "5"), "timeout", "500");
    type(lane(page, "2"), "impl_interval_timeout", "12.5");
    choose(page, "reset_engine_on_traffic_timeout", "alarm + reset");
    set_time(page, "poll_rate", 0, 1, 30);
    set_time(page, "alarm_timeout", 1, 0, 0);
    const std::string xml = children_of(page);
    const TOMLTable data = page->to_toml();
    // Reading the written text back gives the same table.
    EXPECT_TRUE(table(toml::write(data)) == data);

    AlarmPanel* from4 = page_from(xml);
    AlarmPanel* from5 = page_from(data);
    for (AlarmPanel* loaded : {from4, from5}) {
        EXPECT_EQ(tabs(loaded), (std::vector<std::string>{"Lane 2", "Lane 5"}));
        EXPECT_EQ(text_of(lane(loaded, "5"), "timeout"), "500");
        EXPECT_EQ(text_of(lane(loaded, "2"), "impl_interval_timeout"), "12.5");
        EXPECT_EQ(time_of(loaded, "poll_rate"), "00:01:30");
        EXPECT_EQ(time_of(loaded, "alarm_timeout"), "01:00:00");
        EXPECT_EQ(
            from_wx(control<wxComboBox>(loaded, "reset_engine_on_traffic_timeout")->GetValue()),
            "alarm + reset");
    }
    // Lanes come back in tab order, so both forms now write 2 before 5.
    EXPECT_EQ(timeouts_of(from4), timeouts_of(from5));
    // The page read from XML must give the same table as the one first written, so passing through
    // form 4 loses no value and no number type.
    EXPECT_TRUE(from4->to_toml() == data);
}

TEST_F(AlarmTest, TickingALaneOpensItsDefaultsAndClearingRemovesIt) {
    AlarmPanel* page = new_page();
    click(page, "4");
    ASSERT_EQ(tabs(page), (std::vector<std::string>{"Lane 4"}));
    // A ticked lane starts with its defaults, unlike one read from a document, where a missing
    // value leaves the field empty.
    EXPECT_EQ(text_of(lane(page, "4"), "timeout"), "3600");
    EXPECT_EQ(text_of(lane(page, "4"), "impl_interval_timeout"), "7200");
    EXPECT_EQ(timeouts_of(page),
              "<timeouts><timeout lane=\"4\">3600</timeout>"
              "<impl_interval_timeout lane=\"4\">7200</impl_interval_timeout></timeouts>");
    // A second click clears the box, which takes the tab and the lane's entries with it; the empty
    // element remains.
    click(page, "4");
    EXPECT_TRUE(tabs(page).empty());
    EXPECT_EQ(timeouts_of(page), "<timeouts/>");
    EXPECT_EQ(toml_of(page).find("4 ="), std::string::npos);
}

// ---------------------------------------------------------------- the lane panel

TEST_F(AlarmTest, LanePanelLayoutAndValues) {
    AlarmPanel* page = new_page();
    click(page, "3");
    auto* panel = dynamic_cast<Base*>(lane(page, "3"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetLabel(), "Lane 3");
    EXPECT_EQ(rows(panel),
              (std::vector<Row>{
                  {"timeout", "Daytime (s):",
                   "Sets maximum amount of time that can pass without any vehicles before we send "
                   "a traffic alarm during interval defined in 'Daytime traffic'.",
                   "3600"},
                  {"impl_interval_timeout", "Other (s):",
                   "Sets maximum amount of time that can pass without any vehicles before we send "
                   "a traffic alarm outside of time interval defined in 'Daytime Traffic'.",
                   "7200"}}));
    EXPECT_EQ(box_creation(panel), (std::vector<std::string>{"Timeouts"}));

    struct Case {
        std::string typed;
        bool red;
        toml::Value toml;
    };
    // Red marks a value that is no number, but it is still written as typed: 1h stays the text 1h
    // in both forms. A valid number becomes a number in the table. The last entry leaves 600 in
    // the field, which the check after the loop relies on.
    const Case cases[] = {
        {"12.5", false, toml::Value(12.5)},
        {"abc", true, toml::Value("abc")},
        {"1h", true, toml::Value("1h")},
        {"600", false, toml::Value(600)},
    };
    for (const Case& c : cases) {
        type(panel, "timeout", c.typed);
        EXPECT_EQ(is_red(control<>(panel, "timeout")), c.red) << c.typed;
        EXPECT_NE(timeouts_of(page).find("<timeout lane=\"3\">" + c.typed + "</timeout>"),
                  std::string::npos)
            << c.typed;
        // The path is timeouts, then the setting, then the lane number as a text key.
        EXPECT_TRUE(page->to_toml().at("timeouts").as_table().at("timeout").as_table().at("3") ==
                    c.toml)
            << c.typed;
    }
    // A cleared field removes its element from the lane.
    type(panel, "impl_interval_timeout", "");
    EXPECT_EQ(timeouts_of(page), "<timeouts><timeout lane=\"3\">600</timeout></timeouts>");
}

TEST_F(AlarmTest, LaneLoadedWithOneValueOrNumbers) {
    AlarmPanel* page = page_from("<timeouts><timeout lane=\"1\">600</timeout></timeouts>");
    EXPECT_EQ(text_of(lane(page, "1"), "timeout"), "600");
    // Reading fills in no default: 7200 appears neither in the field nor in the output.
    EXPECT_EQ(text_of(lane(page, "1"), "impl_interval_timeout"), "");
    EXPECT_EQ(timeouts_of(page), "<timeouts><timeout lane=\"1\">600</timeout></timeouts>");

    page =
        page_from(table("[timeouts.timeout]\n1 = 3600\n"
                        "[timeouts.impl_interval_timeout]\n1 = 7.5\n"));
    // Numbers from a table are shown in short form, 3600 without a fraction and 7.5 without
    // trailing zeros.
    EXPECT_EQ(text_of(lane(page, "1"), "timeout"), "3600");
    EXPECT_EQ(text_of(lane(page, "1"), "impl_interval_timeout"), "7.5");
}

}  // namespace
}  // namespace device_pages_test
