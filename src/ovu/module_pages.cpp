/*
 * Finds the parts of the Configurators page and wraps the few actions its commands share. Each
 * lookup first finds the pane that holds the control and searches only inside it, so an equal name
 * elsewhere in the window is not picked up. Page searches walk the notebook afresh on each call,
 * and nothing is cached, so results follow pages being added or removed.
 */
#include "ovu/module_pages.h"

#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include "helpers/consts.h"
#include "modules/base.h"
#include "ovu/module_registry.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/shape_canvas.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu::module_pages {

namespace consts = helpers::consts;
using shared_ui::from_wx;

namespace {

wxWindow& pane(ZelvoOv& ovu, const char* name) {
    return shared_ui::require_window<wxWindow>(&ovu, name);
}

}  // namespace

wxNotebook& notebook(ZelvoOv& ovu) {
    return shared_ui::require_window<wxNotebook>(&pane(ovu, consts::PANE_CONF_BOTTOM),
                                                 consts::X_MODULES);
}

// Notebook pages that are not module pages are skipped, so an index in this list need not equal
// the notebook's page index.
std::vector<Base*> pages(ZelvoOv& ovu) {
    wxNotebook& book = notebook(ovu);
    std::vector<Base*> out;
    out.reserve(book.GetPageCount());
    for (std::size_t i = 0; i < book.GetPageCount(); ++i)
        if (auto* page = dynamic_cast<Base*>(book.GetPage(i))) out.push_back(page);
    return out;
}

// Null when the notebook has no selected page or when that page is not a module page.
Base* current_page(ZelvoOv& ovu) { return dynamic_cast<Base*>(notebook(ovu).GetCurrentPage()); }

// Names are compared exactly, case included; with duplicates the earlier page hides the later
// ones.
Base* page_by_name(ZelvoOv& ovu, const std::string& name) {
    for (Base* page : pages(ovu))
        if (name_of(*page) == name) return page;
    return nullptr;
}

Base* page_by_label(ZelvoOv& ovu, const std::string& label) {
    for (Base* page : pages(ovu))
        if (label_of(*page) == label) return page;
    return nullptr;
}

std::string name_of(const Base& page) { return from_wx(page.GetName()); }
std::string label_of(const Base& page) { return from_wx(page.GetLabel()); }

std::string display_name(const Base& page) {
    return module_registry::display_name_of_class(page.class_name());
}

shared_ui::shape_canvas::ShapeCanvas& canvas(ZelvoOv& ovu) {
    return shared_ui::require_window<shared_ui::shape_canvas::ShapeCanvas>(
        &pane(ovu, consts::PANE_CONF_TOP_RIGHT), consts::CANVAS);
}

shared_ui::shape_canvas::Diagram& diagram(ZelvoOv& ovu) {
    auto& graph = canvas(ovu);
    // Creating the diagram on demand lets callers use the reference without a null check. The
    // canvas takes ownership, so the reference lasts only as long as the canvas keeps this
    // diagram.
    if (graph.GetDiagram() == nullptr)
        graph.SetDiagram(std::make_unique<shared_ui::shape_canvas::Diagram>());
    return *graph.GetDiagram();
}

wxComboBox& combo(ZelvoOv& ovu, const char* name) {
    return shared_ui::require_window<wxComboBox>(&pane(ovu, consts::PANE_CONF_TOP_LEFT), name);
}

// The log line is written before the box opens, so it is there even while the box waits for an
// answer.
void report_error(ZelvoOv& ovu, const std::string& caption, const std::exception& error) {
    vorpel_helpers::log::get_logger().error(caption + ": " + error.what());
    shared_ui::dialogs().message_box(shared_ui::to_wx(error.what()), shared_ui::to_wx(caption),
                                     wxOK | wxICON_ERROR, &ovu);
}

// The book comes from the event, so this works for any book control whose pages are module pages;
// other senders and other pages are ignored.
void clear_second_glance(wxBookCtrlEvent& event) {
    auto* book = dynamic_cast<wxBookCtrlBase*>(event.GetEventObject());
    if (book == nullptr) return;
    if (auto* page = dynamic_cast<Base*>(book->GetCurrentPage())) page->unmark_second_glance(book);
}

}  // namespace ovu::module_pages
