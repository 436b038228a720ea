// The main window's layout step: the sizers of the Monitoring, Configurators and Status pages,
// the three group boxes of the Configurators page with their controls, the splitters, and the
// pages of the main notebook.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include <memory>

#include "helpers/consts.h"
#include "ovu/channel_list.h"
#include "ovu/command_targets.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/shape_canvas.h"
#include "shared_ui/strings.h"
#include "shared_ui/ui_methods.h"
#include "vehicle_photos/vehicle_image.h"

namespace ovu {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;
using shared_ui::require_window;
using shared_ui::to_wx;

namespace {

constexpr char TIP_SITES[] =
    "Location where modules save their data. Should be in accordance with ZeLVO-E's file "
    "structure";
constexpr char TIP_UPDATE[] =
    "IP of the update server. Make sure it's correct, if you wish to receive updates.";
constexpr char TIP_LOG_LEVELS[] =
    "If checked, log levels will be set to default when uploading. This should be set after the "
    "site is correctly configured.";
// Compared case-sensitively with the channel list in global_box, so an entry "Stable" would not
// match.
constexpr char STABLE[] = "stable";

// Keeps the order of the input, so item n of a combo filled from the result is entry n of the
// source list. An empty input gives a combo without items.
std::vector<wxString> wx_texts(const std::vector<std::string>& texts) {
    std::vector<wxString> out;
    for (const auto& text : texts) out.push_back(to_wx(text));
    return out;
}

// A combo handler that drops its event and calls one command of the window.
ui::Handler calls(ZelvoOv& ovu, CommandTargets::Command CommandTargets::*command) {
    // The command is looked up through command_targets() at each event, not when the combo is
    // made, so the handler calls whatever the table holds at that moment. The window is captured
    // by reference and must outlive the combo.
    return [&ovu, command](wxCommandEvent&) { (command_targets().*command)(ovu); };
}

// Stacks the toggle, the vehicle list and the graphics row. The toggle keeps its own height
// (proportion 0); the list and the row share the rest one to one, so 600 spare pixels give 300
// each unless a minimum size asks for more.
void layout_monitoring(wxWindow& monitoring) {
    auto& photo = require_window<wxWindow>(&monitoring, consts::PANE_MONITOR_PHOTO);
    auto* sizer_monitor = new wxBoxSizer(wxVERTICAL);
    auto* sizer_monitor_graphics = new wxBoxSizer(wxHORIZONTAL);
    sizer_monitor->Add(&require_window<wxWindow>(&monitoring, consts::BTN_MONITOR), 0, wxEXPAND);
    sizer_monitor->Add(&require_window<wxWindow>(&monitoring, consts::LIST_CTRL), 1, wxEXPAND);
    sizer_monitor->Add(sizer_monitor_graphics, 1, wxEXPAND);
    // Proportion 0 and no expand flag keep the photo pane at its own size; the schematic pane
    // takes the width that is left.
    sizer_monitor_graphics->Add(&photo);
    sizer_monitor_graphics->Add(
        new wxStaticLine(&monitoring, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
        wxEXPAND);
    sizer_monitor_graphics->Add(
        &require_window<wxWindow>(&monitoring, consts::PANE_MONITOR_SCHEMATIC), 1, wxEXPAND);
    // The panel now owns this sizer and, through it, the nested row, so neither is deleted here.
    monitoring.SetSizer(sizer_monitor);
    vehicle_photos::vehicle_image::make_vehicle_image(&photo);
}

// Creates the controls of the Global box and returns its sizer unattached; layout_configurators
// puts it into the column of group boxes. The channel list must be fetched before its combo is
// made, because the items are passed in at creation.
wxStaticBoxSizer* global_box(ZelvoOv& ovu, wxWindow* pane) {
    auto* box = ui::make_static_box(pane, "Global");
    auto* sites = ui::make_text_ctrl(pane, box, "Sites location:", consts::MAIN_SITES, {},
                                     {.tool_tip = TIP_SITES});
    auto* host = ui::make_text_ctrl(pane, box, "Update host:", consts::MAIN_UPDATE, {},
                                    {.tool_tip = TIP_UPDATE});
    // The window waits for the list here, before the rest of the box exists.
    const auto channels = channel_list::update_channels(&ovu);
    auto* channel = ui::make_combo_box(pane, box, "Update channel:", consts::MAIN_CHANNEL, {},
                                       {.choices = wx_texts(channels)});
    // Unlike the combos made through calls(), this handler passes its event on, as the command
    // takes it as an argument.
    auto* log_levels = ui::make_check_box(
        pane, box, "Reset log levels:", consts::MAIN_LOG_LEVELS,
        [&ovu](wxCommandEvent& event) { command_targets().use_global_log_levels(ovu, event); },
        {.tool_tip = TIP_LOG_LEVELS});
    ui::add_sizers(box, {sites, host, channel, log_levels});
    // A read-only combo ignores a value that is not one of its items, so select by item.
    auto* combo = dynamic_cast<wxComboBox*>(ui::get_window(channel));
    // With the channels "beta" and "stable" the search gives 1 and that item is selected. Without
    // "stable", or with an empty list, it gives wxNOT_FOUND and the selection is left as it was.
    if (const int at = combo->FindString(STABLE, true); at != wxNOT_FOUND) combo->SetSelection(at);
    return box;
}

// Both buttons end in on_add_module. "Add" passes no type with the call, while "Make custom" names
// MOD_CUSTOM outright, whatever the combo shows.
wxStaticBoxSizer* new_box(ZelvoOv& ovu, wxWindow* pane) {
    auto* box = ui::make_static_box(pane, "New");
    auto* type = ui::make_combo_box(pane, box, "Module type:", consts::MAIN_NEW_TYPE, {},
                                    {.choices = wx_texts(ovu.registry.display_names())});
    // Starts on the first registered type, so the registry must hold at least one display name by
    // the time the layout runs.
    dynamic_cast<wxComboBox*>(ui::get_window(type))->SetSelection(0);
    auto* buttons = ui::make_button_row(
        box, {{"Add", [&ovu] { command_targets().on_add_module(ovu, std::nullopt); }},
              {"Make custom",
               [&ovu] { command_targets().on_add_module(ovu, std::string(consts::MOD_CUSTOM)); }}});
    ui::add_sizers(box, {type, buttons});
    return box;
}

// The two downstream combos are made without items: their entries depend on the current page and
// carry client data, so populate_add_downstream_combo and populate_remove_downstream_combo fill
// them later. The log levels are the same for each module and are set here once, with none
// selected.
wxStaticBoxSizer* current_module_box(ZelvoOv& ovu, wxWindow* pane) {
    using T = CommandTargets;
    auto* box = ui::make_static_box(pane, "Current module");
    auto* add = ui::make_combo_box(pane, box, "Add downstream:", consts::MAIN_ADD,
                                   calls(ovu, &T::add_downstream_module));
    auto* remove = ui::make_combo_box(pane, box, "Remove downstream:", consts::MAIN_REMOVE,
                                      calls(ovu, &T::remove_downstream_module));
    std::vector<wxString> levels;
    for (auto level : consts::LOG_LEVELS) levels.push_back(to_wx(level));
    auto* level = ui::make_combo_box(pane, box, "Log level:", consts::MAIN_LOG_LEVEL,
                                     calls(ovu, &T::change_module_log_level), {.choices = levels});
    // It describes the current page, so a reader must hear what it shows, nothing else.
    ui::name_after_shown_text(*dynamic_cast<wxComboBox*>(ui::get_window(level)));
    auto* buttons = ui::make_button_row(
        box, {{"Delete", [&ovu] { command_targets().on_delete_module(ovu); }},
              {"Download log", [&ovu] { command_targets().on_download_log(ovu); }}});
    ui::add_sizers(box, {add, remove, level, buttons});
    return box;
}

// Works on nested panes: split_h holds the top pane above the bottom one, the top pane holds
// split_v, and split_v holds the group boxes on the left and the canvas on the right. Each pane
// gets its own sizer, because a sizer places only the children of its own window.
void layout_configurators(ZelvoOv& ovu, wxSplitterWindow* split_h, wxSplitterWindow* split_v) {
    auto& top = require_window<wxWindow>(split_h, consts::PANE_CONF_TOP);
    auto& top_left = require_window<wxWindow>(split_v, consts::PANE_CONF_TOP_LEFT);
    auto& top_right = require_window<wxWindow>(split_v, consts::PANE_CONF_TOP_RIGHT);
    auto& bottom = require_window<wxWindow>(split_h, consts::PANE_CONF_BOTTOM);
    auto& canvas = require_window<shared_ui::shape_canvas::ShapeCanvas>(&top_right, consts::CANVAS);
    auto& modules = require_window<wxWindow>(&bottom, consts::X_MODULES);
    canvas.SetDiagram(std::make_unique<shared_ui::shape_canvas::Diagram>());

    auto* sizer_conf_top = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_conf_top_left = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_conf_group = new wxBoxSizer(wxVERTICAL);
    auto* sizer_pane_conf_top_right = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_conf_notebook = new wxBoxSizer(wxVERTICAL);

    // These calls create the controls, so their order is also the order of creation. The wait for
    // the channel list happens inside the first, before the other two boxes exist.
    auto* sizer_conf_global = global_box(ovu, &top_left);
    auto* sizer_conf_new = new_box(ovu, &top_left);
    auto* sizer_conf_tab = current_module_box(ovu, &top_left);
    ui::add_group_boxes(sizer_conf_group, {sizer_conf_global, sizer_conf_new, sizer_conf_tab});
    // Proportion 1 lets the text pane grow with the column when the sash or the window moves.
    sizer_conf_group->Add(ovu.text_ctrl_config, 1, wxALL | wxEXPAND, 5);
    sizer_conf_top_left->Add(sizer_conf_group, 1, wxEXPAND);

    sizer_pane_conf_top_right->Add(
        new wxStaticLine(&top_right, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
        wxRIGHT | wxEXPAND, 5);
    // No left border here: the line before it already adds 5 pixels on its right, and a second
    // border would make that gap 10.
    sizer_pane_conf_top_right->Add(&canvas, 1, wxBOTTOM | wxTOP | wxRIGHT | wxEXPAND, 5);

    sizer_conf_notebook->Add(new wxStaticLine(&bottom, wxID_ANY), 0, wxBOTTOM | wxEXPAND, 10);
    sizer_conf_notebook->Add(&modules, 1, wxEXPAND);
    bottom.SetSizer(sizer_conf_notebook);

    // A minimum above zero also keeps a pane from being dragged shut, which would unsplit the
    // window.
    split_v->SetMinimumPaneSize(150);
    // A positive sash position counts from the left edge, so 1700 is the width asked for the left
    // pane; the right one gets the remainder.
    split_v->SplitVertically(&top_left, &top_right, 1700);
    top_left.SetSizer(sizer_conf_top_left);
    top_right.SetSizer(sizer_pane_conf_top_right);
    sizer_conf_top->Add(split_v, 1, wxEXPAND);
    top.SetSizer(sizer_conf_top);
    split_h->SetMinimumPaneSize(200);
    // Here the position counts from the top edge: 500 pixels for the boxes and the canvas, the
    // rest for the module notebook.
    split_h->SplitHorizontally(&top, &bottom, 500);
}

void layout_status(ZelvoOv& ovu) {
    auto* sizer_status = new wxBoxSizer(wxVERTICAL);
    sizer_status->Add(ovu.zlvstat_list, 1, wxEXPAND);
    sizer_status->Add(ovu.zlvstat_button, 0, wxEXPAND);
    // Besides attaching the sizer, this makes the smallest size that fits the list and the button
    // the panel's minimum size.
    ovu.status_panel->SetSizerAndFit(sizer_status);
}

}  // namespace

// Needs the windows to exist already, with the pages as children of the main notebook, since a
// notebook accepts only its own children as pages. Run it once per window: a second run would
// create the controls again and add the pages twice.
void do_layout(ZelvoOv& ovu, wxSplitterWindow* split_h, wxSplitterWindow* split_v) {
    auto& notebook = require_window<wxNotebook>(&ovu, consts::NOTEBOOK_MAIN);
    auto& monitoring = require_window<wxWindow>(&notebook, consts::PANE_MONITOR);
    layout_monitoring(monitoring);
    layout_configurators(ovu, split_h, split_v);
    layout_status(ovu);
    // The order of these calls fixes the page indexes: Monitoring 0, Configurators 1, Status 2.
    notebook.AddPage(&monitoring, "Monitoring");
    notebook.AddPage(split_h, "Configurators");
    notebook.AddPage(ovu.status_panel, "Status");
    // Comes last so that sizes are worked out with the sizers, splits and pages in place.
    ovu.Layout();
}

}  // namespace ovu
