// The port, picture type and story commands: one text entry dialog each, values kept in the
// service record of the main window only.
#include "frames/on_frames.h"

#include <wx/statusbr.h>

#include "frames/common.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "helpers/validators.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace frames::on_frames {

namespace consts = helpers::consts;
namespace rules = helpers::frame_rules;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

// Shows a text entry dialog with the program icon; the entered text, or nothing on Cancel.
std::optional<std::string> ask_text(ovu::ZelvoOv& ovu, const std::string& message,
                                    const std::string& caption, const std::string& value) {
    wxTextEntryDialog dialog(&ovu, to_wx(message), to_wx(caption), to_wx(value));
    set_program_icon(dialog);
    if (shared_ui::dialogs().show_modal(dialog) != wxID_OK) return std::nullopt;
    return from_wx(dialog.GetValue());
}

void set_field(ovu::ZelvoOv& ovu, int field, const std::string& text) {
    wxStatusBar* bar = ovu.GetStatusBar();
    if (bar != nullptr && field >= 0 && field < bar->GetFieldsCount())
        bar->SetStatusText(to_wx(text), field);
}

std::string status_text(const ovu::ZelvoOv& ovu, const char* key) {
    return ovu.shared->status_dict().text(key);
}

// Stores a trimmed entry (any text) and rewrites its field, also when the dialog is cancelled.
void edit_free_text(ovu::ZelvoOv& ovu, const char* key, const std::string& message,
                    const std::string& caption, int field, const std::string& field_label) {
    if (auto text = ask_text(ovu, message, caption, status_text(ovu, key))) {
        const std::string value(helpers::validators::strip_blanks(*text));
        ovu.shared->update_status([&](ovu::StatusDict& status) { status.set_text(key, value); });
    }
    set_field(ovu, field, field_label + status_text(ovu, key));
}

}  // namespace

void on_port(ovu::ZelvoOv& ovu, const std::string& port_type, int port_index) {
    const auto text = ask_text(ovu, "Please, enter I's " + port_type + " port.",
                               rules::port_caption(port_type), status_text(ovu, port_type.c_str()));
    if (!text) return;
    // Taken as typed: leading zeros stay, blanks make the port invalid.
    if (!helpers::validators::valid_port(*text)) {
        vorpel_helpers::log::get_logger().warning("on_port: Port " + *text + " is invalid");
        return;
    }
    ovu.shared->update_status([&](ovu::StatusDict& status) { status.set_text(port_type, *text); });
    set_field(ovu, port_index, rules::port_label(port_type) + " port: " + *text);
}

void on_picture_type(ovu::ZelvoOv& ovu) {
    edit_free_text(ovu, consts::PIC_TYPE, "Please, enter requested photo type.", "Photo type", 5,
                   "Picture type: ");
}

void on_story(ovu::ZelvoOv& ovu) {
    edit_free_text(ovu, consts::STORY,
                   "Please enter story. Image requests will request that number\nof images "
                   "before and after best image (if they exist).",
                   "Story", 6, "Story: ");
}

}  // namespace frames::on_frames
