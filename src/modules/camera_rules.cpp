// The camera type rules of the camera page: the reset pass, the rule operations and the
// choice of a type. The rule grammar and the choice of a rule list are
// helpers::camera_rules's.
#include "helpers/camera_rules.h"

#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "helpers/conf.h"
#include "helpers/validators.h"
#include "modules/camera.h"
#include "modules/graph_host.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::camera {

namespace consts = helpers::consts;
namespace conf = helpers::conf;
namespace rules = helpers::camera_rules;
namespace validators = helpers::validators;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

// Section of the settings document where select_camera stores the rule list of a camera type that
// has no entry yet.
constexpr char CAMERAS[] = "Cameras";
// Marks a text box that looks disabled but still takes input. show_group_box clears it again,
// because it resets the background of text boxes that are not red.
const wxColour GREY(200, 200, 200);

// Red is the one background that show_group_box leaves alone.
bool is_red(wxWindow* window) { return window->GetBackgroundColour() == *wxRED; }

}  // namespace

// Throws instead of returning null, so callers use the result without a check. Inside a rule the
// throw costs that one rule, as select_camera catches it per item. In the reset pass it ends the
// whole selection.
wxWindow* CameraPanel::require_control(const std::string& key) const {
    wxWindow* window = find_control(key);
    if (window == nullptr) {
        throw std::runtime_error("The camera page has no window named \"" + key + "\".");
    }
    return window;
}

// Leaves the lane check boxes as they are. hide_group_box unticks them afterwards, while
// disable_group_box keeps the ticks, from which show_lanes can build the tabs again.
void CameraPanel::close_lane_tabs() {
    auto& notebook = shared_ui::require_window<wxBookCtrlBase>(this, consts::LANE_MODULES);
    notebook.DeleteAllPages();  // the lane panels and their focus data go
    notebook.SendSizeEvent();
}

// Reset step for one group: shows it, takes the grey off its text boxes and enables its direct
// children, so a control in it that default_value had disabled takes input again.
void CameraPanel::show_group_box(const std::string& label) {
    wxWindow* window = require_control(label);
    window->Show();
    for (wxWindow* child : window->GetChildren()) {
        // The reset changes no text, so a box that was red before stays red. wxNullColour gives
        // the others their default background back.
        if (dynamic_cast<wxTextCtrl*>(child) != nullptr && !is_red(child)) {
            child->SetBackgroundColour(wxNullColour);
        }
        child->Enable();
    }
    Layout();
}

// Adds a tab for each ticked lane that has none yet, so a repeated call does not double them. With
// the page named "cam" and lane 2 ticked, it looks for a window "cam_2" in the lane notebook and
// adds the tab if there is none.
void CameraPanel::show_lanes() {
    auto& notebook = shared_ui::require_window<wxBookCtrlBase>(this, consts::LANE_MODULES);
    for (const auto& [number, box] : lane_checkboxes) {
        const std::string lane = std::to_string(number);
        // Only this page's own lane notebook counts: another module may be named like a tab.
        if (box->GetValue() &&
            shared_ui::find_window_by_name(&notebook, name + "_" + lane) == nullptr) {
            add_lane_tab(consts::LANE_MODULES, lane);
        }
    }
    lane_details = true;
}

// Hiding the lanes also drops their state. SetValue sends no event, so unticking alone would leave
// the tabs open, and they are closed explicitly first. With lanes 1 and 3 ticked, both tabs go and
// a later show_lanes finds nothing to add.
void CameraPanel::hide_group_box(const std::string& label) {
    if (label == consts::X0_LANES) {
        close_lane_tabs();
        for (const auto& [number, box] : lane_checkboxes) box->SetValue(false);  // no events
    }
    require_control(label)->Hide();
    Layout();
}

// For the lanes this closes the tabs and clears lane_details but keeps the ticks, unlike
// hide_group_box. The lanes case returns early, so no window is greyed or disabled for it.
void CameraPanel::disable_group_box(const std::string& label) {
    if (label == consts::X0_LANES) {
        close_lane_tabs();
        lane_details = false;
        return;
    }
    wxWindow* window = require_control(label);
    if (dynamic_cast<wxStaticBox*>(window) != nullptr) {
        // A group box only looks disabled: its text boxes turn grey and still take input.
        window->Show();
        for (wxWindow* child : window->GetChildren())
            if (dynamic_cast<wxTextCtrl*>(child) != nullptr) child->SetBackgroundColour(GREY);
        window->Refresh();
    } else {
        window->Disable();
    }
}

// Presets one control and locks it against the user. For a combo box the value is the zero-based
// position of an item, not its text; for a text box it is the text itself. A bad position throws
// before the control is changed.
void CameraPanel::default_value(const std::string& cmd) {
    page_log().debug("Setting default value with " + cmd);
    const auto [key, value] = rules::split_default(cmd);
    wxWindow* window = require_control(key);
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
        const auto index = validators::parse_whole_number(value);
        if (!index) throw rules::RuleError("The item \"" + value + "\" is no whole number.");
        // Compared as 64-bit numbers before the cast to int, so a huge value cannot wrap into a
        // valid position. A box of three items takes 0 to 2, and 3 is refused.
        if (*index < 0 || *index >= static_cast<std::int64_t>(combo->GetCount())) {
            throw rules::RuleError("The box " + key + " has no item " + value + ".");
        }
        combo->SetSelection(static_cast<int>(*index));
        combo->Disable();
    } else if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
        text->SetValue(to_wx(value));
        text->Disable();
    } else {
        page_log().error("Setting default value for controls of type " +
                         from_wx(window->GetClassInfo()->GetClassName()) +
                         " not implemented. To request it open an issue.");
    }
}

// Replaces the page's defaults as a whole and then copies them into the controls. Each of the five
// keys must name a control: a missing one throws after `defaults` has changed, leaving the
// controls after it unfilled.
void CameraPanel::set_defaults(const std::string& host, const std::string& port,
                               const std::string& uname, const std::string& pwd,
                               const std::string& pic_type) {
    defaults = TOMLTable{{consts::X0_HOST, host},
                         {consts::X0_PORT, port},
                         {consts::X0_USERNAME, uname},
                         {consts::X0_PASSWORD, pwd},
                         {consts::X0_PIC_TYPE, pic_type}};
    for (const auto& entry : defaults) {
        wxWindow* window = require_control(entry.key);
        const wxString value = to_wx(entry.value.as_string());
        if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
            // A read-only combo box only selects an item of that text; others leave it as it was.
            const int index = combo->FindString(value, true);
            if (!combo->HasFlag(wxCB_READONLY)) {
                combo->SetValue(value);
            } else if (index != wxNOT_FOUND) {
                combo->SetSelection(index);
            }
        } else if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
            text->SetValue(value);  // runs its validator
        }
    }
}

// Runs one item of a rule list. It catches nothing itself: a failing operation reaches
// select_camera, which logs it and goes on with the next item.
void CameraPanel::apply_rule(const std::string& item) {
    const auto rule = rules::parse_rule(item);
    if (!rule) return;  // a blank item
    switch (rule->action) {
        case rules::Action::hide:
            hide_group_box(rule->argument);
            break;
        case rules::Action::dis:
            disable_group_box(rule->argument);
            break;
        case rules::Action::def:
            default_value(rule->argument);
            break;
    }
}

// Resets the page, chooses the rules of the type, stores them if the type is new, and applies
// them. An empty name means the type now shown in the combo box, and in that case the connection
// fields are emptied too.
void CameraPanel::select_camera(const std::string& cam_name) {
    std::string type = cam_name;
    if (type.empty()) {
        type = from_wx(shared_ui::require_window<wxComboBox>(this, consts::X_CAM_TYPE).GetValue());
        set_defaults("", "", "", "", "");
    }
    page_log().debug("Selected camera: " + type);
    conf::SettingsDocument settings = conf::read_conf();
    // The rule operations hide, disable or preset controls and do not undo one another, so without
    // this reset the limits of the previous type would remain under the new one.
    for (const auto& [word, window] : rules::groups()) show_group_box(window);
    // Must come before the rules, since a rule on the lanes closes these tabs and clears
    // lane_details again.
    show_lanes();

    const rules::RuleChoice choice = rules::choose_rules(settings, type);
    if (!choice.known) page_log().debug("Unrecognised camera selected...");
    if (choice.warning) page_log().warning(*choice.warning);
    if (choice.add_entry) {
        bool added = true;
        try {
            settings.set(CAMERAS, type, choice.rules);
        } catch (const conf::FormatError& error) {
            // Such a key would break ovu.conf; the page keeps the type, the file does not.
            added = false;
            page_log().warning("The camera type \"" + type + "\" cannot be added to ovu.conf: " +
                               error.what() + " Its rules are the default ones.");
        }
        if (added) {
            page_log().debug("Added to conf: " + type + " with default values");
            // Saved before the rules run, so a rule that fails below does not keep the new entry
            // out of the file.
            conf::save_conf(settings);
        }
    }
    for (const std::string& item : rules::split_rule_list(choice.rules)) {
        // One try per item, so a faulty rule is skipped and the rest of the list still applies, in
        // list order.
        try {
            apply_rule(item);
        } catch (const std::exception& error) {
            page_log().log_with_traceback(vorpel_helpers::log::WARNING,
                                          "Failed to set " + item + ". Skipping:", error.what());
        }
    }
}

// Stops exceptions from leaving the event handler. What arrives here is a failure outside the
// single rules, such as a missing control in the reset pass; it is logged and shown, and the graph
// is not redrawn.
void CameraPanel::on_select_camera(wxCommandEvent&) {
    try {
        select_camera();
    } catch (const std::exception& error) {
        page_log().error(std::string("The camera type rules could not be applied: ") +
                         error.what());
        shared_ui::dialogs().message_box(
            to_wx(std::string("The camera type rules could not be applied: ") + error.what()),
            "Camera type", wxOK | wxICON_ERROR, this);
        return;
    }
    if (auto* graph = dynamic_cast<graph_host::GraphHost*>(ancestor)) graph->draw_modules();
}

}  // namespace modules::camera
