#pragma once
// The page of a receive module (kind rcv): where its data source is reached, the credentials
// for it, its switches, the identifiers of a Tecdetect4 device, and the lanes whose offsets
// from the boss receive module are set in lane tabs.
#include <string>

#include "modules/base.h"

namespace modules::receive {

class ReceivePanel : public base::Base {
  public:
    // The type list and the `typ` default follow the configuration form at this moment.
    ReceivePanel(wxWindow* notebook, const std::string& module_name);

    // A source type was picked from the "Type:" list: the page is rearranged for it.
    void on_combo_box(wxCommandEvent& event) override;

  protected:
    base::Keys init_ignored_tags() const override;
    base::Keys toml_ignored_tags() const override;
    base::Keys text_keys() const override;
    base::Keys kept_keys_rewritten() const override;

    void do_init(const base::InitArgs& args) override;
    void do_to_xml(base::Element module_element, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;
    base::TOMLTable do_to_toml(const base::Keys& alt_behaviour,
                               const base::Keys& ignored_tags) override;

  private:
    void do_layout();
    std::string source_type() const;
    // init's steps after the generic fill.
    void follow_desired_cameras();
    void offer_to_aggregation_pages();
    void apply_source_type_state();
    void read_xml_lanes(const base::Element& element);
    void read_toml_lanes(const base::TOMLTable& data);
    // Ticks the lane check box named `num`; a name without a box stops init.
    void tick_lane(const std::string& num);
    void show_box(const char* box_name, bool shown);
};

}  // namespace modules::receive
