// The notice of filter rules that a configuration set cannot hold.
#include "modules/output.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_documents.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu::documents {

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
