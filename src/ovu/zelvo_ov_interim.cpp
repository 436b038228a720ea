// Interim forms of the live-monitoring handlers the main window binds before the monitoring
// exists: each does the least the window needs. Replace each one as its full form arrives.
#include "ovu/zelvo_ov_interim.h"

#include <wx/listctrl.h>

#include "ovu/zelvo_ov.h"
#include "shared_ui/shape_canvas.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace interim {

void add_stand_ins(CommandTargets& t) {
    // Live monitoring.
    t.on_toggle_monitor = [](ZelvoOv&, wxCommandEvent&) {};
    t.on_list_ctrl_vehicles_select = [](ZelvoOv&, wxListEvent&) {};
}

}  // namespace interim

void init_shape_canvas() { shared_ui::shape_canvas::OGLInitialize(); }

void ZelvoOv::open_lane(wxCommandEvent&) {
    vorpel_helpers::log::get_logger().info("Opening a vehicle's camera lane is not available yet.");
}

}  // namespace ovu
