/*
 * Builds, fills and writes the alarm page. One settings table drives both the layout and the
 * defaults, and Base moves those settings between the controls and the two configuration forms.
 * The lane time-outs are the page's own work: both readers gather them lane by lane and end in
 * open_lane, while the writers walk the open lane panels. The XML form lists time-outs with a lane
 * attribute, whereas the table form nests lanes below each time-out key, so reading and writing
 * regroup them.
 */
#include "modules/alarm.h"

#include <wx/checkbox.h>
#include <wx/notebook.h>

#include <algorithm>

#include "helpers/consts.h"
#include "modules/alarm_lane.h"
#include "modules/settings_table.h"
#include "shared_ui/find_window.h"
#include "shared_ui/notebook.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace modules::alarm {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace ui = shared_ui::ui_methods;
using base::Base;
using base::Keys;
using base::TOMLTable;
using settings_table::Check;
using settings_table::Control;
using settings_table::Setting;

namespace {

constexpr char NETWORK[] = "Network";
constexpr char TIMERS[] = "Timers";
constexpr char VOLTAGE[] = "Voltage";
constexpr char DISK_SPACE[] = "Disk space";
constexpr char DAYTIME_TRAFFIC[] = "Daytime traffic";

const std::vector<Setting>& settings() {
    // on_interval belongs to AlarmPanel while the other handlers come from Base, hence the
    // explicit cast. Rows that use it suit only a page that really is an AlarmPanel.
    const Check interval = static_cast<Check>(&AlarmPanel::on_interval);
    // Built on the first call and shared afterwards. Layout and defaults read the same rows, so a
    // setting's key, control and default stay in step when a row changes.
    static const std::vector<Setting> table = {
        {NETWORK,
         consts::X0_HOST,
         "Host:",
         Control::Text,
         settings_table::on_ip_box,
         "Host to which status information is being sent. If the default value isn't "
         "working,please consult documentation you should have gotten with the software.",
         {},
         vorpel_helpers::i_conf_manager::ALARM_ADDRESS},
        {NETWORK,
         consts::X0_PROTOCOL,
         "Protocol:",
         Control::Combo,
         &Base::on_combo_box,
         {},
         {"http", "https"},
         "http"},
        {NETWORK,
         consts::X0_URL,
         "URL:",
         Control::Text,
         &Base::on_str_box,
         "Url where the script handling alarm processing can be found.",
         {},
         "/zelvo-s/sys_alarm.php"},
        {NETWORK,
         consts::X0_RESET_ENGINE,
         "Reset engine",
         Control::Combo,
         nullptr,
         "Set I's parameters for resetting E.",
         {"don't reset", "alarm + reset", "reset only"},
         "0"},
        {TIMERS,
         consts::X0_POLL_RATE,
         "Poll rate:",
         Control::TimePicker,
         interval,
         "Indicates how often we're checking if something is wrong",
         {},
         "600"},
        {TIMERS,
         consts::X0_ALARM_TIMEOUT,
         "Frequency:",
         Control::TimePicker,
         interval,
         "Disarms the alarm for a set period of time after it was sent. Meant to prevent "
         "spamming.",
         {},
         "21600"},
        {VOLTAGE,
         consts::X0_MIN_U,
         "Minimum:",
         Control::Text,
         &Base::on_float_box,
         "Indicates how far voltage has to drop before we send an alarm.",
         {},
         "11.9"},
        {VOLTAGE,
         consts::X0_U_TRESH,
         "Rearm at:",
         Control::Text,
         &Base::on_float_box,
         "Rearm the alarm if voltage rises above this threshold regardless of alarm frequency.",
         {},
         "12.5"},
        {DISK_SPACE,
         consts::X0_MIN_SPACE_D,
         "Required on D (MB):",
         Control::Text,
         &Base::on_int_box,
         "Minimum empty space required before we warn we're out of space.",
         {},
         "5000"},
        {DAYTIME_TRAFFIC,
         consts::X0_INTERVAL_START,
         "Interval start:",
         Control::TimePicker,
         interval,
         {},
         {},
         "06:00"},
        {DAYTIME_TRAFFIC,
         consts::X0_INTERVAL_END,
         "Interval end:",
         Control::TimePicker,
         interval,
         {},
         {},
         "21:00"},
    };
    return table;
}

// The lanes a page can show: one check box each.
constexpr int FIRST_LANE = 0;
constexpr int LAST_LANE = 8;

}  // namespace

AlarmPanel::AlarmPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    // The order matters: Base's constructor makes no window, so the window must exist before
    // do_layout puts controls on it. Nothing is filled in here; the values arrive with init.
    create_window(notebook);
    do_layout();
    lane_panel_class = lane_panel<alarm_lane::AlarmLanePanel>();
    defaults = settings_table::defaults_of(settings());
}

void AlarmPanel::on_interval(wxCommandEvent&) {}

void AlarmPanel::do_layout() {
    wxBoxSizer* main = settings_table::lay_out(*this, settings());

    // The names given here are how the rest of the page finds its windows: open_lane looks up the
    // box as X0_LANES, and lane_panels and the tab calls look up the notebook as LANE_MODULES.
    // Changing a name in one place only would leave lanes unread or unwritten.
    wxStaticBoxSizer* lanes = ui::make_static_box(this, "Lanes", consts::X0_LANES);
    ui::make_checkbox_row(this, lanes, FIRST_LANE, LAST_LANE);
    auto* notebook = new shared_ui::Notebook(lanes->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                             wxDefaultSize, 0, consts::LANE_MODULES);
    auto* notebook_row = new wxBoxSizer(wxHORIZONTAL);
    notebook_row->Add(notebook, ui::sizer_flags_fill);
    lanes->Add(notebook_row, ui::sizer_flags_fill);
    main->Add(lanes, ui::sizer_flags_border_10);
    Layout();
}

// The generic fill must neither set nor keep this key, because init_lanes reads it and the writers
// build it anew from the lane tabs. Were it kept as an element without a control, to_xml would
// write the old copy beside the new one.
Keys AlarmPanel::init_ignored_tags() const { return {consts::X0_TIMEOUTS}; }

Keys AlarmPanel::xml_alt_behaviour() const {
    return {consts::X0_RESET_ENGINE, consts::X0_POLL_RATE, consts::X0_ALARM_TIMEOUT};
}

// Both forms treat the same three keys specially, so a key added to the XML list changes the table
// writer too.
Keys AlarmPanel::toml_alt_behaviour() const { return xml_alt_behaviour(); }

// Keeps these entries as typed in the module table: a host entered as "1" stays a text and does
// not become a number.
Keys AlarmPanel::text_keys() const { return {consts::X0_HOST, consts::X0_URL}; }

// ---------------------------------------------------------------- reading

void AlarmPanel::do_init(const base::InitArgs& args) {
    Base::do_init(args);
    // The element wins over the table, as in Base. With neither, the page shows its defaults and
    // no lane tab is opened.
    if (args.element) {
        init_lanes(*args.element);
    } else if (args.data) {
        init_lanes(*args.data);
    }
    // Runs after the fill, so that the validators judge the values now shown and not the state
    // before reading.
    recheck_text_fields();
    Layout();
}

void AlarmPanel::init_lanes(const base::Element& element) {
    const base::Element timeouts = element.find(consts::X0_TIMEOUTS);
    if (!timeouts) return;
    save_second_glance(consts::X0_TIMEOUTS, timeouts.attributes());
    // Lane -> its values, lanes in the order they first appear; a repeated tag replaces.
    std::vector<std::pair<std::string, TOMLTable>> lanes;
    for (const base::Element& child : timeouts.children()) {
        const auto lane = child.get(consts::ATTR_LANE);
        if (!lane) {
            page_log().warning("The timeouts element " + child.tag() +
                               " names no lane; it is left out.");
            continue;
        }
        auto same = std::find_if(lanes.begin(), lanes.end(),
                                 [&](const auto& entry) { return entry.first == *lane; });
        // insert returns an iterator to the new entry, so the next line stays valid even when the
        // vector has moved its storage.
        if (same == lanes.end()) same = lanes.insert(lanes.end(), {*lane, TOMLTable{}});
        // An element without text still leaves an entry, with an empty value, so its key reaches
        // the lane panel.
        same->second.set(child.tag(), child.text().value_or(""));
    }
    // The mark sits on the timeouts element as a whole, so every lane opened below gets the same
    // text. Without a mark the variant stays empty.
    base::LaneGlance glance;
    if (const auto mark = second_glance.find(consts::X0_TIMEOUTS); mark != second_glance.end()) {
        glance = mark->second;
    }
    // Tabs open only once all children are read, since one lane's values may lie apart. Children
    // for lanes 2, 0 and 2 again give two tabs, 2 then 0, with both values of lane 2 together.
    for (const auto& [lane, values] : lanes) open_lane(lane, values, glance);
}

void AlarmPanel::init_lanes(const TOMLTable& data) {
    const toml::Value* timeouts = data.find(consts::X0_TIMEOUTS);
    const TOMLTable* table =
        timeouts != nullptr && timeouts->is_table() ? &timeouts->as_table() : nullptr;
    // A sub-table that is missing or of another kind holds no lane.
    auto sub_table = [&](const char* key) {
        const toml::Value* value = table != nullptr ? table->find(key) : nullptr;
        return value != nullptr && value->is_table() ? value->as_table() : TOMLTable{};
    };
    const TOMLTable daytime = sub_table(consts::X1_TIMEOUT);
    const TOMLTable other = sub_table(consts::X1_IMPL_INTERVAL_TIMEOUT);
    // A missing key, a value that is not a table and two empty sub-tables all end here, and no tab
    // is opened.
    if (daytime.empty() && other.empty()) {
        page_log().error("Timeouts is missing data and was ignored: " +
                         (timeouts != nullptr ? toml::write_value(*timeouts) : "None"));
        return;
    }
    // Lane by lane, so that a lane whose field was emptied keeps the others: the lanes of
    // timeout in its order, then those only the other sub-table has.
    std::vector<std::string> lanes = daytime.keys();
    for (const std::string& lane : other.keys()) {
        // With lanes 1 and 3 in the daytime table and 3 and 0 in the other, the result is 1, 3, 0:
        // lane 3 is not opened twice.
        if (!daytime.contains(lane)) lanes.push_back(lane);
    }
    for (const std::string& lane : lanes) {
        TOMLTable values;
        std::vector<std::string> missing;
        const std::pair<const char*, const TOMLTable*> subs[] = {
            {consts::X1_TIMEOUT, &daytime}, {consts::X1_IMPL_INTERVAL_TIMEOUT, &other}};
        for (const auto& [key, sub] : subs) {
            if (const toml::Value* value = sub->find(lane)) {
                values.append(key, *value);
            } else {
                missing.push_back(key);
            }
        }
        // Each lane came from at least one of the two sub-tables, so at most one key can be
        // missing and front() names it.
        if (!missing.empty()) {
            page_log().warning("Lane " + lane + " has no " + missing.front() +
                               " in timeouts; its field stays empty.");
        }
        open_lane(lane, values, {});
    }
}

void AlarmPanel::open_lane(const std::string& lane, const TOMLTable& values,
                           const base::LaneGlance& glance) {
    wxWindow* lanes_box = find_control(consts::X0_LANES);
    auto* box = lanes_box != nullptr ? shared_ui::find_typed<wxCheckBox>(lanes_box, lane) : nullptr;
    if (box == nullptr) {
        page_log().warning("The alarm has no lane " + lane + "; its timeouts are left out.");
        return;
    }
    box->SetValue(true);  // raises no event: the tab is opened here
    add_lane_tab(consts::LANE_MODULES, lane, values, glance);
}

// ---------------------------------------------------------------- writing

std::vector<base::Base*> AlarmPanel::lane_panels() const {
    std::vector<Base*> panels;
    if (wxWindow* notebook = find_control(consts::LANE_MODULES)) {
        for (wxWindow* child : notebook->GetChildren()) {
            // Children that are not pages are passed over. The pointers are borrowed: the windows
            // belong to the notebook, so the list must not outlive its tabs.
            if (auto* panel = dynamic_cast<Base*>(child)) panels.push_back(panel);
        }
    }
    return panels;
}

void AlarmPanel::do_to_xml(base::Element module_element, const Keys& alt_behaviour,
                           const Keys& ignored_tags) {
    Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
    // Appended even when no lane is open, and after Base has written the ordinary settings.
    base::Element timeouts = module_element.append(consts::X0_TIMEOUTS);
    add_second_glance(timeouts, consts::X0_TIMEOUTS);
    for (Base* panel : lane_panels()) {
        const auto lane = extract_lane_num(panel);
        if (!lane) continue;  // logged; elements without a lane could not be read back
        // A panel writes its children without their lane, so the count taken before tells which
        // ones are new. If the first panel adds two children, the second starts at index 2 and
        // leaves 0 and 1 with their own lane.
        const std::size_t before = timeouts.children().size();
        panel->to_xml(timeouts);
        const std::vector<base::Element> children = timeouts.children();
        for (std::size_t i = before; i < children.size(); ++i) {
            base::Element child = children[i];
            child.set(consts::ATTR_LANE, *lane);
        }
    }
}

TOMLTable AlarmPanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    TOMLTable daytime, other;
    for (Base* panel : lane_panels()) {
        const auto lane = extract_lane_num(panel);
        if (!lane) continue;
        const TOMLTable values = panel->to_toml();
        // Turns the panel's key-to-value table into lanes below each key, the reverse of
        // init_lanes. A value the panel does not write leaves the lane out of that sub-table only,
        // which the reader accepts with a warning.
        if (const toml::Value* value = values.find(consts::X1_TIMEOUT)) daytime.set(*lane, *value);
        if (const toml::Value* value = values.find(consts::X1_IMPL_INTERVAL_TIMEOUT)) {
            other.set(*lane, *value);
        }
    }
    // Both sub-tables are written even when empty.
    table.set(consts::X0_TIMEOUTS,
              TOMLTable{{consts::X1_TIMEOUT, daytime}, {consts::X1_IMPL_INTERVAL_TIMEOUT, other}});
    return table;
}

}  // namespace modules::alarm
