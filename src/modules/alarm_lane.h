#pragma once
// The lane tab of an alarm page: the two traffic time-outs of one lane, in seconds.
#include <optional>
#include <string>

#include "modules/base.h"

namespace modules::alarm_lane {

class AlarmLanePanel : public base::Base {
  public:
    // `notebook` is the alarm page's lane notebook; `module_name` the page's name, "_" and the
    // lane number.
    AlarmLanePanel(wxWindow* notebook, const std::string& module_name);

    // Absent data shows the defaults. A lane's single second-glance text marks both time-outs;
    // a key without a field here is left out with a warning.
    void init_lane(const std::optional<base::TOMLTable>& ctrl_data) override;
};

}  // namespace modules::alarm_lane
