// The receive page: its layout, the rearrangement for a source type, and its own rules in both
// configuration forms (source type, lanes and offsets, serve photos, boss receive lists).
#include "modules/receive.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "config.h"
#include "helpers/validators.h"
#include "modules/aggregation.h"
#include "modules/receive_lane.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/notebook.h"
#include "shared_ui/strings.h"

namespace modules::receive {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace ui = shared_ui::ui_methods;
namespace validators = helpers::validators;
using base::Element;
using base::InitArgs;
using base::InitError;
using base::Keys;
using base::TOMLTable;
using receive_lane::ReceiveLanePanel;
using shared_ui::from_wx;
using shared_ui::require_window;
using shared_ui::to_wx;

namespace {

constexpr char ARH[] = "arh";
// Form 4 offers this name in the "Type:" box where the other forms offer "zelvo". TOML knows only
// "zelvo", so do_to_toml translates it.
constexpr char VORPEL[] = "vorpel";
constexpr char ZELVO[] = "zelvo";
constexpr char COMARK[] = "comark";
constexpr char FFGROUP[] = "ffgroup";
constexpr char TECDETECT4[] = "tecdetect4";
constexpr char SERVE_PHOTOS_TOOL_TIP[] =
    "Indicates if application is allowed to serve photos saved by this module.";
constexpr char VEHICLE_END_TOOL_TIP[] =
    "Describes whether we're interested in time of the vehicle fully passing through the "
    "detector (True) or when it was detected (False)";
constexpr char HOST_TOOL_TIP[] =
    "We're sending data to ZeLVO-E which runs on the same system as ZeLVO-I, so address is "
    "localhost. Not always the case.";

// Sources that serve the data themselves: the page has no host to reach.
bool is_server_source(const std::string& type) { return type == FFGROUP || type == TECDETECT4; }

// The lane panels of the lane notebook in the order their tabs were made (the notebook's
// children; the tabs stand in lane order).
std::vector<ReceiveLanePanel*> lane_panels(wxWindow* lane_notebook) {
    std::vector<ReceiveLanePanel*> panels;
    for (wxWindow* child : lane_notebook->GetChildren()) {
        // Children of other classes are passed over, so only real lane panels reach the writers.
        if (auto* panel = dynamic_cast<ReceiveLanePanel*>(child)) panels.push_back(panel);
    }
    return panels;
}

// The lane check boxes of the Lanes box: the children named by digits alone, in lane order.
std::vector<wxCheckBox*> lane_boxes(wxWindow* lanes_box) {
    std::vector<wxCheckBox*> boxes;
    for (wxWindow* child : lanes_box->GetChildren()) {
        auto* box = dynamic_cast<wxCheckBox*>(child);
        // The window name, not the caption, identifies a lane here; tick_lane compares the same
        // name and do_to_toml parses it as a number.
        if (box != nullptr && validators::is_digits(from_wx(box->GetName()))) boxes.push_back(box);
    }
    return boxes;
}

// Puts commas without blanks between the values: 10, 20, 30 becomes "10,20,30". An empty array
// gives an empty text.
std::string joined_texts(const toml::Array& values) {
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) joined += ',';
        joined += validators::value_text(values[i]);
    }
    return joined;
}

}  // namespace

ReceivePanel::ReceivePanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    do_layout();
    // lane_panels() finds the lane tabs again by casting to this class. With a class not derived
    // from it, the lanes would be missing from both written forms.
    lane_panel_class = lane_panel<ReceiveLanePanel>();
    // The default type has to be one of the choices do_layout gives the combo box, which is why
    // both use the same form_4() test.
    defaults = {{consts::X0_HOST, "127.0.0.1"},
                {consts::X0_PORT, "9092"},
                {consts::X0_TYP, form_4() ? VORPEL : ZELVO},
                {consts::X0_SAVE_ORIGINAL, "0"},
                {consts::X0_VEHICLE_END, "0"}};
}

Keys ReceivePanel::init_ignored_tags() const {
    // These hold lanes and their offsets, which do_init turns into ticks and lane tabs itself once
    // the base class has read the rest.
    return {consts::X0_LANES, consts::X0_OFFSET_FROM_BOSS_V4, consts::X0_OFFSET};
}

Keys ReceivePanel::toml_ignored_tags() const {
    // The serve-photos box is not stored in TOML under its own key. When a table is read,
    // follow_desired_cameras sets the box from the main window's list instead.
    return {consts::X0_SERVE_PHOTOS, consts::X0_TEC4_TYPE};
}

Keys ReceivePanel::text_keys() const { return {consts::X0_USERNAME, consts::X0_PASSWORD}; }

// The source type read from `type` is shown in the "Type:" box, which both forms write.
Keys ReceivePanel::kept_keys_rewritten() const {
    Keys keys = Base::kept_keys_rewritten();
    keys.push_back(consts::ATTR_TYPE);
    return keys;
}

// ---------------------------------------------------------------- layout

void ReceivePanel::do_layout() {
    // Each control is made under the key it is stored by, and the rest of the class finds it again
    // through that name. Changing a name here therefore breaks the lookups as well as the stored
    // forms.
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* connection = ui::make_static_box(this, "Connection", consts::NAME_REC_CONN);
    ui::add_sizers(connection,
                   {
                       ui::make_text_ctrl(this, connection, "TCP Host:", consts::X0_HOST,
                                          handler(&Base::on_ip_box), {.tool_tip = HOST_TOOL_TIP}),
                       ui::make_text_ctrl(this, connection, "TCP Port:", consts::X0_PORT,
                                          handler(&Base::on_port_box),
                                          {.tool_tip = "Camera sends data on this port."}),
                   });

    auto* credentials = ui::make_static_box(this, "Credentials", consts::NAME_REC_CRED);
    ui::add_sizers(credentials,
                   {
                       ui::make_text_ctrl(this, credentials, "Username:", consts::X0_USERNAME,
                                          handler(&Base::on_str_box), {.tool_tip = "Username"}),
                       ui::make_text_ctrl(this, credentials, "Password", consts::X0_PASSWORD,
                                          handler(&Base::on_str_box),
                                          {.tool_tip = "Password", .style = wxTE_PASSWORD}),
                   });
    // Starts hidden; on_combo_box shows it when the user picks "arh".
    show_box(consts::NAME_REC_CRED, false);

    auto* settings = ui::make_static_box(this, "Settings", consts::NAME_REC_SET);
    ui::add_sizers(
        settings,
        {
            ui::make_combo_box(
                this, settings, "Type:", consts::X0_TYP, handler(&ReceivePanel::on_combo_box),
                {.choices = {ARH, form_4() ? VORPEL : ZELVO, COMARK, FFGROUP, TECDETECT4},
                 .style = 0}),
            ui::make_check_box(this, settings, "Save original:", consts::X0_SAVE_ORIGINAL,
                               handler(&Base::on_check_box)),
            ui::make_check_box(this, settings, "Use end passing time:", consts::X0_VEHICLE_END,
                               handler(&Base::on_check_box), {.tool_tip = VEHICLE_END_TOOL_TIP}),
            ui::make_check_box(this, settings, "Serve photos:", consts::X0_SERVE_PHOTOS, {},
                               {.tool_tip = SERVE_PHOTOS_TOOL_TIP, .value = true}),
        });

    // Starts visible, unlike the credentials; apply_source_type_state hides it after reading
    // unless the source is "tecdetect4".
    auto* tecdetect4 = ui::make_static_box(this, "Tecdetect4", consts::NAME_REC_TEC4);
    ui::add_sizers(
        tecdetect4,
        {
            ui::make_combo_box(this, tecdetect4, "Device type:", consts::X0_TEC4_CAM_TYPE, {},
                               {.choices = {"axis", "mobotix"}, .tool_tip = "Type of the camera."}),
            ui::make_combo_box(this, tecdetect4, "Photo type:", consts::X0_PIC_TYPE, {},
                               {.choices = {"anpr", "overview"}}),
            ui::make_text_ctrl(this, tecdetect4, "Location ID:", consts::X0_TEC4_CAM_ID, {},
                               {.tool_tip = "ID of the camera."}),
            ui::make_text_ctrl(this, tecdetect4, "Zone ID:", consts::X0_TEC4_ZONE_ID, {},
                               {.tool_tip = "Zone on the camera."}),
        });

    ui::add_group_boxes(main, {connection, credentials, settings, tecdetect4});

    auto* lanes = ui::make_static_box(this, "Lanes", consts::X0_LANES);
    // The boxes made here are the ones lane_boxes() collects by their names of digits.
    ui::make_checkbox_row(this, lanes, 0, 8);
    // Made as a child of the static box, so that show_box hides the lane tabs together with the
    // check boxes.
    auto* lane_notebook = new shared_ui::Notebook(
        lanes->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, consts::LANE_MODULES);
    auto* notebook_row = new wxBoxSizer(wxHORIZONTAL);
    notebook_row->Add(lane_notebook, ui::sizer_flags_fill);
    lanes->Add(notebook_row, ui::sizer_flags_fill);
    main->Add(lanes, ui::sizer_flags_border_10);
    SetSizer(main);
}

void ReceivePanel::show_box(const char* box_name, bool shown) {
    // The box's rows are its children: hiding the box hides them, and its sizer then counts
    // as hidden, so the box leaves no gap once the page is laid out again.
    require_window<wxStaticBox>(this, box_name).Show(shown);
}

std::string ReceivePanel::source_type() const {
    // The type is kept nowhere but in the combo box, so each caller gets what the page shows now.
    // The const_cast only satisfies the lookup; nothing is changed through it.
    return from_wx(
        require_window<wxComboBox>(const_cast<ReceivePanel*>(this), consts::X0_TYP).GetValue());
}

// ---------------------------------------------------------------- source type selection

void ReceivePanel::on_combo_box(wxCommandEvent& event) {
    Base::on_combo_box(event);
    auto* combo = dynamic_cast<wxComboBox*>(event.GetEventObject());
    // If the event does not come from a combo box, the text it carries is used.
    const std::string type = from_wx(combo != nullptr ? combo->GetValue() : event.GetString());

    // A caption is found by "label_" followed by the key of its control.
    auto& host_caption =
        require_window<wxStaticText>(this, "label_" + std::string(consts::X0_HOST));
    auto& port_caption =
        require_window<wxStaticText>(this, "label_" + std::string(consts::X0_PORT));
    auto& host = require_window<wxTextCtrl>(this, consts::X0_HOST);
    auto& port = require_window<wxTextCtrl>(this, consts::X0_PORT);
    auto& connection = require_window<wxStaticBox>(this, consts::NAME_REC_CONN);
    auto& vehicle_end = require_window<wxCheckBox>(this, consts::X0_VEHICLE_END);

    // Every choice starts from the plain client state, and the branches below change only what
    // differs. Going from "ffgroup" to "comark" thus brings the hidden host back without a branch
    // of its own.
    host_caption.SetLabel("TCP Host:");
    port_caption.SetLabel("TCP Port:");
    host_caption.Show();
    host.Show();
    connection.SetLabel("Client");

    const bool server = is_server_source(type);
    if (server) {
        host_caption.Hide();
        host.Hide();
        connection.SetLabel("Server");
    }
    // The end passing time can be chosen only for sources that deliver to this page; for the
    // others the box keeps its tick but is greyed out.
    vehicle_end.Enable(server);

    show_box(consts::NAME_REC_CRED, type == ARH);
    // "arh" is captioned as a server too, yet it is none for is_server_source: it keeps a visible
    // host and gets the credentials box.
    if (type == ARH) {
        host_caption.SetLabel("HTTP Host:");
        host_caption.Show();
        host.Show();
        port_caption.SetLabel("HTTP Port:");
        port.SetValue("90");  // SetValue raises the text event, so the validator recolours
        connection.SetLabel("Server");
    } else {
        // The port is overwritten on every choice, including one the user has typed.
        port.SetValue("9092");
    }

    show_box(consts::NAME_REC_TEC4, type == TECDETECT4);
    // Comes after the general port rule on purpose: for this type the port is first set to 9092
    // and ends as 8099. The host gets its value although its field is hidden.
    if (type == TECDETECT4) {
        host.SetValue(consts::TEC4_DEVICE_IP);
        port.SetValue("8099");
    }
    // Only a page that is to serve photos of a Tecdetect4 device may; the same rule as init.
    require_window<wxCheckBox>(this, consts::X0_SERVE_PHOTOS).Enable(type == TECDETECT4);

    show_box(consts::X0_LANES, type != VORPEL);
    // A newly chosen type starts without lanes. The tick is the only sign that a lane may have a
    // tab, so it is read before it is cleared.
    for (wxCheckBox* box : lane_boxes(&require_window<wxStaticBox>(this, consts::X0_LANES))) {
        if (box->GetValue()) remove_lane_tab(consts::LANE_MODULES, from_wx(box->GetLabel()));
        box->SetValue(false);  // raises no event: on_lanes_checkbox stays out of it
    }
    // Needed once at the end, as hiding and showing boxes does not close or open their gaps by
    // itself.
    Layout();
}

// ---------------------------------------------------------------- reading

void ReceivePanel::do_init(const InitArgs& args) {
    InitArgs filled = args;
    // The table holds the source type under ATTR_TYPE, while the combo box goes by X0_TYP. The
    // value is entered under the second key as well so that Base::do_init finds it for the box. An
    // empty table passes without the check.
    if (filled.data && !filled.data->empty()) {
        const toml::Value* type = filled.data->find(consts::ATTR_TYPE);
        if (type == nullptr) {
            throw InitError("The module table of " + name + " has no key \"type\".");
        }
        filled.data->set(consts::X0_TYP, *type);
    }
    // The steps below depend on this call: they read the source type from the combo box it fills.
    Base::do_init(filled);
    // Only an XML element can bring its own setting. For a table, or an element without the tag,
    // the main window's list decides.
    const bool own_serve_photos =
        args.element && static_cast<bool>(args.element->find(consts::X0_SERVE_PHOTOS));
    if (!own_serve_photos) follow_desired_cameras();
    offer_to_aggregation_pages();
    apply_source_type_state();
    // Lanes come last. A type change handled by on_combo_box clears every tick and removes the
    // tabs, so lanes read before the type was settled could be lost.
    if (args.element) {
        read_xml_lanes(*args.element);
    } else if (args.data) {
        read_toml_lanes(*filled.data);
    }
    Layout();
}

void ReceivePanel::follow_desired_cameras() {
    wxWindow* main_window =
        ancestor != nullptr ? ancestor : shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME);
    // Stays false when no main window of the expected class is found, so the box is then unticked,
    // not left as it was.
    bool serves = false;
    if (auto* ovu = dynamic_cast<ovu::ZelvoOv*>(main_window)) {
        const auto& cameras = ovu->desired_cameras;
        serves = std::find(cameras.begin(), cameras.end(), name) != cameras.end();
    }
    require_window<wxCheckBox>(this, consts::X0_SERVE_PHOTOS).SetValue(serves);
}

void ReceivePanel::offer_to_aggregation_pages() {
    // Appended without a search: two receive pages of one label are offered twice.
    modules::aggregation::add_boss_receive_label(GetParent(), GetLabel());
}

// Brings boxes and fields in line with the type just read. It only hides and disables, starting
// from the state do_layout left, and unlike on_combo_box it touches neither host and port nor the
// lanes, which would overwrite what was read.
void ReceivePanel::apply_source_type_state() {
    const std::string type = source_type();
    if (type == VORPEL) show_box(consts::X0_LANES, false);
    if (type != TECDETECT4) {
        require_window<wxCheckBox>(this, consts::X0_SERVE_PHOTOS).Disable();
        show_box(consts::NAME_REC_TEC4, false);
    }
    if (!is_server_source(type)) require_window<wxCheckBox>(this, consts::X0_VEHICLE_END).Disable();
}

void ReceivePanel::tick_lane(const std::string& num) {
    auto* lanes = &require_window<wxStaticBox>(this, consts::X0_LANES);
    // The texts must match exactly: with a box named "1", the number "1" ticks it, but "01" finds
    // nothing and ends in the error.
    for (wxCheckBox* box : lane_boxes(lanes)) {
        if (from_wx(box->GetName()) == num) {
            // SetValue raises no event, so ticking makes no tab; the callers that need one add it
            // themselves.
            box->SetValue(true);
            return;
        }
    }
    throw InitError("The module " + name + " has no lane \"" + num + "\".");
}

void ReceivePanel::read_xml_lanes(const Element& element) {
    const std::vector<Element> wrappers = element.findall(consts::X0_OFFSET_FROM_BOSS_V4);
    if (wrappers.empty()) return;
    // The mark may stand on the first wrapper or on any single lane. One mark is enough to mark
    // every lane tab made below.
    bool marked = wrappers.front().get(consts::ATTR_GLANCE).has_value();
    // Lane number -> {offset_from_boss: {mp: text}}, in order of first appearance.
    std::vector<std::pair<std::string, TOMLTable>> lanes;
    // Merges all wrappers before any tab is made, so a lane spread over several elements gets one
    // tab. Lane 1 with mp 1 = 10, lane 1 with mp 2 = 20 and lane 2 without mp = 5 give lane 1 {1:
    // 10, 2: 20} and lane 2 {1: 5}.
    for (const Element& wrapper : wrappers) {
        for (const Element& lane : wrapper.findall(consts::X1_LANE)) {
            const auto num = lane.get(consts::ATTR_NUM);
            if (!num) throw InitError("A lane offset of the module " + name + " has no num.");
            tick_lane(*num);
            // A linear search over a vector keeps the lanes in the order they were met, which a
            // sorted map would lose; the tabs are added in that order.
            auto found = std::find_if(lanes.begin(), lanes.end(),
                                      [&](const auto& entry) { return entry.first == *num; });
            if (found == lanes.end()) {
                lanes.emplace_back(*num, TOMLTable{{consts::X0_OFFSET_FROM_BOSS_V4, TOMLTable{}}});
                found = std::prev(lanes.end());
            }
            // A repeated mp replaces the earlier offset; no text joins as an empty piece.
            found->second.at(consts::X0_OFFSET_FROM_BOSS_V4)
                .as_table()
                .set(lane.get(consts::ATTR_MP).value_or("1"), lane.text().value_or(""));
            if (lane.get(consts::ATTR_GLANCE)) marked = true;
        }
    }
    base::GlanceMap glance;
    if (marked) glance[consts::X0_OFFSET_FROM_BOSS_V4] = "yes";
    for (const auto& [num, panel_data] : lanes) {
        page_log().debug("Passing " + toml::write_value(toml::Value(panel_data)) +
                         " to lanes control for lane " + num);
        add_lane_tab(consts::LANE_MODULES, num, panel_data, glance);
    }
}

void ReceivePanel::read_toml_lanes(const TOMLTable& data) {
    if (source_type() == ZELVO) {
        // A "zelvo" source has no lane tabs: its lanes are only ticked.
        const toml::Value* lanes = data.find(consts::X0_LANES);
        if (lanes == nullptr) return;
        if (!lanes->is_array()) {
            throw InitError("The lanes of the module " + name + " must be a list, but are " +
                            std::string(toml::type_name(lanes->type())) + ".");
        }
        // The list may hold numbers or texts, as both are turned into text before they are
        // compared with the box names.
        for (const toml::Value& lane : lanes->as_array()) tick_lane(validators::value_text(lane));
        return;
    }
    const toml::Value* offset = data.find(consts::X0_OFFSET);
    // For the other source types the offsets alone tell which lanes exist, so without them no lane
    // is ticked.
    if (offset == nullptr) return;
    if (!offset->is_table()) {
        if (offset->is_array() && offset->as_array().empty()) return;  // no lanes
        throw InitError("The offsets of the module " + name + " must be a table, but are " +
                        std::string(toml::type_name(offset->type())) + ".");
    }
    const TOMLTable& lanes = offset->as_table();
    // All lanes are ticked before the first tab is made, so an unknown lane number throws before
    // any tab has been added.
    for (const auto& entry : lanes) tick_lane(entry.key);
    std::vector<std::string> keys = lanes.keys();
    // Sorts as text, which matches number order for single digits; "10" would stand before "2".
    std::sort(keys.begin(), keys.end());
    for (const std::string& num : keys) {
        const toml::Value& value = lanes.at(num);
        TOMLTable panel_data;
        if (value.is_array()) {
            panel_data.set(consts::X0_OFFSET, joined_texts(value.as_array()));
        } else {
            // A value of the wrong kind does not stop the load. The user is told, and the lane
            // still gets its tick and its tab, with no offsets in it.
            page_log().critical(std::string(consts::X0_OFFSET) + " must be a list, but is " +
                                std::string(toml::type_name(value.type())) + "!");
            shared_ui::dialogs().message_box(
                "Configuration file is corrupted: offset." + to_wx(num) +
                    " must be a list! Value was not read. Please set it with OV and upload the "
                    "conf.",
                "Error processing conf for " + to_wx(name), wxOK | wxICON_ERROR, this);
        }
        add_lane_tab(consts::LANE_MODULES, num, panel_data, base::GlanceMap{});
    }
}

// ---------------------------------------------------------------- writing

void ReceivePanel::do_to_xml(Element module_element, const Keys& alt_behaviour,
                             const Keys& ignored_tags) {
    // The base class writes the plain controls first; the offsets follow them as one wrapper with
    // the lanes inside.
    Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
    // The form being written decides: form 4 writes no offsets for a vorpel source.
    if (config::zelvo_i_version.load() == 4 && source_type() == VORPEL) return;
    // Appended before the panels are visited because each of them writes its lane into it. Without
    // lane tabs the wrapper stays in the output with no lanes.
    Element wrapper = module_element.append(consts::X0_OFFSET_FROM_BOSS_V4);
    std::optional<std::string> mark;
    for (ReceiveLanePanel* panel : lane_panels(find_control(consts::LANE_MODULES))) {
        panel->to_xml(wrapper);
        const auto flag = panel->second_glance.find(consts::X0_OFFSET_FROM_BOSS_V4);
        // If several panels carry the mark, the value of the last one is used.
        if (flag != panel->second_glance.end()) mark = flag->second;
    }
    // Once a lane was read marked, the page keeps the mark for as long as it lives.
    if (mark) second_glance[consts::X0_OFFSET_FROM_BOSS_V4] = *mark;
    add_second_glance(wrapper, consts::X0_OFFSET_FROM_BOSS_V4);
}

TOMLTable ReceivePanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    toml::Value type = toml::Value(std::string());
    // Copied out before the erase below, which would leave the pointer without its value. If the
    // base table has no such key, the type is written as an empty text.
    if (const toml::Value* typ = table.find(consts::X0_TYP)) type = *typ;
    table.erase(consts::X0_TYP);
    // Both names are stored as "zelvo"; the page that reads the table back shows it in its own
    // "Type:" box.
    if (type.is_string() && type.as_string() == VORPEL) type = toml::Value(ZELVO);
    table.set(consts::ATTR_TYPE, type);  // in place when kept from the read table

    // Taken from the box, not from the translated value above. For these two types the ticks
    // themselves are stored: boxes 1 and 3 ticked give lanes = [1, 3].
    const std::string shown = source_type();
    if (shown == VORPEL || shown == ZELVO) {
        toml::Array lanes;
        for (wxCheckBox* box : lane_boxes(&require_window<wxStaticBox>(this, consts::X0_LANES))) {
            if (box->GetValue()) {
                // The result is used without a test because lane_boxes() returns only boxes whose
                // names consist of digits.
                lanes.push_back(*validators::parse_whole_number(from_wx(box->GetName())));
            }
        }
        table.set(consts::X0_LANES, lanes);
    }

    TOMLTable offsets(true);
    for (ReceiveLanePanel* panel : lane_panels(find_control(consts::LANE_MODULES))) {
        // A panel for which no lane number can be found is left out, since the number is the key
        // its offsets are stored under.
        if (const auto num = extract_lane_num(panel)) offsets.set(*num, panel->lane_to_toml());
    }
    // Set for every source type, even when there are no lane tabs; read_toml_lanes takes an empty
    // table as no lanes.
    table.set(consts::X0_OFFSET, offsets);
    return table;
}

}  // namespace modules::receive
