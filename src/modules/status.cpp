/*
 * Builds the settings page of a status module and turns its boxes into a configuration table. The
 * constructor creates the window, looks for a sibling page that already saves to disk, lays out
 * the rows and then fills in the defaults. The same sibling search runs again when the user clicks
 * the save box, so construction and later edits follow one rule. The interval lives under one of
 * two keys on the page, but it leaves do_to_toml() under a single key.
 */
#include "modules/status.h"

#include <wx/checkbox.h>
#include <wx/textentry.h>

#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace modules::status {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;
namespace toml = vorpel_helpers::toml;
using shared_ui::to_wx;

// The interval key is settled right after Base is constructed, because do_layout() uses it as the
// name of the interval row.
StatusPanel::StatusPanel(wxWindow* notebook, const std::string& module_name)
    : Base(module_name),
      interval_key_(form_4() ? consts::X0_TIME_INTERVAL_V4 : consts::X0_INTERVAL) {
    // Has to come first: other_saving_page() goes through GetParent(), and the rows need this
    // window as their parent.
    create_window(notebook);
    // Decided before the controls exist, so this page never counts as the saving one.
    const char* save_default = other_saving_page() != nullptr ? "0" : "1";
    do_layout();
    // Both interval keys get a default, so the row finds one whichever key was chosen. The first
    // status page starts with saving at "1"; a page added while another has its box ticked starts
    // at "0".
    defaults = {{consts::X0_HOST, vorpel_helpers::i_conf_manager::STATUS_ADDRESS},
                {consts::X0_URL, "/v1/agent/systems/register"},
                {consts::X0_PROTOCOL, "http"},
                {consts::X0_TIME_INTERVAL_V4, "600"},
                {consts::X0_INTERVAL, "600"},
                {consts::X0_NTP_CONF_PATH, ""},
                {consts::X0_OVPN_PATH, ""},
                {consts::X0_SAVE_CURR_TO_DISK, save_default}};
}

void StatusPanel::do_layout() {
    auto* page_sizer = new wxBoxSizer(wxVERTICAL);
    auto* connection = ui::make_static_box(this, "Connection");
    ui::add_sizers(
        connection,
        {ui::make_text_ctrl(this, connection, "Host:", consts::X0_HOST, handler(&Base::on_ip_box),
                            {.tool_tip = "Host to which status information is being sent. If the "
                                         "default value isn't working,please consult "
                                         "documentation."}),
         ui::make_text_ctrl(this, connection, "URL:", consts::X0_URL, handler(&Base::on_str_box),
                            {.tool_tip = "Url on the host. Corresponds to older software and "
                                         "should be changed if using newer one."}),
         ui::make_combo_box(this, connection, "Protocol:", consts::X0_PROTOCOL,
                            handler(&Base::on_combo_box), {.choices = {"http", "https"}})});
    auto* storing = ui::make_static_box(this, "Storing");
    ui::add_sizers(
        storing, {ui::make_text_ctrl(this, storing, "NTP conf path:", consts::X0_NTP_CONF_PATH,
                                     handler(&Base::on_str_box),
                                     {.tool_tip = "Path where NTP config is stored."}),
                  ui::make_text_ctrl(
                      this, storing, "OVPN path:", consts::X0_OVPN_PATH, handler(&Base::on_str_box),
                      {.tool_tip = "Path to Open VPN exe. Leave it empty to use system "
                                   "default."}),
                  ui::make_check_box(this, storing, "Save to disk:", consts::X0_SAVE_CURR_TO_DISK,
                                     handler(&Base::on_check_box))});
    auto* interval = ui::make_static_box(this, "Interval");
    ui::add_sizers(interval, {ui::make_text_ctrl(
                                 this, interval, "Time interval (s):", interval_key_,
                                 handler(&Base::on_int_box),
                                 {.tool_tip = "Interval at which to send out status reports."})});
    ui::add_group_boxes(page_sizer, {connection, storing, interval});
    SetSizer(page_sizer);
    Layout();
}

// Sibling pages are told apart by their dynamic type, so pages of other modules are passed over. A
// status page whose box isn't found counts as not saving. The result is null when no other page
// saves.
wxWindow* StatusPanel::other_saving_page() const {
    for (wxWindow* child : GetParent()->GetChildren()) {
        if (child == this || dynamic_cast<StatusPanel*>(child) == nullptr) continue;
        auto* box = shared_ui::find_typed<wxCheckBox>(child, consts::X0_SAVE_CURR_TO_DISK);
        if (box != nullptr && box->GetValue()) return child;
    }
    return nullptr;
}

void StatusPanel::on_check_box(wxCommandEvent& event) {
    // Ticking and unticking alike: a box may only stay ticked while no other page saves.
    if (wxWindow* other = other_saving_page()) {
        // SetValue() sends no checkbox event, so clearing the tick doesn't call this handler
        // again. The return below also keeps the refused click from Base::on_check_box().
        if (auto* box = dynamic_cast<wxCheckBox*>(event.GetEventObject())) box->SetValue(false);
        shared_ui::dialogs().message_box(
            "Saving to disk is already enabled in " + other->GetName() + "!",
            "Can't set saving to disk", wxICON_ERROR, this);
        return;
    }
    Base::on_check_box(event);
}

Keys StatusPanel::text_keys() const {
    return {consts::X0_HOST, consts::X0_URL, consts::X0_NTP_CONF_PATH, consts::X0_OVPN_PATH};
}

// Renames the form-4 key in the table Base has built. With time_interval = 300 alone, the result
// holds interval = 300. On a page whose own key is interval, holding 60 beside a kept
// time_interval of 300, the 300 is dropped and 60 stays.
TOMLTable StatusPanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    const toml::Value* v4_interval = table.find(consts::X0_TIME_INTERVAL_V4);
    if (v4_interval == nullptr) return table;
    // Copied before the erase, since the pointer refers to an entry inside the table and would
    // dangle afterwards.
    const toml::Value interval = *v4_interval;
    table.erase(consts::X0_TIME_INTERVAL_V4);  // a configuration set knows only `interval`
    // A form-5 page's own box, when it holds a value, wins over a kept time_interval.
    if (interval_key_ == consts::X0_INTERVAL && table.contains(consts::X0_INTERVAL)) return table;
    table.set(consts::X0_INTERVAL, interval);  // in place, else last
    return table;
}

}  // namespace modules::status
