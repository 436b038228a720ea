// Pictures of the column chooser and the IP dialog, to be looked at by eye. Disabled: run one
// at a time (Xvfb may keep the first window's pixels for the second) with
// --gtest_also_run_disabled_tests --gtest_filter=ScreenshotTest.DISABLED_<name>; the pictures go
// to $OVU_SCREENSHOT_DIR (default: the temporary folder).
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <cstdlib>

#include "frames/displayed_columns.h"
#include "frames/on_frames.h"
#include "frames_fixture.h"
#include "shared_ui/find_window.h"

namespace {

using namespace frames_test;

std::filesystem::path picture_path(const std::string& name) {
    const char* dir = std::getenv("OVU_SCREENSHOT_DIR");
    return std::filesystem::path(dir != nullptr ? dir : std::filesystem::temp_directory_path()) /
           name;
}

// Copies the window's area of the screen into a PNG file.
void take_picture(wxWindow& window, const std::string& name) {
    window.Raise();
    window.Update();
    // The X server paints the window only after it has been mapped and exposed.
    for (int round = 0; round < 5; ++round) {
        pump_events(20);
        wxMilliSleep(200);
    }
    const wxRect rect = window.GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const auto path = picture_path(name);
    ASSERT_TRUE(bitmap.SaveFile(shared_ui::to_wx(path.string()), wxBITMAP_TYPE_PNG));
    std::printf("Picture: %s\n", path.string().c_str());
}

class ScreenshotTest : public FramesFixture {};

TEST_F(ScreenshotTest, DISABLED_ColumnChooserWithDefaultTags) {
    write_file(conf(), "[General]\n");  // the start fills in the default Tags and Multi
    window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", helpers::consts::APP_WINDOW_NAME);
    frames::displayed_columns::displayed_columns(*window);
    auto* chooser = shared_ui::find_top_level_by_name("displayed_columns");
    ASSERT_NE(chooser, nullptr);
    take_picture(*chooser, "column_chooser.png");
}

TEST_F(ScreenshotTest, DISABLED_IpDialogWithThreeEntries) {
    open();
    write_file(systems(),
               "[Countries]\n128 = SE\n129 = NL\n\n[Cached]\n10.1.128.9 = ZELVO-SE-003\n"
               "10.1.129.17 = ZELVO-NL-005\n10.1.7.1 = UNKNOWN\n");
    window->shared->update_status([](ovu::StatusDict& s) { s.ip = "10.1.128.9"; });
    dialogs->modal_actions.push_back([](wxDialog& dialog) {
        dialog.Show();
        take_picture(dialog, "ip_dialog.png");
        dialog.Hide();
        return wxID_CANCEL;
    });
    frames::on_frames::on_ip(*window);
}

}  // namespace
