// Interim forms of the builders and commands that the main window calls but whose full forms
// come with the menu bar, the module notebook and the service link. Each does the least the
// window needs to open, show its pages and close cleanly; replace each one as its full form
// arrives.
#include <wx/button.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "helpers/consts.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/enhanced_status_bar.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace {

wxWindow& named(wxWindow* scope, const char* name) {
    return shared_ui::require_window<wxWindow>(scope, name);
}

// A captioned text field of the Global box.
void add_global_field(wxWindow* parent, wxSizer* sizer, const char* caption, const char* name) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, caption), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, name),
             1, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND);
}

}  // namespace

void setup_menu(ZelvoOv& ovu) {
    // The port set follows the stored hardware generation; anything but exactly "gv4" is gv3.
    if (ovu.default_ports != "gv4")
        ovu.shared->update_status([&](StatusDict& status) { status.apply_ports(ovu.gv3_ports); });
}

void setup_bindings(ZelvoOv& ovu) {
    ovu.Bind(wxEVT_CLOSE_WINDOW, &ZelvoOv::on_close, &ovu);
    auto& monitoring = named(&ovu, consts::PANE_MONITOR);
    named(&monitoring, consts::BTN_MONITOR)
        .Bind(wxEVT_TOGGLEBUTTON, &ZelvoOv::on_toggle_monitor, &ovu);
    named(&monitoring, consts::LIST_CTRL)
        .Bind(wxEVT_LIST_ITEM_SELECTED, &ZelvoOv::on_list_ctrl_vehicles_select, &ovu);
}

void do_layout(ZelvoOv& ovu, wxSplitterWindow* split_h, wxSplitterWindow* split_v) {
    // Monitoring: toggle and vehicle list above, photo and schematic panes below.
    auto& monitoring = named(&ovu, consts::PANE_MONITOR);
    auto* mon_sizer = new wxBoxSizer(wxVERTICAL);
    mon_sizer->Add(&named(&monitoring, consts::BTN_MONITOR), 0, wxALL, 5);
    mon_sizer->Add(&named(&monitoring, consts::LIST_CTRL), 1, wxEXPAND | wxALL, 5);
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    panes->Add(&named(&monitoring, consts::PANE_MONITOR_PHOTO), 1, wxEXPAND | wxALL, 5);
    panes->Add(&named(&monitoring, consts::PANE_MONITOR_SCHEMATIC), 1, wxEXPAND | wxALL, 5);
    mon_sizer->Add(panes, 1, wxEXPAND);
    monitoring.SetSizer(mon_sizer);

    // Configurators: Global box and text pane left, graph right, modules below.
    auto& top_left = named(&ovu, consts::PANE_CONF_TOP_LEFT);
    auto* global = new wxStaticBoxSizer(wxVERTICAL, &top_left, "Global");
    add_global_field(global->GetStaticBox(), global, "Sites location:", consts::MAIN_SITES);
    add_global_field(global->GetStaticBox(), global, "Update host:", consts::MAIN_UPDATE);
    auto* left_sizer = new wxBoxSizer(wxVERTICAL);
    left_sizer->Add(global, 0, wxEXPAND | wxALL, 5);
    // The alive poll enables this button for form-5 services; the New box takes it over.
    auto* make_custom = new wxButton(&top_left, wxID_ANY, "Make custom");
    make_custom->Disable();
    left_sizer->Add(make_custom, 0, wxALL, 5);
    left_sizer->Add(ovu.text_ctrl_config, 1, wxEXPAND | wxALL, 5);
    top_left.SetSizer(left_sizer);

    auto& top_right = named(&ovu, consts::PANE_CONF_TOP_RIGHT);
    auto* right_sizer = new wxBoxSizer(wxVERTICAL);
    right_sizer->Add(&named(&top_right, consts::CANVAS), 1, wxEXPAND);
    top_right.SetSizer(right_sizer);

    auto& bottom = named(&ovu, consts::PANE_CONF_BOTTOM);
    auto* bottom_sizer = new wxBoxSizer(wxVERTICAL);
    bottom_sizer->Add(&named(&bottom, consts::X_MODULES), 1, wxEXPAND);
    bottom.SetSizer(bottom_sizer);

    auto& top = named(&ovu, consts::PANE_CONF_TOP);
    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    top_sizer->Add(split_v, 1, wxEXPAND);
    top.SetSizer(top_sizer);
    split_v->SetMinimumPaneSize(150);
    split_v->SplitVertically(&top_left, &top_right, 1700);
    split_h->SetMinimumPaneSize(200);
    split_h->SplitHorizontally(&top, &bottom, 500);

    // Status: statistics table and its download button.
    auto* status_sizer = new wxBoxSizer(wxVERTICAL);
    status_sizer->Add(ovu.zlvstat_list, 1, wxEXPAND | wxALL, 5);
    status_sizer->Add(ovu.zlvstat_button, 0, wxALL, 5);
    ovu.status_panel->SetSizer(status_sizer);

    auto& notebook = shared_ui::require_window<wxNotebook>(&ovu, consts::NOTEBOOK_MAIN);
    notebook.AddPage(&monitoring, "Monitoring");
    notebook.AddPage(split_h, "Configurators");
    notebook.AddPage(ovu.status_panel, "Status");

    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(&notebook, 1, wxEXPAND);
    ovu.SetSizer(frame_sizer);
    ovu.Layout();
}

void setup_status_bar(ZelvoOv& ovu) {
    using shared_ui::enhanced_status_bar::EnhancedStatusBar;
    auto* bar = new EnhancedStatusBar(&ovu);
    const int widths[] = {consts::LED_SIZE, -1, -1, -1, -1, -1, -1};
    bar->SetFieldsCount(7, widths);

    wxBitmap led;
    if (!consts::LEDS().empty()) {
        wxLogNull quiet;  // a missing image leaves the field empty
        wxImage image(to_wx(consts::LEDS().front().second.string()), wxBITMAP_TYPE_ANY);
        // The LED images are larger than the LED field; scaled down they are not clipped.
        constexpr int led_side = consts::LED_SIZE - 3;
        if (image.IsOk() && (image.GetWidth() > led_side || image.GetHeight() > led_side))
            image.Rescale(led_side, led_side, wxIMAGE_QUALITY_HIGH);
        if (image.IsOk()) led = wxBitmap(image);
    }
    auto* led_widget = new wxStaticBitmap(bar, wxID_ANY, led.IsOk() ? led : wxNullBitmap,
                                          wxDefaultPosition, wxDefaultSize, 0, consts::LED);
    bar->AddWidget(led_widget);

    const StatusDict status = ovu.shared->status_dict();
    const std::pair<const char*, std::string> fields[] = {
        {"IP: ", status.ip},
        {"Output port: ", status.output},
        {"Comm. port: ", status.communication},
        {"Pictures port: ", status.pictures},
        {"Picture type: ", status.pic_type},
        {"Story: ", status.story},
    };
    int field = 1;
    for (const auto& [prefix, value] : fields) bar->SetStatusText(to_wx(prefix + value), field++);
    ovu.SetStatusBar(bar);
}

void init_shape_canvas() {}

void ZelvoOv::rename_module(wxMouseEvent& event) { event.Skip(); }

}  // namespace ovu
