#pragma once
// The page of a camera module: how the service reaches one roadside camera, which photos it
// keeps from it, whether the picture module may serve them, and the lanes the camera watches
// with one focus lane tab per lane. The page adapts its controls to the chosen camera type by
// the camera type rules of ovu.conf's Cameras section.
#include <wx/checkbox.h>

#include <map>
#include <string>

#include "modules/base.h"

namespace modules::camera {

using base::Element;
using base::InitArgs;
using base::Keys;
using base::TOMLTable;

class CameraPanel : public base::Base {
  public:
    CameraPanel(wxWindow* notebook, const std::string& module_name);

    std::map<int, wxCheckBox*> lane_checkboxes;  // lane 1..8 -> its check box
    // While true, ticking a lane opens its tab and the focus data is read and written.
    bool lane_details = false;

    // Lane check boxes add and remove tabs only while lane_details is true.
    void on_lanes_checkbox(wxCommandEvent& event) override;
    // Opens the camera's web page through the site system in the default browser.
    void open_camera();

    // ------------------------------------------------------------ camera type rules
    // Disables a control; greys a group box's text boxes; for `lanes` closes every lane tab
    // and clears lane_details.
    void disable_group_box(const std::string& label);
    // `cmd` is a window name, "-" and a value: selects that item or sets that text, then
    // disables the control.
    void default_value(const std::string& cmd);
    // Shows a window and enables its direct children; grey text boxes lose their grey.
    void show_group_box(const std::string& label);
    // Opens the missing tabs of the ticked lanes and sets lane_details.
    void show_lanes();
    // Hides a window; for `lanes` first closes every lane tab and unticks every lane.
    void hide_group_box(const std::string& label);
    // Replaces `defaults` by these five entries and writes them into their controls.
    void set_defaults(const std::string& host, const std::string& port, const std::string& uname,
                      const std::string& pwd, const std::string& pic_type);
    // Resets the page and applies the rules of `cam_name`; an empty name takes the type combo
    // box's text and empties host, port, username and password first. Errors reading or saving
    // ovu.conf reach the caller.
    void select_camera(const std::string& cam_name = "");
    // The type combo box's handler: the rules, then the module graph follows.
    void on_select_camera(wxCommandEvent& event);

  protected:
    Keys init_ignored_tags() const override;
    Keys toml_ignored_tags() const override;
    Keys text_keys() const override;
    Keys kept_keys_rewritten() const override;
    void do_init(const InitArgs& args) override;
    void do_to_xml(Element module_element, const Keys& alt_behaviour,
                   const Keys& ignored_tags) override;
    TOMLTable do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) override;

  private:
    void do_layout();
    void init_from_element(const InitArgs& args);
    void init_from_table(const InitArgs& args);
    void open_table_tabs(const TOMLTable& data, const std::vector<std::string>& lanes);
    std::optional<TOMLTable> focus_of_lane(const Element& element, const std::string& lane,
                                           bool& marked);
    // Puts the page's label in place of its module name in every picture page's list.
    void label_swap();
    // The check box of a lane text ("1".."8"), or nullptr.
    wxCheckBox* lane_box(const std::string& lane) const;
    void close_lane_tabs();
    void apply_rule(const std::string& item);
    // The lane panels in the order they were created.
    std::vector<Base*> lane_panels() const;
    wxWindow* require_control(const std::string& key) const;
};

}  // namespace modules::camera
