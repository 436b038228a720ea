#pragma once
// The page of an aggregation module: how long it waits for matching data, how far apart two
// matching time stamps may lie, and the boss receive module whose records it matches against.
// The boss receive is stored by module name and shown by module label.
#include <wx/combobox.h>

#include <optional>
#include <string>

#include "modules/base.h"

namespace modules::aggregation {

using modules::base::Element;
using modules::base::InitArgs;
using modules::base::Keys;

class AggregationPanel : public modules::base::Base {
  public:
    AggregationPanel(wxWindow* notebook, const std::string& module_name);

    // The boss receive's module name as read from a module element, until the reading of the
    // whole configuration has shown its label in the box and cleared it.
    std::optional<std::string> boss_receive;

    // The box listing the labels a boss receive can be chosen from.
    wxComboBox& boss_box();

    // A configuration set names no boss receive: a form-4 page's choice stays out of one.
    Keys left_out_in(int written_form) const override;

  protected:
    Keys xml_alt_behaviour() const override;
    Keys toml_ignored_tags() const override;

    void do_init(const InitArgs& args) override;
    void do_to_xml(Element module_element, const Keys& alt_behaviour,
                   const Keys& ignored_tags) override;

  private:
    void do_layout();
    // Offers the labels of the receive pages and the other aggregation pages of the modules
    // notebook, in the notebook's order.
    void list_boss_candidates();
};

// A receive page that is being initialised offers itself to every aggregation page of the
// modules notebook: its label is appended to each page's boss receive box.
void add_boss_receive_label(wxWindow* modules_notebook, const wxString& label);

// Whether a module page is a receive page.
bool is_receive_page(wxWindow* window);

}  // namespace modules::aggregation
