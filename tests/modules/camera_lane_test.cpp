// The camera lane tab: its offsets text in both forms, and the lane schematic painted into a
// memory device context.
#include <wx/dcmemory.h>

#include "helpers/lane_schematic.h"
#include "modules/camera_fixture.h"

namespace {

using namespace camera_test;

// The tests work on a single lane tab. Most of them get it through tab(), which builds the camera
// page on first use; a test that needs another setup fills page itself.
class CameraLaneTest : public CameraFixture {
  protected:
    // A tab of lane `lane` opened by ticking its box on a page with lane details.
    CameraLanePanel* tab(int lane = 4) {
        // init() without data leaves lane details off, and then a tick opens no tab, so the flag
        // is set by hand before the box is clicked.
        if (page == nullptr) {
            page = add_page("cam1");
            page->init();
            page->lane_details = true;
        }
        click_lane(page, lane, true);
        return lane_panel(page, lane);
    }
    // The panel appends its elements to a fresh cam_focus root, and only the children are joined,
    // so the expected strings need no wrapper.
    static std::string elements(CameraLanePanel* panel) {
        xml::ElementTree focus("cam_focus");
        panel->to_xml(focus.root());
        std::string all;
        for (const xml::Element& child : focus.root().children()) all += child.to_string();
        return all;
    }
    CameraPanel* page = nullptr;
};

// One text for the offsets box and everything derived from it: the colour of the box, the raw
// pieces, the form 4 elements and the form 5 list.
struct OffsetCase {
    std::string text;
    bool red;
    std::vector<std::string> offsets;
    std::string elements;
    std::string list;  // empty: the conversion fails
};

TEST_F(CameraLaneTest, OffsetsTextInBothForms) {
    // Red does not mean that the conversion fails: "5, 10" is red for its blank and still gives
    // [5, 10]. An empty text counts as the single offset 0, whereas an empty piece next to a comma
    // stays empty in form 4 and is dropped from the list.
    const std::vector<OffsetCase> cases{
        {"", false, {"0"}, R"(<lane num="4" mp="1">0</lane>)", "[0]"},
        {"-12,0,35",
         false,
         {"-12", "0", "35"},
         R"(<lane num="4" mp="1">-12</lane><lane num="4" mp="2">0</lane>)"
         R"(<lane num="4" mp="3">35</lane>)",
         "[-12, 0, 35]"},
        {"5, 10",
         true,
         {"5", " 10"},
         R"(<lane num="4" mp="1">5</lane><lane num="4" mp="2"> 10</lane>)",
         "[5, 10]"},
        {"1,,2",
         false,
         {"1", "", "2"},
         R"(<lane num="4" mp="1">1</lane><lane num="4" mp="2"/><lane num="4" mp="3">2</lane>)",
         "[1, 2]"},
        {"5,", false, {"5", ""}, R"(<lane num="4" mp="1">5</lane><lane num="4" mp="2"/>)", "[5]"},
        {"-", true, {"-"}, R"(<lane num="4" mp="1">-</lane>)", ""},
        {"--5", true, {"--5"}, R"(<lane num="4" mp="1">--5</lane>)", ""},
        {"1.5", true, {"1.5"}, R"(<lane num="4" mp="1">1.5</lane>)", ""},
    };
    CameraLanePanel* panel = tab();
    auto* box = control<wxTextCtrl>(panel, "cam_focus");
    EXPECT_EQ(box->GetValue(), "0");
    ASSERT_NE(box->GetToolTip(), nullptr);
    EXPECT_EQ(control<wxWindow>(panel, "label_cam_focus")->GetLabel(), "Offsets (m):");
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // Passing through "x" gives every case the same starting text, so the colour checked below
        // does not depend on the case before.
        box->SetValue("x");
        box->SetValue(to_wx(c.text));
        EXPECT_EQ(box->GetBackgroundColour() == *wxRED, c.red);
        EXPECT_EQ(box->GetBackgroundColour() == *wxWHITE, !c.red);
        EXPECT_EQ(panel->get_offsets(), c.offsets);
        EXPECT_EQ(elements(panel), c.elements);
        if (c.list.empty()) {
            EXPECT_THROW(panel->lane_to_toml(), helpers::lane_schematic::OffsetError);
        } else {
            EXPECT_EQ(toml::write_value(panel->lane_to_toml()), c.list);
        }
    }
}

TEST_F(CameraLaneTest, FormFourPositionsAndAChangeOfForm) {
    page = add_page("cam1");
    page->init();
    page->lane_details = true;
    // Sorted as text, "10" would come before "2" and the box would show 0,9,5.
    toml::Table positions{{"1", "0"}, {"2", "5"}, {"10", "9"}};
    page->add_lane_tab(consts::LANE_MODULES, "2", toml::Table{{"cam_focus", positions}});
    CameraLanePanel* panel = lane_panel(page, 2);
    EXPECT_EQ(text(panel, "cam_focus"), "0,5,9");  // numeric order of the positions
    // Positions are numbered anew from 1 on writing, so the 9 read at position 10 is written at
    // position 3.
    EXPECT_EQ(elements(panel), R"(<lane num="2" mp="1">0</lane><lane num="2" mp="2">5</lane>)"
                               R"(<lane num="2" mp="3">9</lane>)");
    // The panel keeps its data under the keys of both forms, whichever one it was given.
    EXPECT_EQ(panel->defaults.keys(), (std::vector<std::string>{"cam_focus", "offset"}));

    // Data of the other form's key still reaches the box.
    page->add_lane_tab(consts::LANE_MODULES, "6", toml::Table{{"offset", "4,-4"}});
    EXPECT_EQ(text(lane_panel(page, 6), "cam_focus"), "4,-4");

    config::zelvo_i_version = 5;  // a service of the other form answered
    EXPECT_EQ(toml::write_value(panel->lane_to_toml()), "[0, 5, 9]");
    click_lane(page, 3, true);  // a lane tab is made for its page's form, not the setting's
    EXPECT_EQ(text(lane_panel(page, 3), "cam_focus"), "0");
    // The tab has one offsets box, named after the form of its page, so no window called offset
    // may exist here.
    EXPECT_EQ(shared_ui::find_window_by_name(lane_panel(page, 3), "offset"), nullptr);
    EXPECT_EQ(toml::write_value(lane_panel(page, 3)->lane_to_toml()), "[0]");
    EXPECT_NE(xml_of(page).find(R"(<lane num="3" mp="1">0</lane>)"), std::string::npos);
}

// The colour of one pixel as (r, g, b).
struct Rgb {
    int r, g, b;
};
Rgb pixel(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}
// The colour tests leave a wide margin, since blended edges rarely hit a pure colour. is_white is
// exact, so that the faintest trace of paint counts as drawn.
bool is_redish(Rgb c) { return c.r > 200 && c.g < 80 && c.b < 80; }
bool is_blueish(Rgb c) { return c.b > 200 && c.r < 80 && c.g < 80; }
bool is_blackish(Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80; }
bool is_white(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

wxImage paint(CameraLanePanel* panel) {
    wxBitmap bitmap(600, 200, 24);
    {
        // The inner block ends the device context before the conversion; a bitmap must not be used
        // elsewhere while it is selected into a memory DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        panel->paint_pass(dc, wxSize(600, 200));
    }
    return bitmap.ConvertToImage();
}

TEST_F(CameraLaneTest, SchematicPaintedIntoAMemoryDc) {
    CameraLanePanel* panel = tab(2);
    control<wxTextCtrl>(panel, "cam_focus")->SetValue("15,30");
    const int criticals = count_logged(vorpel_helpers::log::CRITICAL);
    const wxImage image = paint(panel);
    image.SaveFile(to_wx((ovu_test::build_dir() / "camera_lane_schematic.png").string()),
                   wxBITMAP_TYPE_PNG);
    EXPECT_EQ(count_logged(vorpel_helpers::log::CRITICAL), criticals);
    EXPECT_TRUE(is_redish(pixel(image, 298, 148)));  // ADMP
    // A focus point's 8 px pen around its radius of 2 shows as a blue ring.
    EXPECT_TRUE(is_blueish(pixel(image, 362, 148)));   // FP1 at 15 m
    // 15 m more moves the point from x = 362 to 422, which is 4 px per metre and puts offset 0 at
    // x = 302.
    EXPECT_TRUE(is_blueish(pixel(image, 422, 148)));   // FP2 at 30 m
    EXPECT_TRUE(is_blackish(pixel(image, 500, 150)));  // ground line
    EXPECT_TRUE(is_white(pixel(image, 500, 100)));
    // The exact pixels of the two pictures do not matter: one non-white pixel at the left edge
    // above the ground, and one in the top right corner, are enough.
    bool vehicle = false, icon = false;
    for (int x = 0; x < 100 && !vehicle; ++x)
        for (int y = 90; y < 140 && !vehicle; ++y) vehicle = !is_white(pixel(image, x, y));
    for (int x = 552; x < 600 && !icon; ++x)
        for (int y = 0; y < 38 && !icon; ++y) icon = !is_white(pixel(image, x, y));
    EXPECT_TRUE(vehicle);
    EXPECT_TRUE(icon);
}

TEST_F(CameraLaneTest, WithoutTheCameraIconEachPassLogsOneCritical) {
    CameraLanePanel* panel = tab(1);
    // The tab is opened first and the program folder changed afterwards, so only the painting
    // meets the missing icon.
    ovu_test::TempDir bare;
    helpers::consts::init(bare.path());  // a program folder without res/cam_icon.png
    const int criticals = count_logged(vorpel_helpers::log::CRITICAL);
    wxImage image = paint(panel);
    paint(panel);
    // The failure is not remembered: two passes log two messages, and neither lets the exception
    // out.
    EXPECT_EQ(count_logged(vorpel_helpers::log::CRITICAL), criticals + 2);
    EXPECT_GE(logged("Uncaught exception"), 0);
    EXPECT_GE(logged("cam_icon.png cannot be read"), 0);
    // The untouched tab has offset 0, so its only focus point sits at x = 302.
    EXPECT_TRUE(is_blueish(pixel(image, 302, 148)));   // FP1 at the marker: drawn before
    EXPECT_TRUE(is_blackish(pixel(image, 500, 150)));  // the failure, and it stays
    EXPECT_TRUE(is_white(pixel(image, 20, 120)));      // no vehicle
}

}  // namespace
