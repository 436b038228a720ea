#pragma once
// The page of an output module, server (kind out) or client (kind ocli) alike: the connection
// settings, and the module's filter rules with the editor that adds and removes them. The
// Server box decides the kind the document writers give the module.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "modules/base.h"

namespace modules::output {

using modules::base::Element;
using modules::base::InitArgs;
using modules::base::Keys;
using modules::base::TOMLTable;

class OutputPanel : public modules::base::Base {
  public:
    OutputPanel(wxWindow* notebook, const std::string& module_name);

    // The Server box was clicked: the connection box follows it.
    void set_server(wxCommandEvent& event);
    // Server state (host emptied and disabled, heartbeat free) or client state (host free,
    // heartbeat unticked and disabled).
    void configure_group_connection(bool is_server);
    // The relation was chosen: no relation empties and disables the related tag.
    void set_sibling(wxCommandEvent& event);

    // The "Add rule" button: the editor's rule goes to the end of the list, in the form of the
    // moment; missing input is refused with a message.
    void add_rule();
    // The "Remove rule" button: the rule line holding the list's insertion point goes.
    void remove_rule();
    // The number of rule lines in the list.
    std::size_t rule_count() const;

    // The filter rules besides, in a configuration set, which holds none.
    Keys left_out_in(int written_form) const override;

    // The "Add/remove rule" group box and the rule list; the page shows, hides and reads them.
    wxStaticBoxSizer* rule_editor = nullptr;
    wxTextCtrl* rule_list = nullptr;

  protected:
    Keys init_ignored_tags() const override;
    Keys xml_ignored_tags() const override;
    Keys toml_ignored_tags() const override;
    Keys text_keys() const override;

    void do_init(const InitArgs& args) override;
    void do_to_xml(Element module_element, const Keys& alt_behaviour,
                   const Keys& ignored_tags) override;
    TOMLTable do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) override;

  private:
    void do_layout();
    void show_rule_editor(bool show);
    // Replaces the rule list; the insertion point ends after the last rule, as appending leaves it.
    void set_rules(const std::string& list);
    std::string rules() const;
    wxTextCtrl& host();
    wxCheckBox& heartbeat();
    wxCheckBox& server();
};

// The "Clear rules" button of `page`: empties its rule list only.
void clear_rules(OutputPanel& page);

// The output pages among `pages` whose rule list holds rules. A configuration set holds no
// filter rules, so a form-5 save or upload goes without them.
std::vector<const OutputPanel*> pages_with_rules(const std::vector<modules::base::Base*>& pages);

}  // namespace modules::output
