// The camera page on the real main window: layout, the camera type rules, the Open camera
// button and both configuration forms.
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <filesystem>

#include "modules/camera_fixture.h"

namespace {

using namespace camera_test;

// These tests drive the page as a user would, by typing, ticking lanes and choosing types, and
// then look at the controls, the log, the settings file and the launched addresses.
class CameraPageTest : public CameraFixture {};

// The search goes on one character after each hit, so overlapping hits count: "aa" is found twice
// in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The entries come in the order of the list, so comparisons also check the sorting.
std::vector<std::string> items(wxComboBox* combo) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < combo->GetCount(); ++i) out.push_back(from_wx(combo->GetString(i)));
    return out;
}

// ---------------------------------------------------------------- construction

TEST_F(CameraPageTest, ConstructionNamesCaptionsToolTipsOrderAndStates) {
    auto* page = add_page("cam1");
    page->init();
    EXPECT_EQ(page->GetName(), "cam1");
    EXPECT_FALSE(page->lane_details);

    // The group boxes in creation order, with captions.
    std::vector<std::pair<std::string, std::string>> boxes;
    // wxWidgets keeps children in the order they were added, so comparing the collected list fixes
    // the order of the boxes too.
    for (wxWindow* child : page->GetChildren())
        if (auto* box = dynamic_cast<wxStaticBox*>(child))
            boxes.emplace_back(from_wx(box->GetName()), from_wx(box->GetLabel()));
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{
                         {"cam_type", "Camera type"},
                         {"cam_conn", "Connection"},
                         {"cam_cred", "Credentials"},
                         {"cam_pic", "Photo"},
                         {"cam_open", "Open camera in browser"},
                         {"lanes", "Lanes"}}));

    // One expected control: its parent box, its own name, the caption of the text named label_
    // plus that name, and its tool tip.
    struct Row {
        const char* box;
        const char* key;
        const char* caption;
        const char* tip;  // nullptr: none
    };
    const Row rows[] = {
        {"cam_type", "init_type", "Type:",
         "This refers to the way data is transferred from the camera. In many cases it's camera "
         "brand. Notable exception are axis cameras, which have two APIs - ffgroup and axis."},
        {"cam_type", "serve_photos", "Serve photos:",
         "Indicates if application is allowed to serve photos saved by this module."},
        {"cam_conn", "host", "Host:", "Must be set. Usually in 192.168.1.X range."},
        {"cam_conn", "port", "Port:", "Depends on camera."},
        {"cam_cred", "uname",
         "Username:", "Default should be valid. Otherwise consult documentation."},
        {"cam_cred", "passw",
         "Password:", "Default should be valid. Otherwise consult documentation."},
        {"cam_pic", "picture_type", "Type:", nullptr},
        {"cam_pic", "app",
         "Application:", "Name of the application on the camera which serves photos."},
        {"cam_pic", "story_before",
         "Story Before:", "Defines how many photos before vehicle passing time are saved."},
        {"cam_pic", "story_after",
         "Story After:", "Defines how many photos after vehicle passing time are saved."},
        {"cam_pic", "sampling_interval", "Sampling interval:",
         "Defines what photos to save. 1 means every photo, 2 every 2nd photo, etc."},
    };
    std::vector<std::string> order;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        wxWindow* ctrl = control(page, row.key);
        // The parent must be the group box itself and not the page. Hiding a box takes its
        // controls along only because of this.
        EXPECT_EQ(ctrl->GetParent()->GetName(), row.box);
        EXPECT_EQ(control<wxStaticText>(page, std::string("label_") + row.key)->GetLabel(),
                  row.caption);
        if (row.tip == nullptr) {
            EXPECT_EQ(ctrl->GetToolTip(), nullptr);
        } else {
            ASSERT_NE(ctrl->GetToolTip(), nullptr);
            EXPECT_EQ(ctrl->GetToolTip()->GetTip(), row.tip);
        }
    }
    // Controls of each box in creation order.
    for (wxWindow* child : control(page, "cam_pic")->GetChildren())
        if (dynamic_cast<wxStaticText*>(child) == nullptr)
            order.push_back(from_wx(child->GetName()));
    EXPECT_EQ(order, (std::vector<std::string>{"picture_type", "app", "story_before", "story_after",
                                               "sampling_interval"}));

    auto* type = control<wxComboBox>(page, "init_type");
    // The type can be typed freely, which is how types missing from the list get in. The picture
    // type is limited to its entries.
    EXPECT_FALSE(type->HasFlag(wxCB_READONLY));
    EXPECT_EQ(items(type),
              (std::vector<std::string>{"arh", "axis", "ffgroup", "mobotix", "tecdetect"}));
    EXPECT_EQ(type->GetValue(), "");
    EXPECT_TRUE(control<wxCheckBox>(page, "serve_photos")->GetValue());
    EXPECT_TRUE(control<wxComboBox>(page, "picture_type")->HasFlag(wxCB_READONLY));
    // Nothing is selected until the rules of a camera type pick an entry.
    EXPECT_EQ(control<wxComboBox>(page, "picture_type")->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(control<wxComboBox>(page, "app")->GetValue(), "imageretrieve");
    EXPECT_TRUE(control<wxTextCtrl>(page, "passw")->HasFlag(wxTE_PASSWORD));
    for (const char* key : {"host", "port", "uname", "passw", "story_before"})
        EXPECT_EQ(text(page, key), "") << key;
    ASSERT_EQ(page->lane_checkboxes.size(), 8u);
    for (const auto& [lane, box] : page->lane_checkboxes) {
        EXPECT_EQ(box->GetLabel(), std::to_string(lane));
        EXPECT_EQ(box->GetName(), std::to_string(lane));
        EXPECT_FALSE(box->GetValue());
    }
    EXPECT_EQ(control(page, "lane_modules")->GetParent()->GetName(), "lanes");
    EXPECT_TRUE(lane_tabs(page).empty());
    bool has_button = false;
    // The button is found by its class and caption. If the box held several buttons, the last one
    // would decide.
    for (wxWindow* child : control(page, "cam_open")->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            has_button = button->GetLabel() == "Open camera";
    EXPECT_TRUE(has_button);
}

TEST_F(CameraPageTest, TypesFollowTheSectionAndAMissingSectionIsWrittenOnce) {
    // The list takes its order from the section, so mobotix stands before arh. The default row
    // holds the rules for unknown types and is not offered as a type.
    write_conf("[General]\n[Cameras]\nmobotix = hide_cred\ndefault = hide_open\narh = hide_conn\n");
    auto* first = add_page("cam1");
    EXPECT_EQ(items(control<wxComboBox>(first, "init_type")),
              (std::vector<std::string>{"mobotix", "arh"}));

    // Without the section, building a page writes the built-in one. The third page finds it there,
    // so it must appear once and not twice.
    write_conf("[General]\nupdate_channel = stable\n");
    auto* second = add_page("cam2");
    auto* third = add_page("cam3");
    EXPECT_EQ(count(conf_text(), "[Cameras]"), 1);
    EXPECT_EQ(items(control<wxComboBox>(second, "init_type")),
              (std::vector<std::string>{"arh", "axis", "ffgroup", "mobotix", "tecdetect"}));
    EXPECT_EQ(items(control<wxComboBox>(third, "init_type")),
              items(control<wxComboBox>(second, "init_type")));
}

TEST_F(CameraPageTest, LaneBoxesOpenTabsOnlyWithLaneDetails) {
    auto* page = add_page("cam1");
    page->init();
    // With lane details off a click changes only the box.
    click_lane(page, 3, true);
    EXPECT_TRUE(page->lane_checkboxes.at(3)->GetValue());
    EXPECT_TRUE(lane_tabs(page).empty());
    page->lane_details = true;
    // The flag is a plain member and opens no tab for a box that is already ticked, so the box is
    // cleared and ticked again.
    click_lane(page, 3, false);
    click_lane(page, 3, true);
    EXPECT_EQ(lane_tabs(page), (std::vector<std::string>{"Lane 3"}));
    // A lane tab is named after its page and lane, joined by an underscore. A module page can have
    // the same name, see LaneTabsAreLookedForOnlyInThePagesOwnNotebook.
    EXPECT_EQ(lane_panel(page, 3)->GetName(), "cam1_3");
    EXPECT_EQ(lane_offsets(page, 3), "0");
    click_lane(page, 3, false);
    EXPECT_TRUE(lane_tabs(page).empty());
}

// ---------------------------------------------------------------- Open camera

TEST_F(CameraPageTest, OpenCameraUrls) {
    auto* page = add_page("cam1");
    page->init();
    // The address of the server is taken from the second status bar field, behind "IP: ".
    window->GetStatusBar()->SetStatusText("IP: 10.128.4.2", 1);
    struct Case {
        std::string host, url;
        bool debug;
    };
    // The port is 8800 plus the last part of the host: 21 gives 8821 and 255 gives 9055. Hosts
    // that yield no usable number, among them one with thirty digits, which fits no integer type,
    // fall back to 8800 and log it.
    const Case cases[] = {
        {"192.168.1.21", "http://10.128.4.2:8821", false},
        {"192.168.1.255", "http://10.128.4.2:9055", false},
        {"", "http://10.128.4.2:8800", true},
        {"cam", "http://10.128.4.2:8800", true},
        {"192.168.1." + std::string(30, '5'), "http://10.128.4.2:8800", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        type_text(page, "host", c.host);
        // A new capture for each case keeps the messages of earlier cases out of the count.
        base_test::CapturedLog log(*page->logger);
        dialogs->launched.clear();
        page->open_camera();
        ASSERT_EQ(dialogs->launched.size(), 1u);
        EXPECT_EQ(dialogs->launched[0], c.url);
        EXPECT_EQ(count(log.text(), "DEBUG Failed to calculate port. Using 8800."),
                  c.debug ? 1 : 0);
    }
    window->GetStatusBar()->SetStatusText("IP: ", 1);
    type_text(page, "host", "1.2.3.4");
    dialogs->launched.clear();
    page->open_camera();
    // With no address in the status bar the URL has an empty host, but the port is still worked
    // out: 8800 + 4.
    EXPECT_EQ(dialogs->launched.at(0), "http://:8804");
}

// ---------------------------------------------------------------- camera type rules

struct State {
    // Names that are not listed are checked as well: they must be shown or enabled. A rule left
    // over from an earlier type therefore makes the comparison fail.
    std::vector<std::string> hidden;    // every other box/control of the rules is shown
    std::vector<std::string> disabled;  // among the controls below
};

const std::vector<std::string> RULE_WINDOWS{
    "cam_conn",    "cam_cred",     "cam_pic",           "cam_open", "lanes", "picture_type",
    "story_after", "story_before", "sampling_interval", "uname",    "host",  "port"};
const std::vector<std::string> CONTROLS{"host",         "port",         "uname",
                                        "passw",        "picture_type", "app",
                                        "story_before", "story_after",  "sampling_interval"};

// IsShown reports only the window's own flag, so host counts as shown even inside a hidden
// cam_conn. IsEnabled also takes the parents into account, so a disabled box would show up in all
// its controls.
void expect_state(wxWindow* page, const State& state) {
    for (const std::string& name : RULE_WINDOWS) {
        const bool hidden = std::count(state.hidden.begin(), state.hidden.end(), name) != 0;
        EXPECT_EQ(CameraFixture::control(page, name)->IsShown(), !hidden) << name;
    }
    for (const std::string& name : CONTROLS) {
        const bool off = std::count(state.disabled.begin(), state.disabled.end(), name) != 0;
        EXPECT_EQ(CameraFixture::control(page, name)->IsEnabled(), !off) << name;
    }
}

TEST_F(CameraPageTest, TypeRulesTakeThePageThroughItsStates) {
    auto* page = add_page("cam1");
    page->init();
    // These values show what a change of type clears: host and uname are emptied, story_before is
    // kept.
    type_text(page, "host", "10.0.0.1");
    type_text(page, "uname", "root");
    type_text(page, "story_before", "3");

    choose_type(page, "axis");
    EXPECT_EQ(window->draws, 1);
    for (const char* key : {"host", "port", "uname", "passw"}) EXPECT_EQ(text(page, key), "");
    // An empty host or port is marked as an error, while an empty user name is allowed.
    EXPECT_TRUE(is_red(page, "host"));
    EXPECT_TRUE(is_red(page, "port"));
    EXPECT_FALSE(is_red(page, "uname"));
    EXPECT_EQ(control<wxComboBox>(page, "picture_type")->GetValue(), "overview");
    // Axis hides the Open camera box and locks the picture type that it has just set.
    expect_state(page, {{"cam_open"}, {"picture_type"}});
    EXPECT_TRUE(page->lane_details);
    EXPECT_EQ(text(page, "story_before"), "3");
    EXPECT_TRUE(page->defaults.contains("passw"));
    EXPECT_EQ(page->defaults.size(), 5u);

    choose_type(page, "mobotix");
    // A default value from the rules also locks its control, here the port with 80 and the picture
    // type.
    expect_state(page, {{"cam_cred"}, {"port", "picture_type"}});
    EXPECT_EQ(text(page, "port"), "80");
    EXPECT_EQ(control<wxComboBox>(page, "picture_type")->GetSelection(), 1);

    choose_type(page, "tecdetect");
    expect_state(page, {{"cam_open"}, {}});
    // Each type starts from a reset page, so neither the 80 of mobotix nor its locked controls
    // remain.
    EXPECT_EQ(text(page, "port"), "");
    EXPECT_EQ(control<wxComboBox>(page, "picture_type")->GetValue(), "overview");

    type_text(page, "story_after", "2");
    choose_type(page, "arh");
    // The story controls are disabled but not emptied: the 3 and the 2 typed earlier are still
    // there.
    expect_state(page, {{"cam_conn", "cam_cred", "cam_open"},
                        {"story_before", "story_after", "sampling_interval"}});
    EXPECT_EQ(text(page, "story_before"), "3");
    EXPECT_EQ(text(page, "story_after"), "2");

    choose_type(page, "axis");
    expect_state(page, {{"cam_open"}, {"picture_type"}});
    // Five types were chosen in this test, and each choice draws the window once.
    EXPECT_EQ(window->draws, 5);
}

TEST_F(CameraPageTest, FfgroupDisablesLaneDetailsAndAxisReopensFreshTabs) {
    auto* page = add_page("cam1");
    page->init();
    choose_type(page, "axis");
    click_lane(page, 2, true);
    click_lane(page, 5, true);
    control<wxTextCtrl>(lane_panel(page, 2), "cam_focus")->SetValue("7,8");
    EXPECT_EQ(lane_tabs(page), (std::vector<std::string>{"Lane 2", "Lane 5"}));

    // Switching lane details off closes the tabs, but the ticks stay and the boxes can still be
    // used.
    choose_type(page, "ffgroup");
    EXPECT_FALSE(page->lane_details);
    EXPECT_TRUE(lane_tabs(page).empty());
    EXPECT_TRUE(page->lane_checkboxes.at(2)->GetValue());
    EXPECT_TRUE(page->lane_checkboxes.at(5)->IsEnabled());
    EXPECT_TRUE(shown(page, "lanes"));
    click_lane(page, 3, true);
    EXPECT_TRUE(lane_tabs(page).empty());
    // Lane 3 is cleared again, since a tick left here would open a third tab when axis comes back.
    click_lane(page, 3, false);

    choose_type(page, "axis");
    EXPECT_EQ(lane_tabs(page), (std::vector<std::string>{"Lane 2", "Lane 5"}));
    // The tabs are built anew from the ticks, so the "7,8" typed before the change is lost and the
    // default returns.
    EXPECT_EQ(lane_offsets(page, 2), "0");
}

TEST_F(CameraPageTest, UnknownTypeIsAddedOnceWithTheDefaultRules) {
    auto* page = add_page("cam1");
    page->init();
    choose_type(page, "axis");
    click_lane(page, 1, true);
    base_test::CapturedLog log(*page->logger);
    // The unknown type is stored with a copy of the default rules, which are then applied at once.
    choose_type(page, "foo");
    EXPECT_NE(log.text().find("DEBUG Selected camera: foo"), std::string::npos);
    EXPECT_NE(log.text().find("DEBUG Unrecognised camera selected..."), std::string::npos);
    EXPECT_NE(log.text().find("DEBUG Added to conf: foo with default values"), std::string::npos);
    EXPECT_EQ(count(conf_text(), "foo = hide_open,hide_lanes"), 1);
    expect_state(page, {{"cam_open", "lanes"}, {}});
    // Hiding the lanes also clears their ticks and closes their tabs, unlike ffgroup, which keeps
    // the ticks. Lane details remain on.
    EXPECT_FALSE(page->lane_checkboxes.at(1)->GetValue());
    EXPECT_TRUE(lane_tabs(page).empty());
    EXPECT_TRUE(page->lane_details);

    // The type now has a row of its own, so choosing it again must not add a second one.
    choose_type(page, "foo");
    EXPECT_EQ(count(conf_text(), "foo = "), 1);
    // Types are compared with their case, so "Axis" does not get the axis rules but becomes a new
    // type with the default ones.
    choose_type(page, "Axis");  // another type than axis
    EXPECT_EQ(count(conf_text(), "Axis = hide_open,hide_lanes"), 1);
    expect_state(page, {{"cam_open", "lanes"}, {}});
    // A new page lists the added types.
    auto* later = add_page("cam2");
    EXPECT_NE(control<wxComboBox>(later, "init_type")->FindString("foo", true), wxNOT_FOUND);
}

TEST_F(CameraPageTest, RuleListsOfTheirOwn) {
    // Each row tries one way of writing rules. An item names an action, a target and, for def, a
    // value, all joined by underscores; commas separate the items.
    write_conf(ovu_test::ovu_conf("", "", false) +
               "[Cameras]\ndefault = hide_open,hide_lanes\n"
               "spaced =  hide_open , ,hide_cred,\n"
               "badport = def_port,hide_open\n"
               "zero = def_port_8_0,def_host_10-1\n"
               "defbox = def_conn_x\n"
               "disconn = dis_conn\n"
               "hidetype = hide_type\n"
               "wrong = Hide_conn,dis_x,hide_conn_x,def_type_7,def_type_x,hide_cred\n");
    auto* page = add_page("cam1");
    page->init();
    base_test::CapturedLog log(*page->logger);

    // Blanks around an item are ignored and empty items are skipped without a warning.
    choose_type(page, "spaced");
    expect_state(page, {{"cam_open", "cam_cred"}, {}});
    EXPECT_EQ(log.text().find("WARNING"), std::string::npos);

    // def_port has no value, so it is logged and skipped, and the hide_open behind it still takes
    // effect.
    choose_type(page, "badport");
    EXPECT_NE(log.text().find("DEBUG Setting default value with port\n"), std::string::npos);
    EXPECT_NE(log.text().find("WARNING Failed to set def_port. Skipping:"), std::string::npos);
    expect_state(page, {{"cam_open"}, {}});

    choose_type(page, "zero");
    // Of the pieces 8 and 0 only the last one reaches the box. A value of 0 is set like any other
    // and is not taken for a missing one.
    EXPECT_EQ(text(page, "port"), "0");
    EXPECT_EQ(text(page, "host"), "10-1");
    expect_state(page, {{}, {"host", "port"}});

    // The target exists but is a group box, which cannot take a value. That gives an error of its
    // own and not the warning for a rule that failed.
    choose_type(page, "defbox");
    EXPECT_NE(log.text().find("ERROR Setting default value for controls of type wxStaticBox not "
                              "implemented. To request it open an issue."),
              std::string::npos);
    EXPECT_TRUE(enabled(page, "cam_conn"));
    EXPECT_EQ(log.text().find("Failed to set def_conn_x"), std::string::npos);

    choose_type(page, "disconn");  // host and port are empty, so red
    // For a group box, dis only greys the fields inside it. They stay enabled, and the grey covers
    // the red of the empty values.
    EXPECT_TRUE(is_grey(page, "host"));
    EXPECT_TRUE(is_grey(page, "port"));
    EXPECT_TRUE(enabled(page, "host"));
    EXPECT_TRUE(shown(page, "cam_conn"));
    // Typing checks the field again and replaces the grey with the result: a valid host gets
    // neither colour, and the port "x" turns red.
    type_text(page, "host", "10.1.1.1");
    EXPECT_FALSE(is_grey(page, "host"));
    EXPECT_FALSE(is_red(page, "host"));
    type_text(page, "port", "x");
    EXPECT_TRUE(is_red(page, "port"));

    choose_type(page, "hidetype");
    // In the rules, type means the picture type. Only the control is hidden, while its caption
    // stays.
    EXPECT_FALSE(shown(page, "picture_type"));
    EXPECT_TRUE(shown(page, "label_picture_type"));
    EXPECT_FALSE(is_grey(page, "host"));  // the reset pass clears the grey

    // Remembering the log so far limits the counts below to the messages of this one choice.
    const std::string before = log.text();
    // The bad items are an action in the wrong case, an unknown target, a surplus piece and two
    // values the picture type cannot take. Each is reported exactly once.
    choose_type(page, "wrong");
    const std::string after = log.text().substr(before.size());
    for (const char* item : {"Hide_conn", "dis_x", "hide_conn_x", "def_type_7", "def_type_x"})
        EXPECT_EQ(count(after, std::string("WARNING Failed to set ") + item + ". Skipping:"), 1)
            << item;
    expect_state(page, {{"cam_cred"}, {}});  // the last rule still applies
}

TEST_F(CameraPageTest, TypesThatCannotBeAKeyAndMissingDefaults) {
    auto* page = add_page("cam1");
    page->init();
    base_test::CapturedLog log(*page->logger);
    // This type cannot become a key of the settings file. It is not stored, but the page still
    // uses the default rules and writes the type into its XML.
    choose_type(page, "a:b");
    EXPECT_EQ(conf_text().find("a:b"), std::string::npos);
    EXPECT_NE(log.text().find("WARNING The camera type \"a:b\" cannot be added to ovu.conf"),
              std::string::npos);
    expect_state(page, {{"cam_open", "lanes"}, {}});
    EXPECT_NE(xml_of(page).find("<init_type>a:b</init_type>"), std::string::npos);

    // The section exists but has no default row, so there is nothing to copy for foo. It is not
    // stored, and the built-in default rules are used.
    write_conf("[General]\n[Cameras]\naxis = hide_open\n");
    choose_type(page, "foo");
    EXPECT_EQ(conf_text().find("foo"), std::string::npos);
    EXPECT_NE(log.text().find("has no default rules"), std::string::npos);
    expect_state(page, {{"cam_open", "lanes"}, {}});

    // With the whole section gone the built-in rules of mobotix apply. Choosing a type does not
    // write the section back; only building a page does.
    write_conf("[General]\n");
    choose_type(page, "mobotix");  // built-in row of the type
    expect_state(page, {{"cam_cred"}, {"port", "picture_type"}});
    EXPECT_EQ(conf_text().find("Cameras"), std::string::npos);
}

TEST_F(CameraPageTest, SettingsFileFaultsAreShownAndLeaveThePage) {
    auto* page = add_page("cam1");
    page->init();
    choose_type(page, "axis");
    const int draws = window->draws;
    // A directory in place of the file exists under the right name but cannot be read as settings,
    // which forces the read error.
    std::filesystem::remove(conf());
    std::filesystem::create_directory(conf());  // exists but cannot be read
    choose_type(page, "mobotix");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Camera type");
    EXPECT_NE(dialogs->messages[0].message.find("ovu.conf"), wxString::npos);
    // The rules are read before the page is touched: no new draw, and cam_cred, which mobotix
    // would hide, is still shown.
    EXPECT_EQ(window->draws, draws);
    EXPECT_TRUE(shown(page, "cam_cred"));
    // During a load the error reaches the caller.
    auto tree = parse("<module><name>cam1</name><init_type>axis</init_type></module>");
    // No dialog is shown for this case; the exception leaves init, so whoever loads a
    // configuration has to handle it.
    EXPECT_THROW(page->init(tree.root()), helpers::conf::SettingsError);
}

}  // namespace

namespace {

using namespace camera_test;

// Covers a type that is typed and confirmed with Enter instead of being chosen, and the lookup of
// lane tabs when names collide.
class CameraTypeEntryTest : public CameraFixture {};

TEST_F(CameraTypeEntryTest, EnterAddsTheTypedTypeWithoutApplyingRules) {
    auto* page = add_page("cam1");
    page->init();
    auto* combo = control<wxComboBox>(page, "init_type");
    // ChangeValue sends no event, so whatever happens below is caused by the Enter event alone.
    combo->ChangeValue("foo");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, combo->GetId());
    enter.SetEventObject(combo);
    // The event is handled inside this call, so the results can be checked right away.
    combo->GetEventHandler()->ProcessEvent(enter);
    EXPECT_NE(combo->FindString("foo", true), wxNOT_FOUND);
    // Enter only adds the entry to the list. Nothing is drawn or written to the settings file
    // until the type is chosen.
    EXPECT_EQ(window->draws, 0);
    EXPECT_EQ(conf_text().find("foo"), std::string::npos);
}

TEST_F(CameraTypeEntryTest, LaneTabsAreLookedForOnlyInThePagesOwnNotebook) {
    // Lane 1 of the page "camera" also gets the name camera_1. A search through the whole window
    // would find this module page and take the lane tab for already open.
    add_page("camera_1")->init();  // a module page named like lane 1's tab of "camera"
    auto* page = add_page("camera");
    page->init();
    // SetValue sends no click event, so the tab is not opened here but by the axis rules, which go
    // through the ticked boxes.
    page->lane_checkboxes.at(1)->SetValue(true);
    choose_type(page, "axis");
    EXPECT_EQ(lane_tabs(page), (std::vector<std::string>{"Lane 1"}));
}

}  // namespace
