// The notices before a save or upload: pages written in the other form, and filter rules
// that a configuration set cannot hold.
#include <algorithm>

#include "modules/base.h"
#include "modules/output.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_documents.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu::documents {

namespace {

std::string form_text(int form) {
    return form == 4 ? "form 4 (one XML document)" : "form 5 (a configuration set)";
}

}  // namespace

void tell_form_change(ZelvoOv& ovu, int written_form, const std::string& written) {
    const auto pages = module_pages::pages(ovu);
    const auto other =
        std::find_if(pages.begin(), pages.end(), [&](const modules::base::Base* page) {
            return (page->form() == 4) != (written_form == 4);
        });
    if (other == pages.end()) return;
    const std::string text =
        "The modules on the pages were made for configuration " + form_text((*other)->form()) +
        ", but " + written + " is written in " + form_text(written_form) +
        ", the form in use now. Their settings are carried over; if a module cannot be written "
        "in that form, nothing is written and the module is named.";
    vorpel_helpers::log::get_logger().warning(text);
    shared_ui::dialogs().message_box(shared_ui::to_wx(text), FORM_CHANGE_CAPTION,
                                     wxOK | wxICON_WARNING, &ovu);
}

void tell_rules_left_out(ZelvoOv& ovu, const std::string& left_out_of) {
    const auto pages = modules::output::pages_with_rules(module_pages::pages(ovu));
    if (pages.empty()) return;
    std::string text =
        "A configuration set holds no filter rules, so the filter rules of these "
        "output modules are left out of " +
        left_out_of + ":\n";
    for (const modules::output::OutputPanel* page : pages) {
        const std::string name = module_pages::name_of(*page);
        const std::string label = module_pages::label_of(*page);
        text += "\n" + (label == name ? name : label + " (" + name + ")");
    }
    vorpel_helpers::log::get_logger().warning(text);
    shared_ui::dialogs().message_box(shared_ui::to_wx(text), RULES_LEFT_OUT_CAPTION,
                                     wxOK | wxICON_WARNING, &ovu);
}

}  // namespace ovu::documents
