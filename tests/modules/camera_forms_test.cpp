// The camera page read from and written to both configuration forms.
#include "modules/camera_fixture.h"

namespace {

using namespace camera_test;

// Each helper adds a page under its own module name, feeds it one configuration form and hands it
// back, and the tests then compare its controls and what it writes. Reading and writing are
// independent here: a page loaded from XML can still be asked for its TOML table, and several
// tests do so.
class CameraFormsTest : public CameraFixture {
  protected:
    // The label goes only to add_page and never into the XML. The parsed document is stored in the
    // member so that its root outlives this call; a second load in the same test replaces it, so
    // keep no element of the earlier one.
    CameraPanel* load_xml(const std::string& body, const std::string& name = "cam1",
                          const std::string& label = "") {
        auto* page = add_page(name, label);
        tree = parse("<module type=\"cam\"><name>" + name + "</name>" + body + "</module>");
        page->init(tree.root());
        return page;
    }
    // The form setting is changed before the page is made, because a page's lane tabs follow the
    // form of their page and not a later change of the setting. It stays at 5 for whatever the
    // test adds afterwards.
    CameraPanel* load_toml(const std::string& text, const std::string& name = "cam1") {
        config::zelvo_i_version = 5;
        auto* page = add_page(name);
        page->init(table_of(text), {});
        return page;
    }
    // One entry per lane box in the order of the map, so lane n is found at index n - 1.
    static std::vector<bool> ticks(CameraPanel* page) {
        std::vector<bool> on;
        for (const auto& [lane, box] : page->lane_checkboxes) on.push_back(box->GetValue());
        return on;
    }
    // The table is written under the key m, which puts the header [m] in front. Tests that care
    // only about the last keys cut the text at the first one they want.
    static std::string toml_text(modules::base::Base* page) {
        toml::Document doc;
        doc.set("m", page->to_toml());
        return toml::write(doc);
    }
    xml::ElementTree tree;
};

// Lanes 2 and 5 are the indexes 1 and 4 of the eight boxes.
const std::vector<bool> LANES_2_5{false, true, false, false, true, false, false, false};

TEST_F(CameraFormsTest, Form4AxisWithTwoLanesAndThreeFocusElements) {
    // The focus element of lane 5 has no mp. It is read as the first position and comes back as
    // mp="1", which is the only difference between this body and the XML expected below.
    auto* page = load_xml(
        "<init_type>axis</init_type><serve_photos>0</serve_photos><host>192.168.1.20</host>"
        "<port>8080</port><uname>root</uname><passw>0123</passw><picture_type>anpr"
        "</picture_type><app>tecdetect3</app><story_before>2</story_before>"
        "<lanes><lane>2</lane><lane>5</lane></lanes>"
        "<cam_focus><lane num=\"2\" mp=\"1\">12</lane><lane num=\"2\" mp=\"2\">15</lane>"
        "<lane num=\"5\">20</lane></cam_focus>");
    EXPECT_EQ(ticks(page), LANES_2_5);
    EXPECT_EQ(lane_tabs(page), (std::vector<std::string>{"Lane 2", "Lane 5"}));
    EXPECT_EQ(lane_offsets(page, 2), "12,15");
    EXPECT_EQ(lane_offsets(page, 5), "20");
    EXPECT_EQ(text(page, "host"), "192.168.1.20");  // nothing emptied: the type was given
    EXPECT_EQ(control<wxComboBox>(page, "picture_type")->GetValue(), "anpr");
    EXPECT_FALSE(enabled(page, "picture_type"));  // the stored value, still disabled
    EXPECT_FALSE(control<wxCheckBox>(page, "serve_photos")->GetValue());
    EXPECT_EQ(xml_of(page),
              "<init_type>axis</init_type><serve_photos>0</serve_photos>"
              "<host>192.168.1.20</host><port>8080</port><uname>root</uname>"
              "<passw>0123</passw><picture_type>anpr</picture_type><app>tecdetect3</app>"
              "<story_before>2</story_before><lanes><lane>2</lane><lane>5</lane></lanes>"
              "<cam_focus><lane num=\"2\" mp=\"1\">12</lane><lane num=\"2\" mp=\"2\">15</lane>"
              "<lane num=\"5\" mp=\"1\">20</lane></cam_focus>");
    // Form 5 of the same page: credentials as typed, lanes and offsets of the tabs.
    const toml::Table table = page->to_toml();
    // The comparison covers the order as well. init_type is written as type, serve_photos has no
    // key in this form, and story_after and sampling_interval, which the input lacks, are left
    // out.
    EXPECT_EQ(table.keys(),
              (std::vector<std::string>{"host", "port", "uname", "passw", "picture_type", "app",
                                        "story_before", "type", "lanes", "offset"}));
    // The password has to stay a string: as a number 0123 would lose its leading zero. The port
    // does become an integer.
    EXPECT_EQ(table.at("passw").as_string(), "0123");
    EXPECT_EQ(table.at("port").as_integer(), 8080);
    EXPECT_EQ(table.at("type").as_string(), "axis");
    EXPECT_TRUE(table.at("offset").as_table().is_inline());
    // Cutting at "lanes" works because lanes and offset are the last two keys of this page.
    EXPECT_EQ(toml_text(page).substr(toml_text(page).find("lanes")),
              "lanes = [2, 5]\noffset = { 2 = [12, 15], 5 = [20] }\n");
}

TEST_F(CameraFormsTest, Form4FocusEdgeCases) {
    auto* no_focus = load_xml("<init_type>axis</init_type><lanes><lane>2</lane></lanes>");
    // Without any cam_focus element the lane starts at the default offset "0".
    EXPECT_EQ(lane_offsets(no_focus, 2), "0");

    auto* no_lane_3 = load_xml(
        "<init_type>axis</init_type><lanes><lane>3</lane><lane>7</lane></lanes>"
        "<cam_focus><lane num=\"7\">4</lane></cam_focus>",
        "cam2");
    // Here cam_focus exists but names only lane 7, so lane 3 gets an empty text and not the
    // default "0" of the case above.
    EXPECT_EQ(lane_offsets(no_lane_3, 3), "");
    EXPECT_EQ(lane_offsets(no_lane_3, 7), "4");

    auto* extra = load_xml(
        "<init_type>axis</init_type><lanes><lane>2</lane></lanes>"
        "<cam_focus><lane num=\"2\">1</lane><lane num=\"7\" mp=\"1\">9</lane></cam_focus>",
        "cam3");
    // Form 4 drops offsets of a lane that is not listed in lanes: lane 7 gets no tick, no tab and
    // no element on writing. Form 5 treats the same situation differently, see
    // Form5LanesAndOffsets.
    EXPECT_FALSE(extra->lane_checkboxes.at(7)->GetValue());
    EXPECT_EQ(lane_tabs(extra), (std::vector<std::string>{"Lane 2"}));
    EXPECT_EQ(xml_of(extra).find("num=\"7\""), std::string::npos);

    // Twelve positions, an empty piece and a later duplicate position.
    std::string focus;
    // The elements run from position 12 down to 1, so the ascending result proves that they are
    // sorted. The sort has to be numeric: as text, 10, 11 and 12 would come before 2.
    for (int mp = 12; mp >= 1; --mp)
        focus += "<lane num=\"4\" mp=\"" + std::to_string(mp) + "\">" + std::to_string(mp * 10) +
                 "</lane>";
    auto* twelve = load_xml("<init_type>axis</init_type><lanes><lane>4</lane></lanes><cam_focus>" +
                                focus + "</cam_focus>",
                            "cam4");
    EXPECT_EQ(lane_offsets(twelve, 4), "10,20,30,40,50,60,70,80,90,100,110,120");
    const std::string written = xml_of(twelve);
    // Position n holds n * 10, so position 10 must be written with 100 and be followed directly by
    // position 11.
    EXPECT_NE(written.find("<lane num=\"4\" mp=\"10\">100</lane><lane num=\"4\" mp=\"11\">110"),
              std::string::npos);

    auto* gap = load_xml(
        "<init_type>axis</init_type><lanes><lane>1</lane></lanes><cam_focus>"
        "<lane num=\"1\" mp=\"1\">1</lane><lane num=\"1\" mp=\"2\"/><lane num=\"1\" mp=\"3\">2"
        "</lane></cam_focus>",
        "cam5");
    EXPECT_EQ(lane_offsets(gap, 1), "1,,2");
    // Form 4 keeps the empty piece as an empty element, so the 2 stays at position 3.
    EXPECT_NE(xml_of(gap).find("<lane num=\"1\" mp=\"2\"/><lane num=\"1\" mp=\"3\">2</lane>"),
              std::string::npos);
    // A TOML list of integers has no place for an empty piece. It is dropped, and the 2 moves up
    // from the third place to the second.
    EXPECT_NE(toml_text(gap).find("offset = { 1 = [1, 2] }"), std::string::npos);
}

TEST_F(CameraFormsTest, Form4SecondGlanceOnFocus) {
    // The attribute counts by being there and not by its value: "no" marks the lanes too. Set on
    // cam_focus it reaches every lane tab, including lane 2, which has no focus element of its
    // own.
    auto* all = load_xml(
        "<init_type>axis</init_type><lanes><lane>1</lane><lane>2</lane></lanes>"
        "<cam_focus second_glance=\"no\"><lane num=\"1\">3</lane></cam_focus>");
    for (int lane : {1, 2}) {
        EXPECT_EQ(control(lane_panel(all, lane), "label_cam_focus")->GetBackgroundColour(),
                  *wxYELLOW)
            << lane;
    }
    EXPECT_NE(xml_of(all).find("<cam_focus second_glance=\"yes\">"), std::string::npos);

    auto* one = load_xml(
        "<init_type>axis</init_type><lanes><lane>1</lane><lane>2</lane></lanes>"
        "<cam_focus><lane num=\"1\">3</lane><lane num=\"2\" second_glance=\"x\">4</lane>"
        "</cam_focus>",
        "cam2");
    // Set on a single lane element, the mark colours that lane's tab only.
    EXPECT_NE(control(lane_panel(one, 1), "label_cam_focus")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(control(lane_panel(one, 2), "label_cam_focus")->GetBackgroundColour(), *wxYELLOW);
    auto* lanes = control<wxNotebook>(one, "lane_modules");
    // Notebook indexes start at 0, so page 1 is lane 2 and page 0 is lane 1.
    EXPECT_EQ(lanes->GetPageImage(1), consts::TAB_YELLOW);
    EXPECT_EQ(lanes->GetPageImage(0), consts::TAB_GREEN);
    // One marked lane is enough to turn the tab of the whole module yellow.
    EXPECT_EQ(modules->GetPageImage(1), consts::TAB_YELLOW);
    // The writer puts the mark on cam_focus whichever lane had it, and always as "yes". Reading
    // this output again would therefore mark both lanes.
    EXPECT_NE(xml_of(one).find("<cam_focus second_glance=\"yes\">"), std::string::npos);
    // The mark sticks after the marked tab was closed.
    click_lane(one, 2, false);
    EXPECT_NE(xml_of(one).find("<cam_focus second_glance=\"yes\">"), std::string::npos);
}

TEST_F(CameraFormsTest, Form4WithoutTypeAndWithLanesThatNameNoBox) {
    const std::string before = conf_text();
    auto* page = add_page("cam1");
    // The capture needs the page's logger and must be in place before init writes its messages, so
    // this test cannot use load_xml.
    base_test::CapturedLog log(*page->logger);
    tree = parse(
        "<module><name>cam1</name><host>10.0.0.9</host><lanes><lane>9</lane><lane>x</lane>"
        "<lane>3</lane><lane/></lanes></module>");
    page->init(tree.root());
    EXPECT_NE(log.text().find("DEBUG No init_type found, adding new camera!"), std::string::npos);
    // A missing type is not added to the settings file, unlike an unknown one chosen by the user.
    EXPECT_EQ(conf_text(), before);
    EXPECT_EQ(text(page, "host"), "10.0.0.9");
    EXPECT_FALSE(shown(page, "lanes"));  // the default rules
    // The rules hide the lanes box, yet the valid lane inside it is still ticked and its tab
    // opened.
    EXPECT_TRUE(page->lane_checkboxes.at(3)->GetValue());
    EXPECT_EQ(lane_tabs(page), (std::vector<std::string>{"Lane 3"}));
    // Lane 9 lies beyond the eight boxes, x is no number, and the empty lane element arrives as an
    // empty name. Each gets its own warning and does not stop lane 3.
    for (const char* lane : {"\"9\"", "\"x\"", "\"\""})
        EXPECT_NE(log.text().find(std::string("WARNING The lane ") + lane), std::string::npos)
            << lane;
    // The missing type is written as an empty element and is not left out.
    EXPECT_NE(xml_of(page).find("<init_type/>"), std::string::npos);
}

TEST_F(CameraFormsTest, Form5LanesAndOffsets) {
    auto* page = load_toml("type = \"axis\"\nlanes = [1, 3]\noffset = {1 = [10, 12]}\n");
    EXPECT_EQ(lane_offsets(page, 1), "10,12");
    // Lane 3 is listed but has no entry in offset. In this form it gets the default "0", while
    // form 4 leaves such a lane empty.
    EXPECT_EQ(lane_offsets(page, 3), "0");
    const toml::Table table = page->to_toml();
    // offset keeps its place behind type, while lanes moves to the end. The picture type comes
    // from the axis rules and the application is the preset of its control.
    EXPECT_EQ(toml_text(page).substr(toml_text(page).find("type")),
              "type = \"axis\"\noffset = { 1 = [10, 12], 3 = [0] }\npicture_type = \"overview\"\n"
              "app = \"imageretrieve\"\nlanes = [1, 3]\n");

    // Lane 4 has offsets but is missing from lanes. Its tab opens and its offsets are written
    // back, although its box stays unticked.
    auto* extra = load_toml("type = \"axis\"\nlanes = [1]\noffset = {1 = [5], 4 = [8]}\n", "cam2");
    EXPECT_EQ(lane_tabs(extra), (std::vector<std::string>{"Lane 1", "Lane 4"}));
    EXPECT_FALSE(extra->lane_checkboxes.at(4)->GetValue());
    EXPECT_NE(toml_text(extra).find("offset = { 1 = [5], 4 = [8] }"), std::string::npos);
}

TEST_F(CameraFormsTest, Form5WarningsAndAnOffsetThatIsNoList) {
    config::zelvo_i_version = 5;
    auto* page = add_page("cam1");
    base_test::CapturedLog log(*page->logger);
    // Lanes 1 and 3 are valid in both keys and must pass quietly. The others are wrong in one way
    // each: 9 has no box, x is no lane in either key, and the offset of lane 2 is a bare integer.
    page->init(table_of("type = \"axis\"\nlanes = [1, 3, 9, \"x\"]\n"
                        "offset = {1 = [3], 2 = 5, 3 = [7], x = [1]}\n"),
               {});
    EXPECT_EQ(log.text().find("Lane 3 is missing"), std::string::npos);
    EXPECT_NE(log.text().find("WARNING The lane \"9\""), std::string::npos);
    EXPECT_NE(log.text().find("WARNING The lane \"x\""), std::string::npos);
    EXPECT_NE(log.text().find("WARNING The offsets of lane \"x\""), std::string::npos);
    EXPECT_NE(log.text().find("CRITICAL offset must be a list, but is integer!"),
              std::string::npos);
    // Only the offset of the wrong type is worth a dialog; the unknown lanes are just logged.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message,
              "Configuration file is corrupted: offset.2 must be a list! Value was not read. "
              "Please set it with OV and upload the conf.");
    EXPECT_EQ(dialogs->messages[0].caption, "Error processing conf for cam1");
    // The 5 was not read, so the tab of lane 2 shows the default. Lane 3 comes after the bad entry
    // and is still read.
    EXPECT_EQ(lane_offsets(page, 2), "0");
    EXPECT_EQ(lane_offsets(page, 3), "7");

    auto* not_list = add_page("cam2");
    not_list->init(table_of("type = \"axis\"\nlanes = 3\n"), {});
    // A lanes value that is no list ticks nothing, not even lane 3.
    EXPECT_EQ(ticks(not_list), std::vector<bool>(8, false));
}

TEST_F(CameraFormsTest, Form5ServePhotosTypeStoryAndCredentials) {
    // Form 5 has no key for serve_photos, so the tick comes from the main window's list: a page is
    // ticked if its name is in it. The two pages differ only in name, and the emptied list below
    // leaves cam3 unticked.
    window->desired_cameras = {"cam2"};
    auto* cam1 = load_toml("type = \"axis\"\n", "cam1");
    auto* cam2 = load_toml("type = \"axis\"\n", "cam2");
    EXPECT_FALSE(control<wxCheckBox>(cam1, "serve_photos")->GetValue());
    EXPECT_TRUE(control<wxCheckBox>(cam2, "serve_photos")->GetValue());
    window->desired_cameras.clear();
    auto* cam3 = load_toml("type = \"axis\"\n", "cam3");
    EXPECT_FALSE(control<wxCheckBox>(cam3, "serve_photos")->GetValue());

    auto* mobotix = load_toml(
        "story = 4\ntype = \"mobotix\"\nhost = \"10.1.1.1\"\nport = 81\nuname = \"007\"\n"
        "passw = \"0123\"\n",
        "cam4");
    EXPECT_EQ(control<wxComboBox>(mobotix, "init_type")->GetValue(), "mobotix");
    EXPECT_FALSE(shown(mobotix, "cam_cred"));
    EXPECT_EQ(text(mobotix, "port"), "81");  // the stored value over the rule's 80
    EXPECT_FALSE(enabled(mobotix, "port"));
    EXPECT_EQ(text(mobotix, "story_before"), "");  // story is kept, not spread
    // Keys that were read keep their order, and story passes through although no control shows it.
    // The credentials are written even though their box is hidden.
    EXPECT_EQ(toml_text(mobotix),
              "[m]\nstory = 4\ntype = \"mobotix\"\nhost = \"10.1.1.1\"\nport = 81\n"
              "uname = \"007\"\npassw = \"0123\"\npicture_type = \"overview\"\n"
              "app = \"imageretrieve\"\nlanes = []\noffset = {}\n");

    const std::string before = conf_text();
    auto* untyped = load_toml("host = \"10.1.1.2\"\n", "cam5");
    EXPECT_EQ(conf_text(), before);
    EXPECT_FALSE(shown(untyped, "lanes"));
    const toml::Table table = untyped->to_toml();
    // The missing type is written as an empty string, so the key is there in any case.
    EXPECT_EQ(table.at("type").as_string(), "");
}

TEST_F(CameraFormsTest, WritingWithAndWithoutLaneDetails) {
    auto* page = add_page("cam1");
    page->init();  // a new page: no rules, no lanes, no tabs
    EXPECT_FALSE(page->lane_details);
    EXPECT_TRUE(shown(page, "cam_open"));
    EXPECT_TRUE(lane_tabs(page).empty());
    // With lane details off, cam_focus is missing altogether, while an empty lanes element is
    // written all the same.
    EXPECT_EQ(xml_of(page).find("cam_focus"), std::string::npos);
    EXPECT_NE(xml_of(page).find("<lanes/>"), std::string::npos);

    choose_type(page, "axis");
    // The axis type switches lane details on, so cam_focus now appears even with no lane ticked.
    EXPECT_NE(xml_of(page).find("<lanes/><cam_focus/>"), std::string::npos);
    EXPECT_NE(toml_text(page).find("lanes = []\noffset = {}"), std::string::npos);

    click_lane(page, 2, true);
    choose_type(page, "ffgroup");
    // ffgroup switches the details off again. The tick of lane 2 survives, but its offsets are
    // gone: form 5 keeps an empty offset table and form 4 leaves cam_focus out.
    EXPECT_NE(toml_text(page).find("lanes = [2]\noffset = {}"), std::string::npos);
    EXPECT_EQ(xml_of(page).find("cam_focus"), std::string::npos);
}

TEST_F(CameraFormsTest, AnOffsetThatIsNoNumberFailsTheTable) {
    auto* page = load_xml("<init_type>axis</init_type><lanes><lane>2</lane></lanes>");
    type_text(lane_panel(page, 2), "cam_focus", "1,x");
    // The error is caught by hand because its text matters: it has to name the whole entry, the
    // lane, the module and the piece that is no number.
    try {
        page->to_toml();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("The offsets \"1,x\" of lane 2 of the module cam1 hold \"x\""),
                  std::string::npos)
            << what;
    }
    // Form 4 writes the pieces as text without converting them, so the same entry does not fail
    // there.
    EXPECT_NE(xml_of(page).find("<lane num=\"2\" mp=\"2\">x</lane>"), std::string::npos);
}

TEST_F(CameraFormsTest, LabelSwapInEveryPicturePage) {
    auto* pic1 = add_page<PicturePanel>("pic1");
    auto* pic2 = add_page<PicturePanel>("pic2");
    // The two lists hold the same names in opposite order, which shows that a name is replaced
    // where it stands and that every picture page is reached.
    pic1->set_cams("cam1 cam2");
    pic2->set_cams("cam2 cam1");
    load_xml("<init_type>axis</init_type>", "cam1", "CamA");
    EXPECT_EQ(pic1->cams(), "CamA cam2");
    EXPECT_EQ(pic2->cams(), "cam2 CamA");
    // The camera list is separated by spaces, so a label with a space would read as two cameras.
    // It is refused with a warning and cam2 stays in both lists.
    auto* blank = add_page("cam2", "Cam B");
    base_test::CapturedLog log(*blank->logger);
    blank->init();
    EXPECT_EQ(pic1->cams(), "CamA cam2");
    EXPECT_NE(log.text().find("WARNING The label \"Cam B\""), std::string::npos);
}

}  // namespace
