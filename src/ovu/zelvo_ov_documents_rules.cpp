// The notices before a save or upload: pages written in the other form, and filter rules
// that a configuration set cannot hold.
#include <string>
#include <vector>

#include "helpers/left_out.h"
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

// Only 4 reads as the XML form; every other number reads as the set, the same split
// `confirm_form_change` uses to compare forms.
std::string form_text(int form) {
    return form == 4 ? "form 4 (one XML document)" : "form 5 (a configuration set)";
}

// "Label (name)", or the name alone when the label is the name.
std::string shown_name(const modules::base::Base& page) {
    const std::string name = module_pages::name_of(page);
    const std::string label = module_pages::label_of(page);
    return label == name ? name : label + " (" + name + ")";
}

}  // namespace

// Works in two passes: the first finds pages of the other form and decides whether to ask at all,
// the second goes over every page to list the losses. Lead, list and closing stay separate strings
// up to the dialog call.
bool confirm_form_change(ZelvoOv& ovu, int written_form, FormChangeTarget target) {
    const bool written_4 = written_form == 4;
    std::vector<const modules::base::Base*> others;
    // Both sides are reduced to "form 4 or not": with `written_form` 5, a page of form 4 gives
    // true != false and is kept, a page of form 5 is passed over.
    for (const modules::base::Base* page : module_pages::pages(ovu))
        if ((page->form() == 4) != written_4) others.push_back(page);
    if (others.empty()) return true;
    // The first page can speak for all: everything in `others` lies on the same side of the form 4
    // test, so `form_text` gives the same words for each.
    std::string text = "The modules on the pages were made for configuration " +
                       form_text(others.front()->form()) + ", but ";
    std::string closing;
    switch (target) {
        case FormChangeTarget::saved_file:
            text += "the saved file is written in " + form_text(written_form) +
                    ", the form in use now.";
            closing = "OK writes the file; Cancel writes nothing.";
            break;
        case FormChangeTarget::template_:
            text += "the template is always written as a configuration set (form 5).";
            closing = "OK writes the template; Cancel writes nothing.";
            break;
        case FormChangeTarget::upload:
            text +=
                "the upload is written in " + form_text(written_form) + ", the form in use now.";
            closing = "OK sends the configuration; Cancel sends nothing.";
            break;
    }
    // Every page, not only those of the other form: an output page of either form loses its
    // filter rules in a configuration set.
    const std::vector<modules::base::Base*> pages = module_pages::pages(ovu);
    std::vector<helpers::left_out::Module> losses;
    for (modules::base::Base* page : pages) {
        // The set lookup says nothing about form 4, hence the `written_4` guard. A module left out
        // whole is marked by the flag, with no keys listed.
        if (!written_4 && left_out_of_set(ovu, *page))
            losses.push_back({shown_name(*page), {}, true});
        else
            losses.push_back({shown_name(*page), page->left_out_in(written_form), false});
    }
    // The global loss differs by direction: XML drops entries of the kept global document, a set
    // drops the update host.
    const helpers::left_out::Global global =
        written_4 ? helpers::left_out::Global{"global.toml", global_keys_left_out_of_xml(ovu)}
                  : global_fields_left_out_of_set(ovu);
    std::string list;
    for (const std::string& line : helpers::left_out::lines(losses, pages.size(), global))
        list += (list.empty() ? "" : "\n") + line;
    const std::string written = written_4 ? "form 4" : "form 5";
    // An empty list still leads to the box, since the change of form itself needs the user's
    // consent.
    if (list.empty())
        text += " Nothing they hold is left out.";
    else
        text += " These modules and settings have no place in " + written + " and are left out:";
    const wxString lead = shared_ui::to_wx(text), listed = shared_ui::to_wx(list),
                   ending = shared_ui::to_wx(closing);
    // Logged before the box opens, so the record exists even when the user cancels.
    vorpel_helpers::log::get_logger().warning(
        shared_ui::from_wx(shared_ui::list_box_text(lead, listed, ending)));
    return shared_ui::dialogs().list_box(lead, listed, ending, FORM_CHANGE_CAPTION,
                                         wxOK | wxCANCEL | wxICON_WARNING, &ovu) == wxOK;
}

void tell_rules_left_out(ZelvoOv& ovu, const std::string& left_out_of) {
    const auto pages = modules::output::pages_with_rules(module_pages::pages(ovu));
    if (pages.empty()) return;
    std::string text =
        "A configuration set holds no filter rules, so the filter rules of these "
        "output modules are left out of " +
        left_out_of + ":\n";
    // Each name brings its own line break; with the one ending the sentence this leaves a blank
    // line before the first name.
    for (const modules::output::OutputPanel* page : pages) text += "\n" + shown_name(*page);
    vorpel_helpers::log::get_logger().warning(text);
    shared_ui::dialogs().message_box(shared_ui::to_wx(text), RULES_LEFT_OUT_CAPTION,
                                     wxOK | wxICON_WARNING, &ovu);
}

}  // namespace ovu::documents
