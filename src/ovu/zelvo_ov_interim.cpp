// Interim forms of the commands that the main window calls but whose full forms come with the
// module notebook, the documents, the service link and the dialogs. Each does the least the
// window needs: menu items and buttons say they are not available yet, event handlers do
// nothing. Replace each one as its full form arrives.
#include "ovu/zelvo_ov_interim.h"

#include <wx/msgdlg.h>

#include "helpers/consts.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/shape_canvas.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;

namespace interim {

void not_available(ZelvoOv& ovu, const std::string& label) {
    const std::string text = label + ": not available yet.";
    vorpel_helpers::log::get_logger().info(text);
    shared_ui::dialogs().message_box(shared_ui::to_wx(text), "Not available yet",
                                     wxOK | wxICON_INFORMATION, &ovu);
}

namespace {

CommandTargets::Command says(const char* label) {
    return [label](ZelvoOv& ovu) { not_available(ovu, label); };
}

}  // namespace

void add_stand_ins(CommandTargets& t) {
    // Documents.
    t.on_new = says("New");
    t.on_load = says("Load");
    t.on_save = [](ZelvoOv& ovu, bool) { not_available(ovu, "Save"); };
    t.on_template = says("Generate Template");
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
