// The status bar: fields, widths, texts and the connection LED.
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include "main_window_fixture.h"
#include "modules/base_test_page.h"
#include "ovu/status_leds.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;

// Settings and resources are read when the window is built, so they are put in place before
// open().
class StatusBarTest : public MainWindowFixture {
  protected:
    // A program folder of its own, with the build's resources but without `missing`.
    void resources_without(const std::string& missing) {
        // Removing a symlink takes away the link and not its target. A filled folder would make
        // this throw, so it works for a link or an empty folder.
        std::filesystem::remove(folder / "res");
        std::filesystem::create_directories(folder / "res");
        for (const auto& entry : std::filesystem::directory_iterator(build_dir() / "res"))
            if (entry.path().filename() != missing)
                std::filesystem::create_symlink(entry.path(),
                                                folder / "res" / entry.path().filename());
        // From here on resources are looked up in the test's folder, which is why this must run
        // before the window opens.
        helpers::consts::init(folder.path());
    }
    static bool same_pixels(const wxBitmap& a, const wxBitmap& b) {
        const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
        // The comparison below reads width x height x 3 bytes from both images, so unequal sizes
        // have to leave first. Transparency is not compared.
        if (x.GetSize() != y.GetSize()) return false;
        return std::equal(x.GetData(), x.GetData() + x.GetWidth() * x.GetHeight() * 3, y.GetData());
    }
};

TEST_F(StatusBarTest, SevenFieldsWithTheServiceRecord) {
    write_file(conf(), ovu_conf("default_ports = gv3"));
    open();
    wxStatusBar* bar = window->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "EnhancedStatusBar");
    ASSERT_EQ(bar->GetFieldsCount(), 7);
    // A positive width is fixed in pixels, and -1 is an equal share of what remains, so just the
    // LED field keeps its size.
    const int widths[] = {19, -1, -1, -1, -1, -1, -1};
    for (int field = 0; field < 7; ++field)
        EXPECT_EQ(bar->GetStatusWidth(field), widths[field]) << field;
    const wxString texts[] = {"",
                              "IP: ",
                              "Output port: 50001",
                              "Comm. port: 8173",
                              "Pictures port: 50003",
                              "Picture type: overview",
                              "Story: 5"};
    for (int field = 0; field < 7; ++field)
        EXPECT_EQ(bar->GetStatusText(field), texts[field]) << field;

    auto& led = shared_ui::require_window<wxStaticBitmap>(bar, consts::LED);
    EXPECT_EQ(led.GetParent(), bar);
    for (const char* colour : {consts::LED_GRAY, consts::LED_RED, consts::LED_GREEN}) {
        const wxBitmap& bitmap = ovu::status_leds::led(colour);
        ASSERT_TRUE(bitmap.IsOk()) << colour;
        EXPECT_EQ(bitmap.GetSize(), wxSize(19, 19)) << colour;
    }
    EXPECT_TRUE(same_pixels(led.GetBitmap(), ovu::status_leds::led(consts::LED_GRAY)));
    // If the colours looked alike, the check above would pass for a wrong LED as well.
    EXPECT_FALSE(same_pixels(ovu::status_leds::led(consts::LED_GRAY),
                             ovu::status_leds::led(consts::LED_RED)));
    // An unknown colour gives an invalid bitmap and no exception.
    EXPECT_FALSE(ovu::status_leds::led("blue").IsOk());
}

TEST_F(StatusBarTest, FieldsKeepTheirWidthsAndTheLedItsField) {
    open();
    window->Show();
    // Sizes are final only after the layout events have run.
    pump_events(20);
    wxStatusBar* bar = window->GetStatusBar();
    for (const wxSize size : {wxSize(900, 768), wxSize(1400, 800)}) {
        window->SetSize(size);
        pump_events(20);
        wxRect led_field, first, last;
        bar->GetFieldRect(0, led_field);
        bar->GetFieldRect(1, first);
        bar->GetFieldRect(6, last);
        // The space may not divide evenly among the six shared fields, so one pixel of difference
        // is allowed.
        EXPECT_LE(std::abs(first.width - last.width), 1);
        EXPECT_LE(led_field.width, 19);
        const wxRect led = shared_ui::require_window<wxWindow>(bar, consts::LED).GetRect();
        // The LED is 19 pixels wide and high, so an offset of 9 is its centre. Both rectangles are
        // relative to the bar and can be compared directly.
        EXPECT_TRUE(led_field.Contains(led.GetPosition() + wxPoint(9, 9)));
    }
}

TEST_F(StatusBarTest, MissingRedLedIsOneErrorAndTheWindowOpens) {
    resources_without("led_red.png");
    open();
    // The other two LEDs must load without complaint, so a single error is expected.
    EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 1);
    const std::string path = (folder / "res" / "led_red.png").string();
    EXPECT_GE(logged("Led red could not be loaded. Please make sure it exists on " + path +
                     " or reinstall the application."),
              0);
    EXPECT_TRUE(ovu::status_leds::led(consts::LED_GRAY).IsOk());
    EXPECT_TRUE(ovu::status_leds::led(consts::LED_GREEN).IsOk());
    // The red LED shows nothing: every pixel transparent.
    const wxImage red = ovu::status_leds::led(consts::LED_RED).ConvertToImage();
    ASSERT_TRUE(red.HasAlpha());
    EXPECT_EQ(red.GetAlpha(9, 9), wxALPHA_TRANSPARENT);
    // The LED control is made even though one of its pictures is missing.
    EXPECT_NE(shared_ui::find_window_by_name(window, consts::LED), nullptr);
}

TEST_F(StatusBarTest, MissingTabSquareIsAPlainSquareInBothNotebooks) {
    resources_without("square_yellow.jpg");
    open();
    const int error = logged("square_yellow.jpg cannot be read.");
    EXPECT_GE(error, 0);
    auto& modules = named<wxNotebook>(consts::X_MODULES);
    ASSERT_EQ(modules.GetImageList()->GetImageCount(), 3);
    const wxImage yellow = modules.GetImageList()->GetBitmap(consts::TAB_YELLOW).ConvertToImage();
    EXPECT_EQ(yellow.GetSize(), wxSize(16, 16));
    // The replacement has the normal 16 x 16 size, and the pixel near its middle is pure yellow.
    EXPECT_EQ(wxColour(yellow.GetRed(8, 8), yellow.GetGreen(8, 8), yellow.GetBlue(8, 8)),
              *wxYELLOW);

    // A lane notebook inside a module page gets the same squares from the same loader.
    capture->clear();
    auto* page = new base_test::TestPage(&modules, "rcv_1");
    modules.AddPage(page, "rcv_1");
    // The lane notebook is looked up after this call, since adding a lane tab is what brings it
    // into being.
    page->add_lane_tab(consts::LANE_MODULES, "1");
    auto& lanes = shared_ui::require_window<wxNotebook>(page, consts::LANE_MODULES);
    ASSERT_NE(lanes.GetImageList(), nullptr);
    const wxImage lane_yellow =
        lanes.GetImageList()->GetBitmap(consts::TAB_YELLOW).ConvertToImage();
    EXPECT_EQ(
        wxColour(lane_yellow.GetRed(8, 8), lane_yellow.GetGreen(8, 8), lane_yellow.GetBlue(8, 8)),
        *wxYELLOW);
    EXPECT_GE(logged("square_yellow.jpg cannot be read."), 0);
}

}  // namespace
