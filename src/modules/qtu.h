#pragma once
// The page of a QTU module (kind qtu): a unit polled over a serial port whose readings are sent
// on over UDP, with the VPN host whose reachability it reports.
#include <string>

#include "modules/base.h"

namespace modules::qtu {

class QTUPanel : public base::Base {
  public:
    QTUPanel(wxWindow* notebook, const std::string& module_name);

  protected:
    base::Keys text_keys() const override;
    void do_init(const base::InitArgs& args) override;
};

}  // namespace modules::qtu
