#pragma once
// The custom page: any module held as free text in one editor. In form 4 the text is the
// module element, in form 5 the module table after a `module_type` line. Every write parses
// the text afresh; "Confirm and validate" checks it and renames the page after it. The page
// serves the kind cus and every kind that has no page of its own.
#include <optional>
#include <string>

#include "modules/base.h"

class wxStyledTextCtrl;

namespace modules::custom {

class CustomPanel : public base::Base {
  public:
    CustomPanel(wxWindow* notebook, const std::string& module_name);

    // Checks the text in the current form, renames the page after it and says whether the
    // module is valid; the handler of "Confirm and validate".
    void validate_module();

  protected:
    void do_init(const base::InitArgs& args) override;
    // Appends the text's module children, comments and the text between them; never `name`.
    void do_to_xml(base::Element module_element, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;
    // The text's table; a `module_name` in it renames the page and is taken out.
    base::TOMLTable do_to_toml(const base::Keys& alt_behaviour,
                               const base::Keys& ignored_tags) override;

  private:
    void do_layout();
    wxStyledTextCtrl& editor() const;
    std::string text() const;
    void validate_xml();
    void validate_toml();
    // The window name (and module name) of the page.
    void rename(const std::string& module_name);
    // The page's tab text and own label together.
    void relabel(const std::string& label);
    void redraw_graph();
    // Why `value` cannot be this page's module name; nothing when it can.
    std::optional<std::string> name_fault(const vorpel_helpers::toml::Value* value) const;
};

// Why a form-5 `module_type` cannot name a document (a text of letters, digits, "_" and "-");
// nothing when it can.
std::optional<std::string> module_type_fault(const vorpel_helpers::toml::Value& value);

}  // namespace modules::custom
