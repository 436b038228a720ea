#pragma once
// The page of a fuel cell module (kind efoy): the device's address and port, and whether its
// data is saved to disk.
#include <string>

#include "modules/base.h"

namespace modules::efoy {

class EfoyPanel : public base::Base {
  public:
    EfoyPanel(wxWindow* notebook, const std::string& module_name);

  protected:
    base::Keys text_keys() const override;
    void do_init(const base::InitArgs& args) override;
};

}  // namespace modules::efoy
