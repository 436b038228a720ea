#pragma once
// The page of a CAN module (kind can): its three UDP endpoints, polling interval, what it sends
// on, firmware version and board ids. The board ids are one comma-separated field here, a
// board_ids element with one board_id child per id in form 4, and a list in form 5.
#include <string>

#include "modules/base.h"

namespace modules::can {

class CanPanel : public base::Base {
  public:
    CanPanel(wxWindow* notebook, const std::string& module_name);

  protected:
    base::Keys init_ignored_tags() const override;
    base::Keys text_keys() const override;
    void do_init(const base::InitArgs& args) override;
    void do_to_xml(base::Element module_element, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;
};

}  // namespace modules::can
