// The main window's widgets, names, keys, vehicle list columns and close.
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;
using shared_ui::find_window_by_name;

// The base SetUp runs first and the main window is built after it, so whatever the base prepares
// is in place when the constructor runs. The window has no parent, and the fixture holds a plain
// pointer that it does not delete; a test that closes the window must not use the pointer
// afterwards.
class ZelvoOvWidgetsTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
    }
    // T must be the widget's real class or a base of it. The result is a reference, so callers
    // skip the null check; the tests that report a missing widget themselves use
    // find_window_by_name, which gives a pointer.
    template <class T>
    T& named(const char* name) {
        return shared_ui::require_window<T>(window, name);
    }
    ovu::ZelvoOv* window = nullptr;
};

TEST_F(ZelvoOvWidgetsTest, NamedWidgetsSitWhereOtherCodeLooksForThem) {
    EXPECT_EQ(window->GetName(), "zelvo_ov");
    EXPECT_EQ(window->GetSize(), wxSize(900, 768));
    struct Expected {
        const char* name;
        // Null means that just the widget's presence is checked, not where it sits.
        const char* parent;
    };
    const Expected widgets[] = {
        {consts::NOTEBOOK_MAIN, consts::APP_WINDOW_NAME},
        {consts::BTN_MONITOR, consts::PANE_MONITOR},
        {consts::LIST_CTRL, consts::PANE_MONITOR},
        {consts::PANE_MONITOR_PHOTO, consts::PANE_MONITOR},
        {consts::PANE_MONITOR_SCHEMATIC, consts::PANE_MONITOR},
        {consts::PANE_CONF_TOP_LEFT, nullptr},
        {consts::PANE_CONF_TOP_RIGHT, nullptr},
        {consts::PANE_CONF_BOTTOM, nullptr},
        {consts::LIST_CTRL_ZLVSTAT, "status"},
        {consts::X_MODULES, consts::PANE_CONF_BOTTOM},
        {consts::CANVAS, consts::PANE_CONF_TOP_RIGHT},
    };
    for (const auto& w : widgets) {
        wxWindow* found = find_window_by_name(window, w.name);
        // A missing widget ends the test, because the parent check dereferences it. A wrong parent
        // is merely recorded, and the loop goes on to the next row.
        ASSERT_NE(found, nullptr) << w.name;
        if (w.parent != nullptr) {
            EXPECT_EQ(found->GetParent()->GetName(), w.parent) << w.name;
        }
    }
    for (const char* pane : {consts::PANE_CONF_TOP_LEFT, consts::PANE_CONF_TOP_RIGHT,
                             consts::PANE_CONF_BOTTOM, consts::CANVAS})
        EXPECT_EQ(named<wxWindow>(pane).GetBackgroundColour(), *wxWHITE) << pane;

    auto& toggle = named<wxToggleButton>(consts::BTN_MONITOR);
    EXPECT_EQ(toggle.GetLabel(), "Start Monitoring");
    EXPECT_FALSE(toggle.IsEnabled());
    EXPECT_TRUE(named<wxListCtrl>(consts::LIST_CTRL).HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(window->text_ctrl_config->IsMultiLine());
    EXPECT_FALSE(window->text_ctrl_config->IsEditable());
    EXPECT_EQ(window->zlvstat_button->GetLabel(), "Download zlvstat");

    auto& modules = named<wxNotebook>(consts::X_MODULES);
    EXPECT_EQ(modules.GetPageCount(), 0u);
    ASSERT_NE(modules.GetImageList(), nullptr);
    EXPECT_EQ(modules.GetImageList()->GetImageCount(), 3);

    auto& pages = named<wxNotebook>(consts::NOTEBOOK_MAIN);
    ASSERT_EQ(pages.GetPageCount(), 3u);
    EXPECT_EQ(pages.GetPageText(0), "Monitoring");
    EXPECT_EQ(pages.GetPageText(1), "Configurators");
    EXPECT_EQ(pages.GetPageText(2), "Status");

    EXPECT_EQ(named<wxTextCtrl>(consts::MAIN_SITES).GetValue(), "D:/zelvo_gviii/sites");
    EXPECT_EQ(named<wxTextCtrl>(consts::MAIN_UPDATE).GetValue(), consts::DEF_UPDATE_HOST());
}

TEST_F(ZelvoOvWidgetsTest, StatusBarShowsTheServiceRecord) {
    wxStatusBar* bar = window->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetFieldsCount(), 7);
    const wxString texts[] = {"IP: ",
                              "Output port: 8170",
                              "Comm. port: 8173",
                              "Pictures port: 8171",
                              "Picture type: overview",
                              "Story: 5"};
    // Field 0 is not checked, so texts is shifted by one: field 1 is compared with texts[0], "IP:
    // ", and field 6 with texts[5], "Story: 5".
    for (int field = 1; field <= 6; ++field)
        EXPECT_EQ(bar->GetStatusText(field), texts[field - 1]) << field;
    EXPECT_NE(find_window_by_name(bar, consts::LED), nullptr);
}

TEST_F(ZelvoOvWidgetsTest, VehicleListColumnsAreRebuiltAndRowsDropped) {
    auto& list = named<wxListCtrl>(consts::LIST_CTRL);
    ASSERT_EQ(list.GetColumnCount(), 25);
    wxListItem last;
    // The mask tells GetColumn which parts of the item to fill in; without the text bit the label
    // could come back empty.
    last.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(24, last);
    EXPECT_EQ(last.GetText(), "licence plate");

    // A row has to be in the list before the rebuild, or the count of 0 below would prove nothing
    // about dropping rows.
    dynamic_cast<ovu::VehicleList&>(list).insert_top("row");
    dynamic_cast<ovu::VehicleList&>(list).publish(1, std::nullopt);
    // The binding is a reference, so this writes into the window's own map: the two named tags are
    // switched on and the rest off. set_properties must run afterwards for the columns to follow.
    // One column for wim-ts and six for wim-temps make the 7 expected.
    for (auto& [tag, shown] : window->all_tags) shown = tag == "wim-temps" || tag == "wim-ts";
    window->set_properties();
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(list.GetColumnCount(), 7);  // wim-ts, temp 1 .. temp 6
    wxListItem first;
    first.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(1, first);
    EXPECT_EQ(first.GetText(), "temp 1");
}

TEST_F(ZelvoOvWidgetsTest, KeysSelectPagesAndSpaceInTheListOpensTheLane) {
    window->Show();
    window->Raise();
    // Simulated keys go to whatever window has the keyboard focus, so the window must be shown,
    // raised and its events handled before the first key is sent.
    pump_events(20);
    auto& pages = named<wxNotebook>(consts::NOTEBOOK_MAIN);
    wxUIActionSimulator sim;
    // M comes last because page 0 is where it leads: after S has selected page 2, arriving at 0
    // takes a real change of page.
    const std::pair<int, int> keys[] = {{'C', 1}, {'S', 2}, {'M', 0}};
    for (const auto& [key, page] : keys) {
        window->SetFocus();
        pump_events(10);
        sim.Char(key, wxMOD_ALT);
        pump_events(20);
        EXPECT_EQ(pages.GetSelection(), page) << static_cast<char>(key);
    }
    auto& list = named<wxListCtrl>(consts::LIST_CTRL);
    dynamic_cast<ovu::VehicleList&>(list).insert_top("1");
    dynamic_cast<ovu::VehicleList&>(list).publish(1, std::nullopt);
    // The second argument says which state bits to change, the first what to set them to. The row
    // is both selected and focused, so a command that asks for either finds it.
    list.SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list.SetFocus();
    pump_events(10);
    sim.Char(WXK_SPACE);
    pump_events(20);
    // logged gives the index of the matching record, negative when there is none, so this message
    // is the proof that the key reached the command.
    EXPECT_GE(logged("No camera/lane found for vehicle on lane"), 0)
        << "Space did not reach the vehicle list's command";
}

TEST_F(ZelvoOvWidgetsTest, CloseStopsThePollAndLogsWhatIsStillOpen) {
    // Copied before Close, so that the flag can be read without going through the window again.
    const auto shared = window->shared;
    window->Close();
    EXPECT_TRUE(shared->stop_threads);
    // No events are pumped between Close and these lookups, so both records must be written before
    // Close returns.
    const int threads = logged("Running threads: [MainThread");
    const int windows = logged("Open windows: ");
    // Both must be found before the index is used to read the record below.
    ASSERT_GE(threads, 0);
    ASSERT_GE(windows, 0);
    EXPECT_NE(capture->records()[windows].message.find("'zelvo_ov'"), std::string::npos);
    // wxWidgets puts off deleting a closed top-level window until events are handled, so the
    // lookup by name comes after the pump.
    pump_events();
    EXPECT_EQ(shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME), nullptr);
}

}  // namespace
