// Camera and picture pages on a shown main window: a real paint of the lane schematic and a
// drop-down list opened by the toolkit. They draw on the screen, so they run with the other
// serial tests of the main window.
#include "modules/camera_fixture.h"

namespace {

using namespace camera_test;

class CameraScreenTest : public CameraFixture {};

TEST_F(CameraScreenTest, LaneSchematicPaintEventDrawsWithoutErrors) {
    auto* page = add_page("cam1");
    page->init();
    page->lane_details = true;
    click_lane(page, 2, true);
    CameraLanePanel* panel = lane_panel(page, 2);
    window->Show();
    control<wxNotebook>(window, consts::NOTEBOOK_MAIN)->SetSelection(1);
    modules->SetSelection(0);
    const int criticals = count_logged(vorpel_helpers::log::CRITICAL);
    window->SetSize(1400, 1000);
    window->Layout();
    page->Layout();
    ovu_test::pump_events();
    ASSERT_TRUE(panel->panel->IsShownOnScreen());
    ASSERT_GT(panel->panel->GetClientSize().GetWidth(), 0)
        << panel->panel->GetClientSize().GetHeight();
    panel->panel->Refresh();
    panel->panel->Update();  // paints now, through on_paint's wxPaintDC
    ovu_test::pump_events();
    EXPECT_EQ(count_logged(vorpel_helpers::log::CRITICAL), criticals);
    // The handler really ran: without the icon the same paint reports its failure.
    ovu_test::TempDir bare;
    helpers::consts::init(bare.path());
    panel->panel->Refresh();
    panel->panel->Update();
    ovu_test::pump_events();
    EXPECT_GT(count_logged(vorpel_helpers::log::CRITICAL), criticals);
}

TEST_F(CameraScreenTest, PictureDropDownListIsFilledWhenItOpens) {
    auto* page = add_page<PicturePanel>("pic1");
    page->init();
    auto* cam = add_page("cam1");
    cam->init();
    choose_type(cam, "axis");
    page->add_camera_box("axis");
    window->Show();
    control<wxNotebook>(window, consts::NOTEBOOK_MAIN)->SetSelection(1);
    modules->SetSelection(modules->FindPage(page));
    ovu_test::pump_events();
    auto* add = control<wxComboBox>(control(page, "type_axis"), "add_camera");
    add->Popup();
    for (int i = 0; i < 50 && add->GetCount() == 0; ++i) {
        ovu_test::pump_events();
        wxMilliSleep(20);
    }
    EXPECT_EQ(add->GetCount(), 1u);
    add->Dismiss();
    ovu_test::pump_events();
}

}  // namespace
