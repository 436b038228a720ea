// The camera page: construction, layout, the lane check boxes, the Open camera button and the
// page's own part of both configuration forms. The camera type rules are in camera_rules.cpp.
#include "modules/camera.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "helpers/camera_rules.h"
#include "helpers/conf.h"
#include "helpers/served_cameras.h"
#include "helpers/validators.h"
#include "modules/camera_lane.h"
#include "modules/picture.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/notebook.h"
#include "shared_ui/strings.h"

namespace modules::camera {

namespace consts = helpers::consts;
namespace conf = helpers::conf;
namespace ui = shared_ui::ui_methods;
namespace toml = vorpel_helpers::toml;
namespace validators = helpers::validators;
using camera_lane::CameraLanePanel;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char CAMERAS[] = "Cameras";
// A key of the Cameras section that is no camera type, so camera_types leaves it out of the type
// box.
constexpr char DEFAULT_TYPE[] = "default";
constexpr char TABLE_TYPE[] = "type";  // the form-5 key of the camera type
// The window name by which open_camera looks for the status bar.
constexpr char STATUS_BAR[] = "EnhancedStatusBar";
// Fields count from 0, so this is the second one and the bar needs at least two fields.
constexpr int IP_FIELD = 1;

constexpr char TIP_TYPE[] =
    "This refers to the way data is transferred from the camera. In many cases it's camera "
    "brand. Notable exception are axis cameras, which have two APIs - ffgroup and axis.";
constexpr char TIP_SERVE[] =
    "Indicates if application is allowed to serve photos saved by this "
    "module.";
constexpr char TIP_HOST[] = "Must be set. Usually in 192.168.1.X range.";
constexpr char TIP_PORT[] = "Depends on camera.";
constexpr char TIP_CRED[] = "Default should be valid. Otherwise consult documentation.";
constexpr char TIP_APP[] = "Name of the application on the camera which serves photos.";
constexpr char TIP_STORY_BEFORE[] =
    "Defines how many photos before vehicle passing time are "
    "saved.";
constexpr char TIP_STORY_AFTER[] = "Defines how many photos after vehicle passing time are saved.";
constexpr char TIP_INTERVAL[] =
    "Defines what photos to save. 1 means every photo, 2 every 2nd photo, etc.";

// The camera types of ovu.conf, writing the built-in Cameras section first when it is missing.
std::vector<wxString> camera_types() {
    // This runs while the page is being built, so making a camera page can write ovu.conf. Nothing
    // here catches an error from reading or saving; it leaves through the constructor. After the
    // section is replaced, the same document serves the key list below, with no second read.
    conf::SettingsDocument settings = conf::read_conf();
    if (!settings.has_section(CAMERAS)) {
        settings.replace_section(CAMERAS, conf::camera_table());
        conf::save_conf(settings);
    }
    std::vector<wxString> types;
    for (const std::string& key : settings.section(CAMERAS).keys())
        if (key != DEFAULT_TYPE) types.push_back(to_wx(key));
    return types;
}

}  // namespace

// The window has to exist before do_layout, which makes the controls as its children. lane_details
// starts false, so ticking a lane opens no tab until show_lanes, run by the camera type rules,
// sets it.
CameraPanel::CameraPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    do_layout();
    lane_panel_class = lane_panel<CameraLanePanel>();
    lane_details = false;
}

void CameraPanel::do_layout() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const std::vector<wxString> types = camera_types();

    auto* type_box = ui::make_static_box(this, "Camera type", consts::NAME_CAM_TYPE);
    // The serve box starts ticked and has no handler. A page read from a table gets its tick from
    // the ancestor's desired cameras instead, see init_from_table.
    ui::add_sizers(
        type_box,
        {ui::make_combo_box(this, type_box, "Type:", consts::X_CAM_TYPE,
                            handler(&CameraPanel::on_select_camera),
                            {.choices = types, .style = wxTE_PROCESS_ENTER, .tool_tip = TIP_TYPE}),
         ui::make_check_box(this, type_box, "Serve photos:", consts::X0_SERVE_PHOTOS, {},
                            {.tool_tip = TIP_SERVE, .value = true})});

    auto* conn = ui::make_static_box(this, "Connection", consts::NAME_CAM_CONN);
    ui::add_sizers(conn, {ui::make_text_ctrl(this, conn, "Host:", consts::X0_HOST,
                                             handler(&Base::on_ip_box), {.tool_tip = TIP_HOST}),
                          ui::make_text_ctrl(this, conn, "Port:", consts::X0_PORT,
                                             handler(&Base::on_port_box), {.tool_tip = TIP_PORT})});

    auto* cred = ui::make_static_box(this, "Credentials", consts::NAME_CAM_CRED);
    // on_str_box accepts any text, so these two fields turn white on an edit and never red.
    ui::add_sizers(cred, {ui::make_text_ctrl(this, cred, "Username:", consts::X0_USERNAME,
                                             handler(&Base::on_str_box), {.tool_tip = TIP_CRED}),
                          ui::make_text_ctrl(this, cred, "Password:", consts::X0_PASSWORD,
                                             handler(&Base::on_str_box),
                                             {.tool_tip = TIP_CRED, .style = wxTE_PASSWORD})});

    auto* pic = ui::make_static_box(this, "Photo", consts::NAME_CAM_PIC);
    ui::add_sizers(
        pic, {ui::make_combo_box(this, pic, "Type:", consts::X0_PIC_TYPE,
                                 handler(&Base::on_combo_box), {.choices = {"anpr", "overview"}}),
              ui::make_combo_box(
                  this, pic, "Application:", consts::X0_CAM_APP, handler(&Base::on_combo_box),
                  {.choices = {"imageretrieve", "imageretrieve2", "tecdetect3", "tecdetect4"},
                   .tool_tip = TIP_APP,
                   .value = 0}),
              ui::make_text_ctrl(this, pic, "Story Before:", consts::X0_STORY_BEFORE,
                                 handler(&Base::on_int_box), {.tool_tip = TIP_STORY_BEFORE}),
              ui::make_text_ctrl(this, pic, "Story After:", consts::X0_STORY_AFTER,
                                 handler(&Base::on_int_box), {.tool_tip = TIP_STORY_AFTER}),
              ui::make_text_ctrl(this, pic, "Sampling interval:", consts::X0_SAMPLING_INTERVAL,
                                 handler(&Base::on_int_box), {.tool_tip = TIP_INTERVAL})});

    auto* open = ui::make_static_box(this, "Open camera in browser", consts::NAME_CAM_OPEN);
    auto* button = new wxButton(open->GetStaticBox(), wxID_ANY, "Open camera");
    open->Add(button, wxSizerFlags().Border(wxLEFT | wxRIGHT, 10).Expand());
    // The button is a descendant of this page and is destroyed with it, so the captured pointer
    // stays valid for as long as the button can be pressed.
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { open_camera(); });

    ui::add_group_boxes(top, {type_box, conn, cred, pic, open});

    auto* lanes = ui::make_static_box(this, "Lanes", consts::X0_LANES);
    // The boxes cover lanes 1 to 8. The map is ordered by lane number, so both writers below list
    // the ticked lanes in ascending order whatever order they were ticked in.
    lane_checkboxes = ui::make_checkbox_row(this, lanes, 1, 8);
    // The name is how lane_panels and unmark_second_glance find this notebook. The nesting matters
    // too: mark_second_glance climbs two parents, from the notebook to the group box to this page,
    // so a further window in between would keep the module's own tab from turning yellow.
    auto* notebook = new shared_ui::Notebook(lanes->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                             wxDefaultSize, 0, consts::LANE_MODULES);
    auto* notebook_row = new wxBoxSizer(wxHORIZONTAL);
    notebook_row->Add(notebook, ui::sizer_flags_fill);
    lanes->Add(notebook_row, ui::sizer_flags_fill);
    top->Add(lanes, ui::sizer_flags_border_10);
    SetSizer(top);
}

void CameraPanel::on_lanes_checkbox(wxCommandEvent& event) {
    // A tick made while this is false still stays in the box, and show_lanes later opens the tabs
    // that the ticked lanes lack.
    if (lane_details) Base::on_lanes_checkbox(event);
}

void CameraPanel::open_camera() {
    std::string ip_field;
    // The first top-level window that holds the bar ends the search, even if its bar has too few
    // fields. In that case, and when no bar is found, ip_field stays empty and camera_url has to
    // work from the host alone.
    for (wxWindow* top : wxTopLevelWindows) {
        if (auto* bar = shared_ui::find_typed<wxStatusBar>(top, STATUS_BAR)) {
            if (bar->GetFieldsCount() > IP_FIELD) ip_field = from_wx(bar->GetStatusText(IP_FIELD));
            break;
        }
    }
    auto* host = dynamic_cast<wxTextCtrl*>(find_control(consts::X0_HOST));
    const auto url =
        helpers::camera_rules::camera_url(ip_field, host ? from_wx(host->GetValue()) : "");
    // A failed port is only logged; the address is opened all the same.
    if (url.port_failed) page_log().debug("Failed to calculate port. Using 8800.");
    shared_ui::dialogs().launch_default(to_wx(url.url));
}

// ---------------------------------------------------------------- configuration forms

Keys CameraPanel::init_ignored_tags() const { return {consts::X0_CAM_FOCUS_V4, consts::X0_LANES}; }

// The serve tick is not part of the module's table: init_from_table works it out from the
// ancestor's list, so writing it here would store the same fact twice.
Keys CameraPanel::toml_ignored_tags() const { return {consts::X0_SERVE_PHOTOS}; }

// Credentials and addresses are written as typed: "0123" is a password, not 123.
Keys CameraPanel::text_keys() const {
    return {consts::X0_USERNAME, consts::X0_PASSWORD, consts::X0_HOST};
}

// The type and the lane offsets read with the table are shown in the type box and the lane
// tabs, which both forms write.
Keys CameraPanel::kept_keys_rewritten() const {
    // Extends the base list instead of replacing it. do_to_toml sets both added keys on each run,
    // with an empty type or an empty offset table when there is nothing to show, so no kept copy
    // is needed.
    Keys keys = Base::kept_keys_rewritten();
    keys.insert(keys.end(), {TABLE_TYPE, consts::X0_OFFSET});
    return keys;
}

// Compares window names as text, not map keys as numbers: "3" finds its box, while "03" or "9"
// gives nullptr. Callers must check for that before they tick the box.
wxCheckBox* CameraPanel::lane_box(const std::string& lane) const {
    for (const auto& [number, box] : lane_checkboxes)
        if (from_wx(box->GetName()) == lane) return box;
    return nullptr;
}

// Walks the notebook's child windows, not its pages, and the cast drops children that are no lane
// panel. do_to_toml relies on this filter for its static_cast. Without the notebook the list is
// empty.
std::vector<base::Base*> CameraPanel::lane_panels() const {
    std::vector<Base*> panels;
    if (wxWindow* notebook = find_control(consts::LANE_MODULES)) {
        for (wxWindow* child : notebook->GetChildren())
            if (auto* panel = dynamic_cast<CameraLanePanel*>(child)) panels.push_back(panel);
    }
    return panels;
}

void CameraPanel::do_init(const InitArgs& args) {
    // An element wins if both sources are given. Both readers choose the camera type before they
    // call the generic part, and label_swap comes last in each branch because it needs the label
    // that was read.
    if (args.element) {
        init_from_element(args);
    } else if (args.data) {
        init_from_table(args);
    } else {
        Base::do_init(args);  // a new module: no rule runs until the user picks a type
        label_swap();
    }
}

// Gathers the offsets of one lane into a table with a single key, whose value maps position to
// text: entries of lane 2 at positions 1 and 2 with texts 0 and -5 give {"1": "0", "2": "-5"}. If
// the element exists but has no entry for the lane, the inner table is empty, which is not the
// same as nullopt. `marked` is only ever raised: by a flag on the whole element, which counts for
// each lane, or on one of this lane's entries.
std::optional<TOMLTable> CameraPanel::focus_of_lane(const Element& element, const std::string& lane,
                                                    bool& marked) {
    const Element focus = element.find(consts::X0_CAM_FOCUS_V4);
    if (!focus) return std::nullopt;  // the tab keeps its default offsets
    if (focus.get(consts::ATTR_GLANCE)) marked = true;
    // Position -> offset text; a position met again keeps its place and takes the later text.
    TOMLTable positions;
    for (const Element& focus_lane : focus.findall(consts::X1_LANE)) {
        if (focus_lane.get(consts::ATTR_NUM) != lane) continue;
        // An entry without a position counts as position 1. Two such entries for one lane
        // therefore share a key, and the later text is the one shown.
        positions.set(focus_lane.get(consts::ATTR_MP).value_or("1"),
                      focus_lane.text().value_or(""));
        if (focus_lane.get(consts::ATTR_GLANCE)) marked = true;
    }
    TOMLTable data;
    data.set(consts::X0_CAM_FOCUS_V4, positions);
    return data;
}

// The order counts. select_camera resets the page, writes the type's defaults and decides
// lane_details; only then does the generic part put the stored values in. The other way round, the
// reset would overwrite what was read.
void CameraPanel::init_from_element(const InitArgs& args) {
    const Element& element = *args.element;
    const Element type = element.find(consts::X_CAM_TYPE);
    if (!type) {
        page_log().debug("No init_type found, adding new camera!");
        select_camera();
    } else {
        // A type element without text passes an empty name, which acts like a missing type: the
        // type box's own text is used and host, port, username and password are emptied.
        select_camera(type.text().value_or(""));
    }
    Base::do_init(args);
    label_swap();
    if (const Element lanes = element.find(consts::X0_LANES)) {
        for (const Element& lane_element : lanes.findall(consts::X1_LANE)) {
            const std::string lane = lane_element.text().value_or("");
            wxCheckBox* box = lane_box(lane);
            if (box == nullptr) {
                page_log().warning("The lane \"" + lane +
                                   "\" names no lane check box (1 to 8); it is skipped.");
                continue;
            }
            box->SetValue(true);  // raises no event
            // The rules run by select_camera have settled this flag by now. For a type without
            // lane details the lane is ticked and gets no tab.
            if (!lane_details) continue;
            bool marked = false;
            std::optional<TOMLTable> data;
            // An error concerns this lane alone: data stays unset, the tab below still opens with
            // its default offsets, and the loop goes on to the next lane.
            try {
                data = focus_of_lane(element, lane, marked);
            } catch (const std::exception& error) {
                std::string message = "No cam_focus data found for lane " + lane + ".";
                if (page_log().level() <= vorpel_helpers::log::DEBUG)
                    message += std::string(" ") + error.what();
                page_log().info(message);
                if (const Element focus = element.find(consts::X0_CAM_FOCUS_V4))
                    page_log().debug("cam_focus: " + focus.to_string());
            }
            base::GlanceMap glance;
            // The flag travels to the new tab under the offsets key, where init_lane looks it up
            // to colour the caption. do_to_xml later finds it on the panel.
            if (marked) glance[consts::X0_CAM_FOCUS_V4] = "yes";
            // Setting the box by code ran no handler, so the tab has to be added here.
            add_lane_tab(consts::LANE_MODULES, lane, data, glance);
        }
    }
    Layout();
}

void CameraPanel::init_from_table(const InitArgs& args) {
    // Works on a copy, because the type is added under the type box's own key so that the generic
    // part can show it. The caller's table stays as it was.
    TOMLTable data = *args.data;
    const toml::Value* type = data.find(TABLE_TYPE);
    std::string type_text;
    if (type != nullptr) {
        type_text = validators::value_text(*type);
        data.set(consts::X_CAM_TYPE, type_text);
    }
    // The list exists only when the ancestor is a ZelvoOv; with another ancestor, or none, it is
    // empty and the serve box ends up unticked. The search below uses the module name, not the
    // label.
    const std::vector<std::string> desired =
        ancestor != nullptr && dynamic_cast<ovu::ZelvoOv*>(ancestor) != nullptr
            ? static_cast<ovu::ZelvoOv*>(ancestor)->desired_cameras
            : std::vector<std::string>{};
    if (auto* serve = dynamic_cast<wxCheckBox*>(find_control(consts::X0_SERVE_PHOTOS)))
        serve->SetValue(std::find(desired.begin(), desired.end(), name) != desired.end());
    if (type == nullptr) page_log().debug("No init_type found, adding new camera!");
    // As in the element form, the type's rules and defaults come before the stored values. A
    // missing type passes an empty name, which takes the type box's text.
    select_camera(type_text);
    Base::do_init({.ignored_tags = args.ignored_tags, .data = data, .downstream = args.downstream});
    label_swap();

    // Collects just the lanes that have a check box, for open_table_tabs. A lane listed twice
    // appears twice here but still gets one tab, since tabs follow the keys of the offset table.
    std::vector<std::string> lanes;
    if (const toml::Value* listed = data.find(consts::X0_LANES)) {
        if (!listed->is_array()) {
            page_log().warning("The lanes of the module " + name + " are no list; none is read.");
        } else {
            for (const toml::Value& item : listed->as_array()) {
                const std::string lane = validators::value_text(item);
                wxCheckBox* box = lane_box(lane);
                if (box == nullptr) {
                    page_log().warning("The lane \"" + lane +
                                       "\" names no lane check box (1 to 8); it is skipped.");
                    continue;
                }
                box->SetValue(true);
                lanes.push_back(lane);
            }
        }
    }
    if (lane_details) open_table_tabs(data, lanes);
    Layout();
}

// Opens a tab for each numeric key of the offsets, after adding a key for each listed lane that
// lacks one. With lanes [1, 2] and offsets {2 = [0, 5]}, lane 1 is filled in with a warning, and
// the tabs show "0" and "0,5". Offsets that are no table count as none, so each listed lane then
// gets "0".
void CameraPanel::open_table_tabs(const TOMLTable& data, const std::vector<std::string>& lanes) {
    TOMLTable focus;
    if (const toml::Value* offset = data.find(consts::X0_OFFSET)) {
        if (offset->is_table()) {
            focus = offset->as_table();
        } else {
            page_log().warning("The offsets of the module " + name +
                               " are no table; none is read.");
        }
    }
    for (const std::string& lane : lanes) {
        if (focus.contains(lane)) continue;
        page_log().warning("Lane " + lane +
                           " is missing from camera_focus. Make sure configuration file has "
                           "focus defined for every lane.");
        // A list, not a bare value, so that it passes the is_array test below like offsets read
        // from the file.
        focus.set(lane, toml::Array{toml::Value("0")});
    }
    std::vector<std::string> keys = focus.keys();
    std::sort(keys.begin(), keys.end());  // as text, as the file's readers always did
    for (const std::string& key : keys) {
        if (!validators::is_digits(key)) {
            page_log().warning("The offsets of lane \"" + key +
                               "\" name no lane; they are skipped.");
            continue;
        }
        const toml::Value& value = focus.at(key);
        // Stays unset when the value is no list. The user is told, and the tab still opens with
        // its default offset, so the lane can be set by hand.
        std::optional<TOMLTable> panel_data;
        if (value.is_array()) {
            std::string joined;
            const toml::Array& items = value.as_array();
            // Joins without blanks, in the form the offsets box takes: [0, 5, -3] becomes
            // "0,5,-3".
            for (std::size_t i = 0; i < items.size(); ++i)
                joined += (i == 0 ? "" : ",") + validators::value_text(items[i]);
            panel_data = TOMLTable{{consts::X0_OFFSET, joined}};
        } else {
            page_log().critical("offset must be a list, but is " +
                                std::string(toml::type_name(value.type())) + "!");
            shared_ui::dialogs().message_box(
                to_wx("Configuration file is corrupted: offset." + key +
                      " must be a list! Value was not read. Please set it with OV and upload the "
                      "conf."),
                to_wx("Error processing conf for " + name), wxOK | wxICON_ERROR, this);
        }
        add_lane_tab(consts::LANE_MODULES, key, panel_data, base::GlanceMap{});
    }
}

// Does nothing while the label equals the module name. A label that cannot be an entry is refused,
// and the lists keep the module name. Only picture pages already in the notebook are changed; one
// added later is not touched by this call.
void CameraPanel::label_swap() {
    const std::string label = from_wx(GetLabel());
    if (label == name) return;
    if (!helpers::served_cameras::can_be_entry(label)) {
        page_log().warning("The label \"" + label + "\" of the camera module " + name +
                           " holds a blank; served-camera lists keep its module name.");
        return;
    }
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(GetParent());
    if (notebook == nullptr) return;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        if (auto* picture = dynamic_cast<picture::PicturePanel*>(notebook->GetPage(i)))
            picture->replace_entry(name, label);
    }
}

void CameraPanel::do_to_xml(Element module_element, const Keys&, const Keys&) {
    // The generic part with its own defaults; the page's lists are its own.
    Base::do_to_xml(module_element, {}, {});
    Element lanes = module_element.append(consts::X0_LANES);
    // The lanes element is written even when no lane is ticked.
    for (const auto& [number, box] : lane_checkboxes)
        if (box->GetValue()) lanes.append(consts::X1_LANE, from_wx(box->GetLabel()));
    // Without lane details no focus element is written, and focus_of_lane answers nullopt when
    // such a form is read.
    if (!lane_details) return;
    Element focus = module_element.append(consts::X0_CAM_FOCUS_V4);
    // Each tab appends its entries to the one shared focus element. A flag on any tab is copied to
    // the page, and add_second_glance then puts it on the whole element, so focus_of_lane will
    // mark each lane it reads from it.
    for (Base* panel : lane_panels()) {
        panel->to_xml(focus);
        if (panel->second_glance.count(consts::X0_CAM_FOCUS_V4) != 0)
            second_glance[consts::X0_CAM_FOCUS_V4] = "yes";
    }
    add_second_glance(focus, consts::X0_CAM_FOCUS_V4);
}

TOMLTable CameraPanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    toml::Value type("");
    // The value is copied before the erase, since `shown` points into the table.
    if (const toml::Value* shown = table.find(consts::X_CAM_TYPE)) type = *shown;
    table.erase(consts::X_CAM_TYPE);
    table.set(TABLE_TYPE, type);  // in place of a kept `type`
    // Lanes are written as integers here, while the element form writes the box labels: ticking 1
    // and 3 gives [1, 3].
    toml::Array lanes;
    for (const auto& [number, box] : lane_checkboxes)
        if (box->GetValue()) lanes.push_back(std::int64_t{number});
    table.set(consts::X0_LANES, lanes);
    // Written in every case; without lane details, or with no tab open, it is an empty table.
    TOMLTable offset(true);
    if (lane_details) {
        for (Base* panel : lane_panels()) {
            const auto lane = extract_lane_num(panel);
            // A tab without a lane number has no key to be stored under and is left out.
            if (!lane) continue;
            offset.set(*lane, static_cast<CameraLanePanel*>(panel)->lane_to_toml());
        }
    }
    table.set(consts::X0_OFFSET, offset);  // a new inline table, in place of a kept one
    return table;
}

}  // namespace modules::camera
