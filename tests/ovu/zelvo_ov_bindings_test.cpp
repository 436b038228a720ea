// The window's long-lived bindings and its page shortcuts.
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <iostream>

#include "main_window_fixture.h"
#include "ovu/statistics_list.h"
#include "ovu/vehicle_list.h"
#include "shared_ui/notebook.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;

// The pages added here nest one notebook in another. Page events travel up through parent windows,
// so the nested tabs can show whether a handler checks which notebook an event came from.
class BindingsTest : public MainWindowFixture {
  protected:
    wxNotebook& modules() { return named<wxNotebook>(consts::X_MODULES); }
    // A page of the modules notebook holding a lane notebook with two tabs.
    wxNotebook* add_page_with_lanes(const char* name) {
        // wxNotebook needs its pages to be its own children, and as their parent it also deletes
        // them. The name serves both as window name and as tab text.
        auto* page = new wxPanel(&modules(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, name);
        auto* lanes = new shared_ui::Notebook(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                              consts::LANE_MODULES);
        lanes->AddPage(new wxPanel(lanes), "Lane 1");
        lanes->AddPage(new wxPanel(lanes), "Lane 2");
        modules().AddPage(page, name);
        return lanes;
    }
};

TEST_F(BindingsTest, PageChangesReachTheModulesHandlersOnlyFromTheModulesNotebook) {
    open();
    auto* lanes = add_page_with_lanes("rcv_1");
    add_page_with_lanes("cam_1");
    // Adding and selecting pages may itself fire page events, so these are pumped out before
    // recording starts.
    modules().SetSelection(0);
    pump_events();
    record_commands();

    // Changes in the outer notebook and in the nested lane notebook send the same kind of event as
    // the modules notebook, yet no modules handler may run.
    named<wxNotebook>(consts::NOTEBOOK_MAIN).SetSelection(2);
    named<wxNotebook>(consts::NOTEBOOK_MAIN).SetSelection(1);
    lanes->SetSelection(1);
    pump_events();
    EXPECT_TRUE(calls.empty());

    modules().SetSelection(1);
    pump_events();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"before_change_modules_page 0->1", "change_modules_page"}));
    calls.clear();
    modules().SetSelection(1);  // already selected: no change at all
    pump_events();
    EXPECT_TRUE(calls.empty());
}

TEST_F(BindingsTest, ToggleListCanvasAndClose) {
    open();
    record_commands();
    auto& toggle = named<wxToggleButton>(consts::BTN_MONITOR);
    wxCommandEvent clicked(wxEVT_TOGGLEBUTTON, toggle.GetId());
    clicked.SetEventObject(&toggle);
    // The event is made by hand and handled before this call returns. Its event object is set
    // because a click on the real button would carry it too.
    toggle.ProcessWindowEvent(clicked);

    auto& list = named<ovu::VehicleList>(consts::LIST_CTRL);
    if (list.GetColumnCount() == 0) list.InsertColumn(0, "c");
    // Each row goes in at the top, so "a" ends up in row 0 and "b" in row 1, the row selected
    // below.
    list.insert_top("b");
    list.insert_top("a");
    list.publish(2, std::nullopt);
    list.select(1);
    pump_events();

    auto& canvas = named<wxWindow>(consts::CANVAS);
    wxSizeEvent resized(wxSize(300, 200), canvas.GetId());
    resized.SetEventObject(&canvas);
    canvas.ProcessWindowEvent(resized);
    wxMouseEvent pressed(wxEVT_LEFT_DOWN);
    pressed.SetEventObject(&canvas);
    canvas.ProcessWindowEvent(pressed);

    // A selection in another list control reaches nothing.
    auto& zlvstat = named<ovu::StatisticsList>(consts::LIST_CTRL_ZLVSTAT);
    zlvstat.InsertColumn(0, "x");
    zlvstat.append_rows({{"z", ""}});
    zlvstat.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pump_events();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"on_toggle_monitor", "on_list_ctrl_vehicles_select 1",
                                        "draw_modules", "on_canvas_click"}));

    // Taken before Close() so that stop_threads can be read without going through the window.
    const auto shared = window->shared;
    window->Close();
    // Checked before the events are pumped: the flag must be set during Close() itself, not when
    // the window is deleted later.
    EXPECT_TRUE(shared->stop_threads);
    pump_events();
    EXPECT_EQ(shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME), nullptr);
    // The window is gone by now, so the fixture's pointer must not keep pointing at it.
    window = nullptr;
}

TEST_F(BindingsTest, DraggingTheSashRedrawsTheGraph) {
    open();
    window->Show();
    named<wxNotebook>(consts::NOTEBOOK_MAIN).SetSelection(1);
    pump_events(10);
    record_commands();
    window->splitter_vertical->SetSashPosition(300);
    pump_events(10);
    // A lower bound, since one move of the sash may lead to several redraws.
    EXPECT_GE(std::count(calls.begin(), calls.end(), "draw_modules"), 1);
}

TEST_F(BindingsTest, AltKeysSelectThePages) {
    open();
    record_commands();
    window->Show();
    window->Raise();
    pump_events(20);
    auto& pages = named<wxNotebook>(consts::NOTEBOOK_MAIN);
    wxUIActionSimulator sim;
    // The second C starts from page 2, so it proves a real change. It also leaves page 1 selected,
    // so that Alt+M has to move to page 0.
    const std::pair<int, int> keys[] = {{'C', 1}, {'S', 2}, {'C', 1}};
    for (const auto& [key, page] : keys) {
        // Simulated keys go to whatever has the keyboard focus, so it is set again before each
        // one.
        window->SetFocus();
        pump_events(10);
        sim.Char(key, wxMOD_ALT);
        pump_events(20);
        EXPECT_EQ(pages.GetSelection(), page) << static_cast<char>(key);
    }
    // Alt+M is also the mnemonic of "&Menu": report which of the two acts.
    int menus_opened = 0;
    window->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menus_opened;
        // Skipping lets the menu open as usual; the handler just counts.
        event.Skip();
    });
    window->SetFocus();
    pump_events(10);
    sim.Char('M', wxMOD_ALT);
    pump_events(20);
    std::cout << "Alt+M: page " << pages.GetSelection() << ", menus opened " << menus_opened
              << std::endl;
    EXPECT_EQ(pages.GetSelection(), 0) << "the shortcut table lost Alt+M to the menu bar";
    if (menus_opened > 0) {  // close a menu the mnemonic may have opened
        sim.Char(WXK_ESCAPE);
        pump_events(10);
    }
    // Redraws are allowed here, because showing a page may paint the canvas. Anything else means
    // that the main notebook's events reached a modules handler.
    for (const auto& call : calls)
        EXPECT_EQ(call, "draw_modules") << "a main notebook page change reached a modules handler";
}

}  // namespace
