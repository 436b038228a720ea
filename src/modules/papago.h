#pragma once
// The page of a Papago module (kind papago): a network device polled at an interval whose data
// is sent on over UDP; its temperature switch is stored as "t" or nothing.
#include <string>

#include "modules/base.h"

namespace modules::papago {

class PapagoPanel : public base::Base {
  public:
    PapagoPanel(wxWindow* notebook, const std::string& module_name);

  protected:
    base::Keys xml_alt_behaviour() const override;
    base::Keys toml_alt_behaviour() const override;
    base::Keys text_keys() const override;
    void do_init(const base::InitArgs& args) override;
    void do_to_xml(base::Element module_element, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;
    base::TOMLTable do_to_toml(const base::Keys& alt_behaviour,
                               const base::Keys& ignored_tags) override;
};

}  // namespace modules::papago
