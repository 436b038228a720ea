// The output page: construction, layout, defaults and the switching of its connection box and
// rule editor fields. The rules themselves and the conversions are in output_rules.cpp.
#include "modules/output.h"

#include <wx/button.h>

#include "helpers/filter_rules.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::output {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;

namespace {

// The output port of the port set in force, from the main window.
std::string output_port() {
    // The cast gives null both when no window of that name is found and when the one found is not
    // the main window class, so one test covers both cases.
    auto* main_window =
        dynamic_cast<ovu::ZelvoOv*>(shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME));
    // Without a main window the port is the one a freshly made StatusDict holds.
    if (main_window == nullptr) return ovu::StatusDict{}.output;
    return main_window->shared->status_dict().output;
}

// The rules a new form-4 module starts with: anpr and lwh only where there is no wim.
std::string default_rules() {
    namespace fr = helpers::filter_rules;
    return fr::join_lines({fr::rule_line_v4({"anpr", fr::NOT_SIBLING_OF, "wim"}),
                           fr::rule_line_v4({"lwh", fr::NOT_SIBLING_OF, "wim"})});
}

}  // namespace

// The port default is taken once, when the page is built; a later change of the port set does not
// reach the defaults of a page that already exists.
OutputPanel::OutputPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    do_layout();
    // The rules entry is not only a starting value: do_init appends it to the list in form 4
    // whenever the element read has no filter rules element of its own. In form 5 it is empty.
    defaults = {{consts::X0_PORT, output_port()},
                {consts::X0_HEARTBEAT, "0"},
                {consts::X0_FILTER_RULES, form_4() ? default_rules() : ""}};
}

void OutputPanel::do_layout() {
    auto* page_sizer = new wxBoxSizer(wxVERTICAL);

    auto* connection = ui::make_static_box(this, "Connection");
    // A lambda instead of handler(), because the check takes a second argument here. It must let
    // an empty host pass, since switching to server empties the field and thereby runs this check.
    wxBoxSizer* host_row =
        ui::make_text_ctrl(this, connection, "Host:", consts::X0_HOST,
                           [this](wxCommandEvent& event) { on_ip_box(event, true); },
                           {.tool_tip = "Host when the output module is client."});
    // Host starts disabled to match the Server box, which is ticked below. Ticking a box from code
    // sends no click event, so set_server does not run and the two states are set by hand.
    ui::get_window(host_row)->Disable();
    wxBoxSizer* port_row = ui::make_text_ctrl(
        this, connection, "Port:", consts::X0_PORT, handler(&Base::on_port_box),
        {.tool_tip = "Port on which we want data to be accessible to external applications "
                     "(including OV)."});
    wxBoxSizer* heartbeat_row = ui::make_check_box(
        this, connection, "Send heartbeat (30s):", consts::X0_HEARTBEAT,
        handler(&Base::on_check_box),
        {.tool_tip = "Enable/disable heartbeat message. It's sent every 30 seconds if enabled."});
    wxBoxSizer* server_row = ui::make_check_box(
        this, connection, "Server:", consts::X0_OUTPUT_TYPE, handler(&OutputPanel::set_server),
        {.tool_tip = "Checked is old behaviour; uncheck if you want the output module to be "
                     "client."});
    static_cast<wxCheckBox*>(ui::get_window(server_row))->SetValue(true);
    ui::add_sizers(connection, {host_row, port_row, heartbeat_row, server_row});

    rule_editor = ui::make_static_box(this, "Add/remove rule");
    // Neither tag field has a handler: what is typed is checked only when add_rule reads it.
    wxBoxSizer* tag_row = ui::make_text_ctrl(
        this, rule_editor, "Tag to remove:", consts::FILTER_ENTRY, {},
        {.tool_tip = "Tag that we want to clear relative to \"vehicle\" tag. Multiple tags are "
                     "separated with \"/\"."});
    wxBoxSizer* relation_row = ui::make_combo_box(
        this, rule_editor, "Relation:", consts::FILTER_SIBLING_RELATION,
        handler(&OutputPanel::set_sibling),
        {.choices = {"", "not_sibling_of", "is_sibling_of"},
         .tool_tip = "Define if the tag has to/must not be sibling of tag below.",
         .value = 0});
    wxBoxSizer* related_row =
        ui::make_text_ctrl(this, rule_editor, "Related tag:", consts::FILTER_SIBLING_OF, {},
                           {.tool_tip = "Name of the tag that the above value relates to."});
    // The relation starts at choice 0, the empty one, and without a relation the related tag is
    // locked, as set_sibling would leave it.
    ui::get_window(related_row)->Disable();
    wxBoxSizer* buttons = ui::make_button_row(
        rule_editor,
        {{"Add rule", [this] { add_rule(); }}, {"Remove rule", [this] { remove_rule(); }}});
    ui::add_sizers(rule_editor, {tag_row, relation_row, related_row, buttons});

    // The list and its button belong to the page, not to the box: hiding the rule editor of a
    // form-5 page must leave them in sight.
    auto* rules_box = ui::make_static_box(this, "Filter rules");
    // Read-only to the user, so the text changes only through code, yet a click still places the
    // insertion point, which remove_rule uses to find the line to take out.
    rule_list =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, 0),
                       wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, consts::X0_FILTER_RULES);
    rules_box->Add(rule_list, wxSizerFlags(1).Expand());
    auto* clear = new wxButton(this, wxID_ANY, "Clear rules");
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clear_rules(*this); });
    rules_box->Add(clear, wxSizerFlags(0).Expand());

    ui::add_group_boxes(page_sizer, {connection, rule_editor, rules_box});
    SetSizer(page_sizer);
    Layout();
}

// The control is looked up by the key it was given as its window name in do_layout; renaming it
// there without changing it here breaks the lookup.
wxTextCtrl& OutputPanel::host() {
    return shared_ui::require_window<wxTextCtrl>(this, consts::X0_HOST);
}

wxCheckBox& OutputPanel::heartbeat() {
    return shared_ui::require_window<wxCheckBox>(this, consts::X0_HEARTBEAT);
}

wxCheckBox& OutputPanel::server() {
    return shared_ui::require_window<wxCheckBox>(this, consts::X0_OUTPUT_TYPE);
}

void OutputPanel::set_server(wxCommandEvent& event) {
    auto* box = dynamic_cast<wxCheckBox*>(event.GetEventObject());
    // The box's own state is preferred; the event's flag serves when the event does not come from
    // a check box.
    configure_group_connection(box != nullptr ? box->GetValue() : event.IsChecked());
}

// Reached from a click through set_server and from do_init when an element is read, so it sets the
// Server box too. After a click that changes nothing, and as SetValue on a check box sends no
// event, it does not call back into set_server.
void OutputPanel::configure_group_connection(bool is_server) {
    wxTextCtrl& host_field = host();
    wxCheckBox& heartbeat_box = heartbeat();
    wxCheckBox& server_box = server();
    if (is_server) {
        host_field.SetValue(wxEmptyString);  // runs the host validator, which accepts it
        host_field.Disable();
        heartbeat_box.Enable();
        server_box.SetValue(true);
    } else {
        host_field.Enable();
        heartbeat_box.SetValue(false);
        heartbeat_box.Disable();
        server_box.SetValue(false);
    }
}

// Whether the related tag is enabled matters beyond its looks: add_rule demands a related tag only
// while the field is enabled, and in form 4 drops the relation when it is not.
void OutputPanel::set_sibling(wxCommandEvent& event) {
    auto& related = shared_ui::require_window<wxTextCtrl>(this, consts::FILTER_SIBLING_OF);
    auto* relation = dynamic_cast<wxComboBox*>(event.GetEventObject());
    const wxString chosen = relation != nullptr ? relation->GetValue() : event.GetString();
    if (chosen.empty()) {
        // Emptied as well as locked, so a tag typed for an earlier relation does not go into a
        // rule that has none.
        related.SetValue(wxEmptyString);
        related.Disable();
    } else {
        related.Enable();
    }
}

}  // namespace modules::output
