// Camera and picture pages on a shown main window: a real paint of the lane schematic and a
// drop-down list opened by the toolkit. They draw on the screen, so they run with the other
// serial tests of the main window.
#include <wx/uiaction.h>

#include <functional>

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
    // A busy machine's X server may take a few rounds to give the shown window its size.
    for (int i = 0; i < 200 && panel->panel->GetClientSize().GetWidth() == 0; ++i) {
        ovu_test::pump_events();
        wxMilliSleep(10);
    }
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

// The lists hold their cameras before they are opened, so a real click on the arrow opens them
// (GTK offers no arrow for an empty list) and a camera is chosen with the mouse and keys.
TEST_F(CameraScreenTest, PictureListsOpenWithARealClick) {
    const auto camera = [&](const std::string& name, const std::string& type,
                            const std::string& label) {
        auto* page = add_page(name, label);
        page->init();
        choose_type(page, type);
    };
    camera("cam1", "axis", "CamA");
    camera("cam2", "mobotix", "cam2");
    auto* page = add_page<PicturePanel>("pic1");
    page->init();
    page->add_camera_box("axis");
    window->SetSize(1000, 700);
    window->Show();
    window->Raise();
    control<wxNotebook>(window, consts::NOTEBOOK_MAIN)->SetSelection(1);
    modules->SetSelection(static_cast<std::size_t>(modules->FindPage(page)));
    ovu_test::pump_events(20);

    wxUIActionSimulator sim;
    const auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            wxMilliSleep(10);
            ovu_test::pump_events(1);
        }
        return done();
    };
    // Clicks the arrow at the right end of the list, then takes its first camera by keys.
    const auto open_and_take_first = [&](wxComboBox* list) {
        int opened = 0;
        list->Bind(wxEVT_COMBOBOX_DROPDOWN, [&opened](wxCommandEvent& event) {
            ++opened;
            event.Skip();
        });
        const wxRect rect = list->GetScreenRect();
        sim.MouseMove(rect.GetRight() - 6, rect.GetTop() + rect.GetHeight() / 2);
        ovu_test::pump_events(10);
        sim.MouseClick();
        const bool shown = until([&] { return opened > 0; });
        if (shown) {
            sim.Char(WXK_DOWN);
            ovu_test::pump_events(5);
            sim.Char(WXK_RETURN);
        }
        return shown;
    };
    const auto in_box = [&](const char* list) {
        return control<wxComboBox>(control(page, "type_axis"), list);
    };

    wxComboBox* add = in_box("add_camera");
    EXPECT_EQ(add->GetCount(), 1u);  // before any opening
    ASSERT_TRUE(open_and_take_first(add)) << "a click on \"Add camera:\" did not open it";
    ASSERT_TRUE(until([&] { return page->cams() == "CamA"; })) << page->cams();
    EXPECT_EQ(text(page, "cams"), "CamA");

    wxComboBox* remove = in_box("remove_camera");
    ASSERT_TRUE(open_and_take_first(remove)) << "a click on \"Remove camera:\" did not open it";
    ASSERT_TRUE(until([&] { return page->cams().empty(); })) << page->cams();
    // The camera is offered again at once.
    EXPECT_EQ(add->GetCount(), 1u);

    // A camera made on another page is there when the picture page is shown again.
    camera("cam3", "axis", "cam3");
    modules->SetSelection(modules->GetPageCount() - 1);
    ovu_test::pump_events(5);
    modules->SetSelection(static_cast<std::size_t>(modules->FindPage(page)));
    ovu_test::pump_events(5);
    ASSERT_EQ(add->GetCount(), 2u);
    EXPECT_EQ(add->GetString(1), "cam3");
}

}  // namespace
