/*
 * Shows the two time-out fields of one lane and fills them. A single settings table supplies the
 * layout, the defaults and the test of which incoming keys have a field. init_lane prepares the
 * second-glance marks and filters the values, then leaves the fill to Base.
 */
#include "modules/alarm_lane.h"

#include <algorithm>

#include "helpers/consts.h"
#include "modules/settings_table.h"

namespace modules::alarm_lane {

namespace consts = helpers::consts;
using base::Base;
using settings_table::Control;
using settings_table::Setting;

namespace {

const std::vector<Setting>& settings() {
    static const std::vector<Setting> table = {
        {"Timeouts",
         consts::X1_TIMEOUT,
         "Daytime (s):",
         Control::Text,
         &Base::on_float_box,
         "Sets maximum amount of time that can pass without any vehicles before we send a "
         "traffic alarm during interval defined in 'Daytime traffic'.",
         {},
         "3600"},
        {"Timeouts",
         consts::X1_IMPL_INTERVAL_TIMEOUT,
         "Other (s):",
         Control::Text,
         &Base::on_float_box,
         "Sets maximum amount of time that can pass without any vehicles before we send a "
         "traffic alarm outside of time interval defined in 'Daytime Traffic'.",
         {},
         "7200"},
    };
    return table;
}

}  // namespace

AlarmLanePanel::AlarmLanePanel(wxWindow* notebook, const std::string& module_name)
    : Base(module_name) {
    create_window(notebook);
    settings_table::lay_out(*this, settings());
    defaults = settings_table::defaults_of(settings());
}

void AlarmLanePanel::init_lane(const std::optional<base::TOMLTable>& ctrl_data) {
    // Absent data differs from an empty table: only the former is passed on as absent, which makes
    // Base show the defaults.
    if (!ctrl_data) {
        Base::init_lane(ctrl_data);
        return;
    }
    // The alarm page's mark of its timeouts element covers the whole lane.
    if (second_glance_text) {
        for (const Setting& s : settings()) second_glance[s.key] = *second_glance_text;
    }
    base::TOMLTable shown;
    for (const auto& entry : *ctrl_data) {
        // The alarm page's XML reader passes on any tag that names a lane, so unknown keys can
        // arrive here and are sorted out before the fill.
        const bool has_field = std::any_of(settings().begin(), settings().end(),
                                           [&](const Setting& s) { return s.key == entry.key; });
        if (!has_field) {
            page_log().warning("Lane " + name + " has no field for " + entry.key +
                               "; it is left out.");
            continue;
        }
        shown.append(entry.key, entry.value);
    }
    // Base sees only keys that have a field, in the order they came.
    Base::init_lane(shown);
}

}  // namespace modules::alarm_lane
