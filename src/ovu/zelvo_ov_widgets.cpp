// The main window's second step: the frame, its named widgets and keys, the port sets, the
// builders; and the close handler.
#include <wx/accel.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <stdexcept>

#include "helpers/consts.h"
#include "helpers/thread_registry.h"
#include "ovu/statistics_list.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/notebook.h"
#include "shared_ui/shape_canvas.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_squares.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr int FRAME_WIDTH = 900;
constexpr int FRAME_HEIGHT = 768;
constexpr char PANE_STATUS[] = "status";

// The name is what later lookups go by: create_window and create_modules_notebook find their panes
// with find_window_by_name, not through stored pointers. The parent owns the panel and deletes it.
wxPanel* named_panel(wxWindow* parent, const char* name) {
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
}

// The separator goes in only once something is in the result: {"a", "b"} gives "[a, b]", and no
// items give "[]".
std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return "[" + out + "]";
}

}  // namespace

// Order matters here. The pages come first because the modules notebook and the canvas look up
// panes that create_configurators_page makes, and run_builders comes last because it passes on the
// splitters and expects the named windows to be in place. A failed Create throws before any child
// window exists.
void ZelvoOv::create_window(wxWindow* parent, const wxString& title, const wxString& name,
                            const wxPoint& pos, long style) {
    if (!Create(parent, wxID_ANY, title, pos, wxSize(FRAME_WIDTH, FRAME_HEIGHT), style, name))
        throw std::runtime_error("The main window could not be created.");
    SetSize(wxSize(FRAME_WIDTH, FRAME_HEIGHT));
    SetBackgroundColour(*wxWHITE);

    auto* notebook = new shared_ui::Notebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                             consts::NOTEBOOK_MAIN);
    create_monitoring_page(notebook);
    create_configurators_page(notebook);
    create_status_page(notebook);
    create_accelerators(notebook);
    create_modules_notebook();

    auto* top_right = shared_ui::find_window_by_name(this, consts::PANE_CONF_TOP_RIGHT);
    new shared_ui::shape_canvas::ShapeCanvas(top_right, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             0, consts::CANVAS);

    // Both sets have the same three keys, so code can switch sets without changing its lookups.
    // The PORT_COMM value is the same in both; the other two differ.
    gv3_ports = {
        {consts::PORT_OUT, "50001"}, {consts::PORT_PIC, "50003"}, {consts::PORT_COMM, "8173"}};
    gv4_ports = {
        {consts::PORT_OUT, "8170"}, {consts::PORT_PIC, "8171"}, {consts::PORT_COMM, "8173"}};

    run_builders();
}

void ZelvoOv::create_monitoring_page(wxWindow* notebook) {
    auto* page = named_panel(notebook, consts::PANE_MONITOR);
    auto* toggle = new wxToggleButton(page, wxID_ANY, "Start Monitoring", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, consts::BTN_MONITOR);
    toggle->Disable();  // until the service first answers the alive poll

    // One fresh id ties the key to the handler: Space in the list raises a menu event with this
    // id, and the Bind below routes it to open_lane. The accelerator table belongs to the list,
    // not the frame, so Space keeps its usual meaning in other controls such as the toggle button.
    open_lane_id = wxWindow::NewControlId();
    auto* list = new VehicleList(page, consts::LIST_CTRL);
    list->Bind(wxEVT_MENU, &ZelvoOv::open_lane, this, open_lane_id);
    wxAcceleratorEntry space(wxACCEL_NORMAL, WXK_SPACE, open_lane_id);
    list->SetAcceleratorTable(wxAcceleratorTable(1, &space));

    named_panel(page, consts::PANE_MONITOR_PHOTO);
    named_panel(page, consts::PANE_MONITOR_SCHEMATIC);
}

void ZelvoOv::create_configurators_page(wxWindow* notebook) {
    // The nesting is horizontal splitter > top pane > vertical splitter > left and right panes,
    // with the bottom pane directly in the horizontal splitter. Nothing is split yet: the panes
    // only get their parents here, and both splitters are kept as members for do_layout.
    splitter_horizontal = new wxSplitterWindow(notebook);
    auto* top = named_panel(splitter_horizontal, consts::PANE_CONF_TOP);
    splitter_vertical = new wxSplitterWindow(top);
    auto* top_left = named_panel(splitter_vertical, consts::PANE_CONF_TOP_LEFT);
    auto* top_right = named_panel(splitter_vertical, consts::PANE_CONF_TOP_RIGHT);
    auto* bottom = named_panel(splitter_horizontal, consts::PANE_CONF_BOTTOM);
    for (wxWindow* pane : {top_left, top_right, bottom}) pane->SetBackgroundColour(*wxWHITE);
    text_ctrl_config = new wxTextCtrl(top_left, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
}

void ZelvoOv::create_status_page(wxWindow* notebook) {
    status_panel = named_panel(notebook, PANE_STATUS);
    zlvstat_list = new StatisticsList(status_panel, consts::LIST_CTRL_ZLVSTAT);
    zlvstat_button = new wxButton(status_panel, wxID_ANY, "Download zlvstat");
    // The handler and the worker hold their own copy of the shared state instead of the frame, so
    // the job does not reach into the window from its thread.
    zlvstat_button->Bind(wxEVT_BUTTON, [state = shared, button = zlvstat_button](wxCommandEvent&) {
        // exchange sets the flag and returns its old value in one step: the first click reads
        // false and goes on, a second one during the job reads true and leaves.
        if (state->zlvstat_job.exchange(true)) return;  // one statistics job at a time
        button->Disable();
        helpers::thread_registry::registry().start("zlvstat", [state] { download_zlvstat(state); });
    });
}

// Page index, key and command id run in parallel: page 0 answers Alt+M, page 1 Alt+C, page 2
// Alt+S. change_tab must not have more elements than keys and entries, which hold three each; a
// new page needs a letter and a larger entries array.
void ZelvoOv::create_accelerators(wxWindow* notebook) {
    static constexpr int keys[] = {'M', 'C', 'S'};
    std::array<wxAcceleratorEntry, 3> entries;
    for (std::size_t page = 0; page < change_tab.size(); ++page) {
        change_tab[page] = wxWindow::NewControlId();
        Bind(
            wxEVT_MENU,
            [notebook_name = from_wx(notebook->GetName()), page, this](wxCommandEvent&) {
                // The notebook is looked up by name at each key press, so no pointer to it is
                // kept. A missing notebook or a page that has not been added makes the key do
                // nothing.
                if (auto* book = shared_ui::find_typed<wxNotebook>(this, notebook_name);
                    book != nullptr && page < book->GetPageCount())
                    book->SetSelection(page);
            },
            change_tab[page]);
        entries[page].Set(wxACCEL_ALT, keys[page], change_tab[page]);
    }
    // Set once after the loop, since a window has one accelerator table and a second call would
    // replace the first.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// Needs the bottom pane, so it must run after create_configurators_page.
void ZelvoOv::create_modules_notebook() {
    auto* bottom = shared_ui::find_window_by_name(this, consts::PANE_CONF_BOTTOM);
    auto* modules = new shared_ui::Notebook(bottom, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                            consts::X_MODULES);
    modules->Bind(wxEVT_LEFT_DCLICK, &ZelvoOv::rename_module, this);

    // AssignImageList, unlike SetImageList, hands the list to the notebook, which deletes it.
    modules->AssignImageList(shared_ui::tab_squares::make_tab_squares());
}

// The default texts are filled in after all the builders, because both text fields must exist by
// the time they are looked up.
void ZelvoOv::run_builders() {
    setup_menu(*this);
    setup_bindings(*this);
    set_properties();
    do_layout(*this, splitter_horizontal, splitter_vertical);
    setup_status_bar(*this);
    shared_ui::require_window<wxTextCtrl>(this, consts::MAIN_SITES)
        .SetValue(consts::DEF_SITES_PATH);
    shared_ui::require_window<wxTextCtrl>(this, consts::MAIN_UPDATE)
        .SetValue(shared_ui::to_wx(consts::DEF_UPDATE_HOST()));
}

void ZelvoOv::on_close(wxCloseEvent& event) {
    // Wakes the polls' waits and ends every socket wait of a worker at once.
    shared->request_stop();
    // Skip only marks the event; the window closes after this handler returns. The logging below
    // therefore still runs with the frame alive and in the window list.
    event.Skip();  // the default processing closes the window
    auto& logger = vorpel_helpers::log::get_logger();
    // The calling thread's name goes first, followed by the workers the registry reports as
    // running at this moment, which may still be reacting to the stop request.
    std::vector<std::string> threads{helpers::thread_registry::current_thread_name()};
    for (auto& name : helpers::thread_registry::registry().running()) threads.push_back(name);
    logger.debug("Running threads: " + join(threads));
    std::vector<std::string> windows;
    for (wxWindow* window : wxTopLevelWindows) {
        // Class name and window name together, so an open About box is logged as "wxDialog
        // 'about'".
        windows.push_back(from_wx(window->GetClassInfo()->GetClassName()) + " '" +
                          from_wx(window->GetName()) + "'");
    }
    logger.debug("Open windows: " + join(windows));
}

}  // namespace ovu
