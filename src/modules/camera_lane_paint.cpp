// The lane schematic of a camera lane tab: the ground line, the ADMP marker, one focus point
// per offset with its sight line from the camera, a two-axle vehicle and the camera icon. The
// geometry is helpers::lane_schematic's; this file only draws it.
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/pen.h>

#include "helpers/consts.h"
#include "helpers/exception_report.h"
#include "helpers/lane_schematic.h"
#include "modules/camera_lane.h"
#include "shared_ui/strings.h"
#include "vehicle_schema/vehicle_schema.h"
#include "vorpel_helpers/log.h"

namespace modules::camera_lane {

namespace ls = helpers::lane_schematic;
namespace report = helpers::exception_report;

namespace {

int px(long value) { return static_cast<int>(value); }

// A bitmap of the image's RGB pixels alone: alpha dropped, not blended; no mask.
wxBitmap opaque_bitmap(wxImage image) {
    if (image.HasAlpha()) image.ClearAlpha();
    image.SetMask(false);
    return wxBitmap(image, 24);
}

wxImage camera_icon() {
    wxImage icon;
    {
        wxLogNull quiet;  // the failure is reported below, not in a toolkit box
        icon.LoadFile(shared_ui::to_wx(helpers::consts::CAMERA_IMAGE().string()),
                      wxBITMAP_TYPE_PNG);
    }
    if (!icon.IsOk()) {
        throw std::runtime_error("The camera icon " + helpers::consts::CAMERA_IMAGE().string() +
                                 " cannot be read.");
    }
    return icon.Mirror(true);
}

}  // namespace

void paint_lane(wxDC& dc, const wxSize& size, const std::vector<std::string>& entries) {
    dc.Clear();
    const ls::Schematic s = ls::lane_schematic(size.GetWidth(), size.GetHeight(), entries);

    dc.SetPen(wxPen(*wxBLACK, 4, wxPENSTYLE_SOLID));
    dc.DrawLine(px(s.ground_line.from.x), px(s.ground_line.from.y), px(s.ground_line.to.x),
                px(s.ground_line.to.y));
    dc.SetPen(wxPen(*wxRED, 8));
    dc.DrawCircle(px(s.admp.centre.x), px(s.admp.centre.y), s.admp.radius);
    dc.SetTextForeground(*wxRED);
    dc.DrawText(s.admp_label.text, px(s.admp_label.at.x), px(s.admp_label.at.y));

    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SHORT_DASH));
    for (const ls::Line& line : s.sight_lines)
        dc.DrawLine(px(line.from.x), px(line.from.y), px(line.to.x), px(line.to.y));
    dc.SetPen(wxPen(*wxBLUE, 8));
    for (std::size_t i = 0; i < s.focus_points.size(); ++i) {
        const ls::Circle& point = s.focus_points[i];
        dc.DrawCircle(px(point.centre.x), px(point.centre.y), point.radius);
        dc.SetTextForeground(*wxBLUE);
        dc.DrawText(s.focus_labels[i].text, px(s.focus_labels[i].at.x), px(s.focus_labels[i].at.y));
    }

    const wxImage vehicle =
        vehicle_schema::generate_vehicle_schematic({s.axle_distance}, std::string("L2"))
            .Mirror(true);
    const wxImage icon = camera_icon();
    dc.DrawBitmap(opaque_bitmap(icon), px(s.camera_at.x), px(s.camera_at.y), false);
    dc.DrawBitmap(opaque_bitmap(vehicle), px(s.vehicle_at.x), px(s.vehicle_at.y), false);
}

void CameraLanePanel::paint_pass(wxDC& dc, const wxSize& size) const {
    try {
        paint_lane(dc, size, get_offsets());
    } catch (...) {
        // As the program's exception hook reports what escapes a handler; the next pass tries
        // again.
        vorpel_helpers::log::get_logger().critical(
            report::uncaught_message(report::describe(std::current_exception())));
    }
}

void CameraLanePanel::on_paint() {
    wxPaintDC dc(panel);  // made first: a paint handler must always take its paint DC
    paint_pass(dc, panel->GetClientSize());
}

void CameraLanePanel::resize_space() { panel->Refresh(true); }

}  // namespace modules::camera_lane
