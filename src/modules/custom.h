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

    // The `module_type` of the module table read (form 5), held outside the text: the text's
    // line names the file the module was read from, so that a save puts it back there, and
    // a key cannot stand twice in one text. Nothing when the table had none.
    const vorpel_helpers::toml::Value* own_module_type() const;
    // Puts the held `module_type` back into the page's table, where it stood, once the text's
    // own has been taken out to name the file `conf_name`. While the text still names the file
    // the module was read from, the held value goes back unchanged; once the user has changed
    // that line, the line's value stands in for it, as a changed control replaces a held value.
    void put_back_module_type(base::TOMLTable& table, const std::string& conf_name) const;
    // The window name (and module name) of the page; its tab text stays.
    void rename(const std::string& module_name);

  protected:
    void do_init(const base::InitArgs& args) override;
    // Appends the text's module children, comments and the text between them; never `name`.
    void do_to_xml(base::Element module_element, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;
    // The text's table. A `module_name` in it must be a name no other page bears; it stays in
    // the table, and the page keeps its name: the set builder names the module after it and
    // renames the page only once the set is written or sent.
    base::TOMLTable do_to_toml(const base::Keys& alt_behaviour,
                               const base::Keys& ignored_tags) override;

  private:
    void do_layout();
    wxStyledTextCtrl& editor() const;
    std::string text() const;
    void validate_xml();
    void validate_toml();
    // The page's tab text and own label together.
    void relabel(const std::string& label);
    void redraw_graph();
    // The table read without its `module_type`, which is held instead.
    base::TOMLTable without_own_module_type(const base::TOMLTable& data);
    // Why `value` cannot be this page's module name; nothing when it can.
    std::optional<std::string> name_fault(const vorpel_helpers::toml::Value* value) const;

    struct HeldModuleType {
        vorpel_helpers::toml::Value value;
        std::size_t position;  // among the keys of the table read
    };
    std::optional<HeldModuleType> held_module_type_;
};

// Why a form-5 `module_type` cannot name a document (a text of letters, digits, "_" and "-");
// nothing when it can.
std::optional<std::string> module_type_fault(const vorpel_helpers::toml::Value& value);

}  // namespace modules::custom
