#pragma once
// The page of a status module: where status reports go, the paths of the NTP configuration and
// of the VPN program, the report interval, and whether the module saves its reports to disk.
// Only one status module of a configuration may save to disk; the page keeps to that when it is
// made and whenever the user ticks or unticks its box.
#include <string>

#include "modules/base.h"

namespace modules::status {

using modules::base::Keys;
using modules::base::TOMLTable;

class StatusPanel : public modules::base::Base {
  public:
    StatusPanel(wxWindow* notebook, const std::string& module_name);

    // The Save to disk box was ticked or unticked.
    void on_check_box(wxCommandEvent& event) override;

    // The key of the interval row, fixed by the configuration form when the page was built:
    // time_interval in form 4, interval otherwise.
    const std::string& interval_key() const { return interval_key_; }

  protected:
    Keys text_keys() const override;
    TOMLTable do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) override;

  private:
    void do_layout();
    // The first other status page of the modules notebook whose Save to disk box is ticked.
    wxWindow* other_saving_page() const;

    std::string interval_key_;
};

}  // namespace modules::status
