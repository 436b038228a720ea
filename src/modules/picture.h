#pragma once
// The page of the picture module: its port, and which camera modules it serves, chosen one
// camera type at a time. Every chosen type has a type box with "Add camera:" and "Remove
// camera:" lists; the served cameras are shown by their labels in the read-only list `cams`.
#include <wx/combobox.h>

#include <optional>
#include <string>
#include <vector>

#include "modules/base.h"

namespace modules::picture {

using base::Element;
using base::InitArgs;
using base::Keys;
using base::TOMLTable;

class PicturePanel : public base::Base {
  public:
    PicturePanel(wxWindow* notebook, const std::string& module_name);

    // Shows the type box of a camera type, making it the first time.
    void add_camera_box(const std::string& camera);
    // Handlers of "Add:" and "Remove:".
    void on_add_camera_type(wxCommandEvent& event);
    void remove_camera_box(wxCommandEvent& event);
    // Handlers of a type box's lists; the combo box is the event's object. The lists are kept
    // filled at all times (GTK offers no arrow to open an empty list); opening one brings it
    // up to date once more.
    void populate_add_name(wxCommandEvent& event);
    void populate_remove_name(wxCommandEvent& event);
    void on_add_name(wxCommandEvent& event);
    void on_remove_name(wxCommandEvent& event);

    // The served-camera list's text, and a change of it.
    std::string cams() const;
    void set_cams(const std::string& text);
    // Every entry `from` becomes `to` (a camera page that got its label).
    void replace_entry(const std::string& from, const std::string& to);
    // Fills the "Add camera:" and "Remove camera:" lists of every type box from the cameras
    // now; a list that already holds its entries is left alone.
    void refresh_camera_lists();

  protected:
    Keys init_ignored_tags() const override;
    Keys xml_ignored_tags() const override;
    Keys toml_ignored_tags() const override;
    void do_init(const InitArgs& args) override;
    void do_to_xml(Element module_element, const Keys& alt_behaviour,
                   const Keys& ignored_tags) override;
    TOMLTable do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) override;

  private:
    // The module pages of the modules notebook in tab order.
    std::vector<base::Base*> module_pages() const;
    // The page an entry stands for: the one with that label, else the one with that name.
    base::Base* page_of_entry(const std::string& entry) const;
    std::optional<std::string> camera_type_of(const std::string& entry) const;
    // What a page stands as in the list: its label, or its name when the label holds a blank.
    std::string entry_of(base::Base* page) const;
    std::string name_to_label(const std::string& module_name) const;
    std::string label_to_name(const std::string& entry) const;
    void add_type_entry(const std::optional<std::string>& type, const std::string& where);
    void set_names(const std::vector<std::optional<std::string>>& names);
    // What "Add camera:" and "Remove camera:" of a type offer.
    std::vector<std::string> cameras_to_add(const std::string& type) const;
    std::vector<std::string> cameras_to_remove(const std::string& type) const;
    // The cameras may have changed while another page was shown.
    void on_book_page_changed(wxBookCtrlEvent& event);

    wxBoxSizer* main_sizer_ = nullptr;
};

// The camera type of a type box's combo box: its box's name without "type_".
std::string get_box_type(wxWindow* combo);

}  // namespace modules::picture
