// Base: second-glance flags. A flag read with a setting is kept and written back; while the
// page is shown it marks the setting's caption and the tab squares yellow.
#include <wx/stattext.h>

#include "modules/base.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::base {

namespace consts = helpers::consts;
using shared_ui::from_wx;

namespace {

// Tab squares are set only on a notebook that holds them; the toolkit asserts otherwise.
void set_tab_square(wxBookCtrlBase* notebook, int page, int state) {
    if (notebook->GetImageCount() > state) notebook->SetPageImage(page, state);
}

bool is_caption(wxWindow* window) { return from_wx(window->GetName().BeforeFirst('_')) == "label"; }

void reset_background(wxWindow* window) {
    window->SetBackgroundColour(wxNullColour);
    window->Refresh();
}

}  // namespace

void Base::save_second_glance(const std::string& tag,
                              const std::vector<std::pair<std::string, std::string>>& attributes) {
    for (const auto& [attribute, value] : attributes) {
        if (attribute == consts::ATTR_GLANCE) second_glance[tag] = value;
    }
}

void Base::add_second_glance(Element el, const std::string& tag) const {
    const auto flag = second_glance.find(tag);
    if (flag != second_glance.end()) el.set(consts::ATTR_GLANCE, flag->second);
}

void Base::mark_second_glance(wxBookCtrlBase* notebook, wxWindow* window, bool lane_ctrl) {
    if (window == nullptr) return;
    if (wxWindow* caption = find_control("label_" + from_wx(window->GetName()))) {
        caption->SetBackgroundColour(*wxYELLOW);
        caption->Refresh();
    }
    const std::optional<int> own_tab = get_page_num(notebook);
    if (!own_tab) return;
    if (lane_ctrl && notebook->GetParent() != nullptr) {
        // The lane notebook sits in a group box of the module page, which is a page of the
        // modules notebook: that notebook, never one of the same name in another window.
        auto* module_page = dynamic_cast<Base*>(notebook->GetParent()->GetParent());
        auto* modules = module_page != nullptr
                            ? dynamic_cast<wxBookCtrlBase*>(module_page->GetParent())
                            : nullptr;
        if (module_page != nullptr && modules != nullptr) {
            if (const auto module_tab = module_page->get_page_num(modules)) {
                set_tab_square(modules, *module_tab, consts::TAB_YELLOW);
            }
        }
    }
    set_tab_square(notebook, *own_tab, consts::TAB_YELLOW);
}

void Base::unmark_second_glance(wxBookCtrlBase* notebook) {
    const std::optional<int> own_tab = get_page_num(notebook);
    if (!own_tab) return;
    for (wxWindow* child : GetChildren()) {
        if (is_caption(child)) reset_background(child);
        for (wxWindow* grandchild : child->GetChildren()) {
            if (is_caption(grandchild)) reset_background(grandchild);
        }
    }
    if (auto* lanes = dynamic_cast<wxBookCtrlBase*>(find_control(consts::LANE_MODULES))) {
        for (size_t i = 0; i < lanes->GetPageCount(); ++i) {
            if (auto* lane = dynamic_cast<Base*>(lanes->GetPage(i))) {
                lane->unmark_second_glance(lanes);
            }
        }
    }
    set_tab_square(notebook, *own_tab, consts::TAB_GREEN);
}

}  // namespace modules::base
