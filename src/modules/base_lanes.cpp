// Base: lane tabs. One lane panel per active lane in the page's lane notebook, tabs in
// ascending lane order.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/textentry.h>

#include "helpers/validators.h"
#include "modules/base.h"
#include "modules/page_placement.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "shared_ui/tab_squares.h"

namespace modules::base {

namespace consts = helpers::consts;
namespace validators = helpers::validators;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

// The lane number of a tab: the whole number after the last blank of its label.
std::optional<std::int64_t> tab_lane(const wxString& label) {
    return validators::parse_whole_number(from_wx(label.AfterLast(' ')));
}

// Whether the page's data-source control reads "zelvo" (such a source has no lane tabs).
bool source_is_zelvo(wxWindow* typ) {
    if (auto* combo = dynamic_cast<wxComboBox*>(typ)) return combo->GetValue() == "zelvo";
    if (auto* entry = dynamic_cast<wxTextEntryBase*>(typ)) return entry->GetValue() == "zelvo";
    return false;
}

// The lane notebook found under a page by its name; a page without it is a programming error.
wxBookCtrlBase* lane_notebook(wxWindow* found, const std::string& module_name,
                              std::string_view notebook_name) {
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(found);
    if (notebook == nullptr) {
        throw std::runtime_error("The module " + module_name + " has no lane notebook " +
                                 std::string(notebook_name) + ".");
    }
    return notebook;
}

}  // namespace

bool Base::lane_guard() {
    if (lane_panel_class) return true;
    page_log().critical("Module " + class_name() +
                        " has no self.lane_panel_class value set. Calling this without that "
                        "value set makes no sense.");
    return false;
}

void Base::on_lanes_checkbox(wxCommandEvent& event) {
    toggle_lane_tab(event, consts::LANE_MODULES);
}

void Base::toggle_lane_tab(wxCommandEvent& event, std::string_view notebook_name) {
    if (!lane_guard()) return;
    auto* box = dynamic_cast<wxCheckBox*>(event.GetEventObject());
    if (box == nullptr) return;
    const std::string num = from_wx(box->GetLabel());
    if (box->GetValue()) {
        add_lane_tab(notebook_name, num);
    } else {
        remove_lane_tab(notebook_name, num);
    }
    Layout();
    if (GetParent() != nullptr && GetParent()->GetParent() != nullptr) {
        GetParent()->GetParent()->Layout();
    }
}

void Base::add_lane_tab(std::string_view notebook_name, std::string_view num,
                        const std::optional<TOMLTable>& panel_data,
                        const LaneGlance& second_glance_of_lane) {
    if (!lane_guard()) return;
    if (source_is_zelvo(find_control(consts::X0_TYP))) return;
    wxBookCtrlBase* notebook = lane_notebook(find_control(notebook_name), name, notebook_name);
    const auto lane = validators::parse_whole_number(num);
    if (!lane) {
        throw std::invalid_argument("The lane number \"" + std::string(num) +
                                    "\" is not a whole number.");
    }
    // The squares are read from disk; once per lane notebook is enough.
    if (notebook->GetImageList() == nullptr)
        notebook->AssignImageList(shared_ui::tab_squares::make_tab_squares());

    const wxString lane_label = "Lane " + to_wx(num);
    // Before the first tab of a higher lane; a tab of the same lane does not stop the walk.
    size_t index = notebook->GetPageCount();
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        const auto other = tab_lane(shared_ui::tab_labels::label(*notebook, i));
        if (other && *other > *lane) {
            index = i;
            break;
        }
    }
    // The panel joins the notebook as its window is made (see PagePlacement), is selected once
    // it is whole.
    PagePlacement placement(*notebook, index, lane_label, consts::TAB_GREEN);
    Base* panel = nullptr;
    {
        const PageForm own(form());  // a lane tab reads and shows what its page does
        panel = lane_panel_class(notebook, name + "_" + std::string(num));
    }
    panel->second_glance.clear();
    panel->second_glance_text.reset();
    if (const auto* map = std::get_if<GlanceMap>(&second_glance_of_lane)) {
        panel->second_glance = *map;
    } else if (const auto* text = std::get_if<std::string>(&second_glance_of_lane)) {
        panel->second_glance_text = *text;
    }
    if (placement.placed() == panel) {
        notebook->SetSelection(index);
    } else {
        shared_ui::tab_labels::insert_page(*notebook, index, *panel, lane_label, true,
                                           consts::TAB_GREEN);
    }
    panel->init_lane(panel_data);  // the tab is labelled and placed: marks can find it
}

void Base::remove_lane_tab(std::string_view notebook_name, std::string_view num) {
    if (!lane_guard()) return;
    wxBookCtrlBase* notebook = lane_notebook(find_control(notebook_name), name, notebook_name);
    if (const auto index = shared_ui::tab_labels::find_label(*notebook, "Lane " + to_wx(num))) {
        notebook->DeletePage(*index);  // destroys the lane panel and frees its logger
        notebook->SendSizeEvent();
    }
}

std::optional<std::string> Base::extract_lane_num(wxWindow* module) {
    const std::string window_name = from_wx(module->GetName());
    const std::size_t underscore = window_name.rfind('_');
    const std::string tail =
        underscore == std::string::npos ? window_name : window_name.substr(underscore + 1);
    if (validators::is_digits(tail)) return tail;
    const auto* page = dynamic_cast<const Base*>(module);
    const std::string type =
        page != nullptr ? page->class_name() : from_wx(module->GetClassInfo()->GetClassName());
    page_log().critical("Failed to extract lane for module " + window_name + " of type " + type +
                        ".");
    return std::nullopt;
}

}  // namespace modules::base
