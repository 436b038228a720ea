#pragma once
// The page of a hysteresis module: how often it asks its serial device for data, which readings
// it sends by UDP to the weighing engine, the UDP address, the serial port and the VPN address.
#include <string>

#include "modules/base.h"

namespace modules::hysteresis {

class HysteresisPanel : public modules::base::Base {
  public:
    HysteresisPanel(wxWindow* notebook, const std::string& module_name);

  protected:
    modules::base::Keys text_keys() const override;

  private:
    void do_layout();
};

}  // namespace modules::hysteresis
