#pragma once
// One focus lane tab of a camera page: the lane's focus offsets in whole metres as one
// comma-separated text, checked as typed, drawn as a lane schematic, and converted to the
// form-4 `lane` elements and the form-5 list of whole numbers.
#include <wx/dc.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "modules/base.h"

namespace modules::camera_lane {

using base::Element;
using base::Keys;
using base::TOMLTable;

class CameraLanePanel : public base::Base {
  public:
    // `module_name` is the camera module's name, "_" and the lane number.
    CameraLanePanel(wxWindow* notebook, const std::string& module_name);

    wxPanel* panel = nullptr;  // the drawing panel `cam_lane_graphic`

    // The entries of the offsets text as typed; "0" alone for an empty text.
    std::vector<std::string> get_offsets() const;
    // Text handler of the offsets box: validates it and redraws the schematic.
    void on_camera_focus(wxCommandEvent& event);
    // Fills the panel; absent or empty data leaves the defaults ("0"). In form 4 the value of
    // `cam_focus` is a table position -> offset text, joined in position order.
    void init_lane(const std::optional<TOMLTable>& ctrl_data) override;
    // The form-5 list: one whole number per entry, empty entries left out; an entry that is no
    // whole number throws helpers::lane_schematic::OffsetError.
    vorpel_helpers::toml::Array lane_to_toml() const;

    // Paint and size handlers of the drawing panel.
    void on_paint();
    void resize_space();
    // One paint pass on `dc` for a drawing area of `size`. Never throws: a failure (an image
    // that cannot be read) is logged as an uncaught exception and what was drawn stays.
    void paint_pass(wxDC& dc, const wxSize& size) const;

  protected:
    // Form 4: one `lane` element per entry, appended to the element given (the page's
    // `cam_focus`).
    void do_to_xml(Element cam_focus, const Keys& alt_behaviour, const Keys& ignored_tags) override;

  private:
    wxWindow* offsets_box() const;
    std::string lane_number();
};

// Draws the lane schematic of `entries` on `dc` for a drawing area of `size`; throws when the
// vehicle or the camera icon cannot be drawn (after the lines and markers are drawn).
void paint_lane(wxDC& dc, const wxSize& size, const std::vector<std::string>& entries);

}  // namespace modules::camera_lane
