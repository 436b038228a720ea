/*
 * Shows the photo offsets of one lane in a text box beside a drawing. The text in the box is the
 * state the rest works from: init_lane fills it from either configuration form, and do_to_xml and
 * lane_to_toml read it back when the page is saved. Each change of the text passes through
 * on_camera_focus, which colours the box and asks for a new drawing. The constructor must have
 * built the box and set the defaults before init_lane runs.
 */
#include "modules/camera_lane.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include "helpers/consts.h"
#include "helpers/lane_schematic.h"
#include "helpers/validators.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::camera_lane {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;
namespace ls = helpers::lane_schematic;
namespace toml = vorpel_helpers::toml;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char OFFSETS_TOOL_TIP[] =
    "Defines offsets in meters between capture event and camera's photo (may be negative). "
    "Multiple offsets should be comma separated.";

}  // namespace

CameraLanePanel::CameraLanePanel(wxWindow* notebook, const std::string& module_name)
    : Base(module_name) {
    create_window(notebook);
    // on_camera_focus finds this panel by its name. Both handlers are bound before the layout, so
    // the first size event already reaches resize_space.
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        consts::CAM_LANE_GRAPHIC);
    panel->Bind(wxEVT_SIZE, [this](wxSizeEvent&) { resize_space(); });
    panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { on_paint(); });

    auto* main_sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* drawing = new wxBoxSizer(wxHORIZONTAL);
    // The key of the offsets box follows the form the tab is made for.
    const char* offsets_key = form_4() ? consts::X0_CAM_FOCUS_V4 : consts::X0_OFFSET;
    auto* box = ui::make_static_box(this, "Camera settings");
    // The key becomes the box's window name, which offsets_box and init_lane search for.
    ui::add_sizers(box, {ui::make_text_ctrl(this, box, "Offsets (m):", offsets_key,
                                            handler(&CameraLanePanel::on_camera_focus),
                                            {.tool_tip = OFFSETS_TOOL_TIP})});
    ui::add_group_boxes(main_sizer, {box});
    // Proportion 0 keeps the line at its own width; the panel, with 1, takes the space that is
    // left.
    drawing->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
                 wxSizerFlags(0).Expand());
    drawing->Add(panel, wxSizerFlags(1).Expand());
    main_sizer->Add(drawing, wxSizerFlags(1).Expand());
    SetSizer(main_sizer);
    Layout();
    // Both keys get the default, because the box carries one or the other depending on the form.
    defaults = {{consts::X0_CAM_FOCUS_V4, "0"}, {consts::X0_OFFSET, "0"}};
}

wxWindow* CameraLanePanel::offsets_box() const {
    // Either key: a tab built under one form keeps working after the form changed.
    if (wxWindow* box = find_control(consts::X0_CAM_FOCUS_V4)) return box;
    return find_control(consts::X0_OFFSET);
}

std::vector<std::string> CameraLanePanel::get_offsets() const {
    auto* box = dynamic_cast<wxTextCtrl*>(offsets_box());
    // Without a box the lane counts as having the single offset 0.
    if (box == nullptr) return {"0"};
    return ls::offset_entries(from_wx(box->GetValue()));
}

void CameraLanePanel::on_camera_focus(wxCommandEvent& event) {
    on_list_box(event);
    // Refresh only queues the repaint; on_paint runs later. An invalid list is repainted too, not
    // just coloured red.
    if (wxWindow* graphic = find_control(consts::CAM_LANE_GRAPHIC)) graphic->Refresh();
}

// Keys are window names, and a value is either a table of positions, which is joined into one
// text, or a single value such as "0,5", shown as it is. An unknown key is logged and skipped
// without stopping the rest. second_glance must be filled before this call, or no caption is
// marked.
void CameraLanePanel::init_lane(const std::optional<TOMLTable>& ctrl_data) {
    if (!ctrl_data || ctrl_data->empty()) {
        init();  // the defaults: "0"
        return;
    }
    for (const auto& entry : *ctrl_data) {
        auto* box = dynamic_cast<wxTextCtrl*>(find_control(entry.key));
        // Either offsets key reaches the box, whichever form it was built under.
        if (box == nullptr &&
            (entry.key == consts::X0_CAM_FOCUS_V4 || entry.key == consts::X0_OFFSET)) {
            box = dynamic_cast<wxTextCtrl*>(offsets_box());
        }
        if (box == nullptr) {
            page_log().warning("The lane tab " + name + " has no setting " + entry.key +
                               "; its value is not shown.");
            continue;
        }
        std::string text;
        if (entry.value.is_table()) {  // form 4: position -> offset text
            std::vector<std::pair<std::string, std::string>> positions;
            for (const auto& position : entry.value.as_table()) {
                positions.emplace_back(position.key,
                                       helpers::validators::value_text(position.value));
            }
            text = ls::join_positions(positions);
        } else {
            text = helpers::validators::value_text(entry.value);
        }
        box->SetValue(to_wx(text));  // validates and redraws
        if (second_glance.count(entry.key) != 0) {
            // The last argument also turns the camera module's own tab yellow, not just this
            // lane's.
            mark_second_glance(dynamic_cast<wxBookCtrlBase*>(GetParent()), box, true);
        }
    }
}

std::string CameraLanePanel::lane_number() { return extract_lane_num(this).value_or(""); }

// Writes one element per entry, numbered from 1 in the order of the box. An empty entry gets an
// element without text but still uses up its position, so the entries 0, empty and 5 keep
// positions 1, 2 and 3.
void CameraLanePanel::do_to_xml(Element cam_focus, const Keys&, const Keys&) {
    const std::string lane = lane_number();
    int position = 1;
    for (const std::string& entry : get_offsets()) {
        Element element = cam_focus.append(
            consts::X1_LANE, entry.empty() ? std::nullopt : std::optional<std::string>(entry));
        element.set(consts::ATTR_NUM, lane);
        element.set(consts::ATTR_MP, std::to_string(position++));
    }
}

toml::Array CameraLanePanel::lane_to_toml() const {
    auto* box = dynamic_cast<wxTextCtrl*>(offsets_box());
    const std::string text = box != nullptr ? from_wx(box->GetValue()) : std::string();
    const std::string window_name = from_wx(GetName());
    // Splits at the last underscore, so a module name may hold some itself: "cam_1_2" gives module
    // "cam_1" and lane "2". Without an underscore the whole name is the module and the lane is
    // empty.
    const std::size_t underscore = window_name.rfind('_');
    const std::string module =
        underscore == std::string::npos ? window_name : window_name.substr(0, underscore);
    const std::string lane =
        underscore == std::string::npos ? std::string() : window_name.substr(underscore + 1);
    toml::Array list;
    for (std::int64_t offset : ls::offset_list(text, module, lane)) list.push_back(offset);
    return list;
}

}  // namespace modules::camera_lane
