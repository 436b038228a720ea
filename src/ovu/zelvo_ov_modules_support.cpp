#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>

#include "helpers/consts.h"
#include "modules/base.h"
#include "ovu/modules_support.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"

namespace ovu {

namespace consts = helpers::consts;

namespace {

// The modules notebook, found in its own pane: its pages bear names from loaded files, which
// may repeat the names of the window's own controls.
wxNotebook& modules_notebook(ZelvoOv& ovu) {
    auto& bottom = shared_ui::require_window<wxWindow>(&ovu, consts::PANE_CONF_BOTTOM);
    return shared_ui::require_window<wxNotebook>(&bottom, consts::X_MODULES);
}

wxComboBox& log_level_combo(ZelvoOv& ovu) {
    auto& pane = shared_ui::require_window<wxWindow>(&ovu, consts::PANE_CONF_TOP_LEFT);
    return shared_ui::require_window<wxComboBox>(&pane, consts::MAIN_LOG_LEVEL);
}

}  // namespace

void clear_second_glance(wxBookCtrlEvent& event) {
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(event.GetEventObject());
    if (notebook == nullptr) return;
    if (auto* page = dynamic_cast<modules::base::Base*>(notebook->GetCurrentPage()))
        page->unmark_second_glance(notebook);
}

std::string get_module_label(ZelvoOv& ovu, std::optional<std::size_t> index) {
    wxNotebook& notebook = modules_notebook(ovu);
    const int selected = notebook.GetSelection();
    if (!index) {
        if (selected == wxNOT_FOUND) return {};
        index = static_cast<std::size_t>(selected);
    }
    if (*index >= notebook.GetPageCount()) return {};
    return shared_ui::from_wx(shared_ui::tab_labels::label(notebook, *index));
}

int log_level_of_index(int index) { return index < 0 ? 0 : index * 10 + 10; }

int index_of_log_level(int level) {
    // Floor division: C++ division cuts towards zero, which differs below a level of 10.
    const int shifted = level - 10;
    return shifted >= 0 ? shifted / 10 : -((-shifted + 9) / 10);
}

void change_module_log_level(ZelvoOv& ovu) {
    auto* page = dynamic_cast<modules::base::Base*>(modules_notebook(ovu).GetCurrentPage());
    if (page == nullptr) return;  // no page: the level has nowhere to go
    page->i_log_level = log_level_of_index(log_level_combo(ovu).GetSelection());
}

void use_global_log_levels(ZelvoOv& ovu, wxCommandEvent& event) {
    auto* box = dynamic_cast<wxCheckBox*>(event.GetEventObject());
    const bool checked = box != nullptr ? box->IsChecked() : event.IsChecked();
    log_level_combo(ovu).Enable(!checked);
}

}  // namespace ovu
