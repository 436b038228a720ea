// Downstream links of the current module: the "Add downstream:" and "Remove downstream:"
// combos. Entries show module labels and carry the module name as client data, so a link goes
// by the name even where two pages share a label.
#include <wx/combobox.h>
#include <wx/msgdlg.h>

#include "helpers/consts.h"
#include "modules/base.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using modules::base::Base;
using shared_ui::from_wx;
using shared_ui::to_wx;
using namespace module_pages;

namespace {

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

// The combo owns the client data object and deletes it when the entry is cleared, so no caller
// frees it.
void append(wxComboBox& combo, const std::string& label, const std::string& name) {
    combo.Append(to_wx(label), new wxStringClientData(to_wx(name)));
}

// The module name behind the chosen entry; empty when nothing is chosen.
std::string chosen_name(wxComboBox& combo) {
    const int index = combo.GetSelection();
    if (index == wxNOT_FOUND) return {};
    // An entry without string client data gives null here and so an empty name, which callers
    // treat like no choice.
    auto* data =
        dynamic_cast<wxStringClientData*>(combo.GetClientObject(static_cast<unsigned>(index)));
    return data != nullptr ? from_wx(data->GetData()) : std::string{};
}

// Adds the chosen module to the current page's downstream set. Without a current page or a choice
// it does nothing; a label already in the remove list ends in a message box with the set
// unchanged.
void link_chosen(ZelvoOv& ovu) {
    auto& add = combo(ovu, consts::MAIN_ADD);
    auto& remove = combo(ovu, consts::MAIN_REMOVE);
    Base* current = current_page(ovu);
    const std::string name = chosen_name(add);
    if (current == nullptr || name.empty()) return;
    const wxString label = add.GetValue();
    for (unsigned i = 0; i < remove.GetCount(); ++i) {
        if (remove.GetString(i) != label) continue;
        shared_ui::dialogs().message_box("Module " + remove.GetString(i) +
                                             " is already downstream of " +
                                             to_wx(label_of(*current)) + "!",
                                         "Can't add downstream module.", wxOK, &ovu);
        return;
    }
    if (page_by_name(ovu, name) == nullptr) {
        // The page took another name since the list was made (a custom page renames itself).
        logger().error("Module " + name + " chosen as downstream module does not exist any more.");
        // Refilling both combos drops the outdated entry, so the user can choose again from the
        // present names.
        ovu.populate_add_downstream_combo();
        ovu.populate_remove_downstream_combo();
        return;
    }
    // The set must change before the combos are refilled and the graph is drawn, since both fills
    // read it. It holds names, not page pointers.
    current->downstream_modules.insert(name);
    ovu.populate_add_downstream_combo();
    ovu.populate_remove_downstream_combo();
    ovu.draw_modules();
}

void unlink_chosen(ZelvoOv& ovu) {
    auto& remove = combo(ovu, consts::MAIN_REMOVE);
    Base* current = current_page(ovu);
    // A copy of the name is needed: refilling the combo deletes the client data it came from.
    const std::string name = chosen_name(remove);
    if (current == nullptr || name.empty()) return;
    current->downstream_modules.erase(name);
    ovu.populate_add_downstream_combo();
    ovu.populate_remove_downstream_combo();
    ovu.draw_modules();
}

}  // namespace

// Offers each page except the current one and those already linked. With pages A, B and C, A
// current and B downstream of A, this combo lists C and the remove combo lists B. Without a
// current page it stays empty.
void ZelvoOv::populate_add_downstream_combo() {
    auto& add = combo(*this, consts::MAIN_ADD);
    add.Clear();
    if (Base* current = current_page(*this)) {
        for (Base* page : pages(*this)) {
            const std::string name = name_of(*page);
            if (page == current || current->downstream_modules.contains(name)) continue;
            append(add, label_of(*page), name);
        }
    }
    add.Refresh();
}

void ZelvoOv::populate_remove_downstream_combo() {
    auto& remove = combo(*this, consts::MAIN_REMOVE);
    remove.Clear();
    if (Base* current = current_page(*this)) {
        for (const auto& name : current->downstream_modules) {
            Base* page = page_by_name(*this, name);
            if (page == nullptr) {
                // The name is only left out of the list; it stays in the downstream set, so each
                // refill logs it again.
                logger().error("Module " + name +
                               " that is defined in downstream modules does not exist!");
                continue;
            }
            append(remove, label_of(*page), name);
        }
    }
    remove.Refresh();
}

// Stops standard exceptions from leaving the event handler. A failure after the insert, for
// example while drawing, is reported but the link remains.
void ZelvoOv::add_downstream_module() {
    try {
        link_chosen(*this);
    } catch (const std::exception& error) {
        report_error(*this, "Adding downstream module failed", error);
    }
}

// Handles failures in the same way: once the name is erased, a later error does not bring the link
// back.
void ZelvoOv::remove_downstream_module() {
    try {
        unlink_chosen(*this);
    } catch (const std::exception& error) {
        report_error(*this, "Removing downstream module failed", error);
    }
}

}  // namespace ovu
