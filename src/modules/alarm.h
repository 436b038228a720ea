#pragma once
// The page of an alarm module (kind lrm): where its alarms go, its timers, voltage and disk
// thresholds, the daytime traffic interval, and one lane tab per watched lane with that lane's
// traffic time-outs.
#include <string>

#include "modules/base.h"

namespace modules::alarm {

class AlarmPanel : public base::Base {
  public:
    AlarmPanel(wxWindow* notebook, const std::string& module_name);

    // The time pickers' change hook; nothing to do.
    void on_interval(wxCommandEvent& event);

  protected:
    base::Keys init_ignored_tags() const override;
    base::Keys xml_alt_behaviour() const override;
    base::Keys toml_alt_behaviour() const override;
    base::Keys text_keys() const override;

    void do_init(const base::InitArgs& args) override;
    void do_to_xml(base::Element module_element, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;
    base::TOMLTable do_to_toml(const base::Keys& alt_behaviour,
                               const base::Keys& ignored_tags) override;

  private:
    void do_layout();
    void init_lanes(const base::Element& element);
    void init_lanes(const base::TOMLTable& data);
    // Ticks the lane's box and opens its tab; a lane without a box is left out with a warning.
    void open_lane(const std::string& lane, const base::TOMLTable& values,
                   const base::LaneGlance& glance);
    // The lane panels in the order they were made (not the order of their tabs).
    std::vector<base::Base*> lane_panels() const;
};

}  // namespace modules::alarm
