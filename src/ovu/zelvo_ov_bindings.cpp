// The main window's long-lived bindings. Command events of the monitor toggle, the modules
// notebook and the vehicle list reach the window by propagation and are filtered by the id of
// their source; size and mouse events do not propagate, so those are bound on the canvas.
#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/tglbtn.h>

#include "helpers/consts.h"
#include "ovu/command_targets.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"

namespace ovu {

namespace consts = helpers::consts;
using shared_ui::require_window;

void setup_bindings(ZelvoOv& ovu) {
    auto& main = require_window<wxWindow>(&ovu, consts::NOTEBOOK_MAIN);
    auto& monitoring = require_window<wxWindow>(&main, consts::PANE_MONITOR);
    auto& toggle = require_window<wxWindow>(&monitoring, consts::BTN_MONITOR);
    auto& list = require_window<wxWindow>(&monitoring, consts::LIST_CTRL);
    auto& top_right = require_window<wxWindow>(&ovu, consts::PANE_CONF_TOP_RIGHT);
    auto& canvas = require_window<wxWindow>(&top_right, consts::CANVAS);
    auto& bottom = require_window<wxWindow>(&ovu, consts::PANE_CONF_BOTTOM);
    auto& modules = require_window<wxWindow>(&bottom, consts::X_MODULES);

    ovu.Bind(wxEVT_CLOSE_WINDOW, &ZelvoOv::on_close, &ovu);
    ovu.Bind(
        wxEVT_TOGGLEBUTTON,
        [&ovu](wxCommandEvent& event) { command_targets().on_toggle_monitor(ovu, event); },
        toggle.GetId());
    ovu.Bind(
        wxEVT_NOTEBOOK_PAGE_CHANGING,
        [&ovu](wxBookCtrlEvent& event) {
            command_targets().before_change_modules_page(ovu, event);
        },
        modules.GetId());
    ovu.Bind(
        wxEVT_NOTEBOOK_PAGE_CHANGED,
        [&ovu](wxBookCtrlEvent&) { command_targets().change_modules_page(ovu); }, modules.GetId());
    canvas.Bind(wxEVT_SIZE, [&ovu](wxSizeEvent&) { command_targets().draw_modules(ovu); });
    canvas.Bind(wxEVT_LEFT_DOWN,
                [&ovu](wxMouseEvent& event) { command_targets().on_canvas_click(ovu, event); });
    ovu.Bind(
        wxEVT_LIST_ITEM_SELECTED,
        [&ovu](wxListEvent& event) { command_targets().on_list_ctrl_vehicles_select(ovu, event); },
        list.GetId());
}

}  // namespace ovu
