// A picture of the alarm page with two lane tabs on the shown main window, for checking by eye.
// It runs only when OVU_SCREENSHOT names the PNG file to write.
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/splitter.h>

#include <cstdlib>

#include "device_pages_fixture.h"
#include "modules/alarm.h"

namespace device_pages_test {
namespace {

TEST_F(DevicePageTest, AlarmPageScreenshot) {
    const char* path = std::getenv("OVU_SCREENSHOT");
    if (path == nullptr || *path == '\0') GTEST_SKIP() << "OVU_SCREENSHOT names no file.";
    auto* page = add_page<modules::alarm::AlarmPanel>("lrm1", "Alarm_north");
    page->init();
    click(page, "3");
    click(page, "1");
    type(control<wxWindow>(page, "lrm1_1"), "impl_interval_timeout", "1h");
    modules->SetSelection(0);
    shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).SetSelection(1);
    window->SetSize(1280, 1000);
    window->splitter_horizontal->SetSashPosition(120);
    window->Show();
    window->Raise();
    for (int i = 0; i < 20; ++i) {
        ovu_test::pump_events();
        wxMilliSleep(25);
    }
    // The main window with the page, as on screen.
    const wxRect area = window->GetScreenRect();
    wxBitmap picture(area.width, area.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
}

}  // namespace
}  // namespace device_pages_test
