#pragma once
// The lane tab of a receive page: the offsets of one lane, in metres, from the boss receive
// module, typed as one comma-separated text. The page collects the tab's `lane` elements into
// its form-4 `offset_from_boss` element and its whole-number list into its form-5 `offset`
// table.
#include <string>
#include <vector>

#include "modules/base.h"

namespace modules::receive_lane {

class ReceiveLanePanel : public base::Base {
  public:
    // The window name is the page's window name, an underscore and the lane number.
    ReceiveLanePanel(wxWindow* notebook, const std::string& module_name);

    // The pieces of the offsets text exactly as typed between commas; none for an empty text.
    std::vector<std::string> get_offsets() const;
    // The lane's form-5 value: each piece as a whole number. Empty pieces are skipped; any
    // other piece that is no whole number throws std::runtime_error naming the lane and piece.
    vorpel_helpers::toml::Array lane_to_toml();
    // The key (and window name) of the offsets control, fixed by the form at construction.
    const std::string& offsets_key() const { return key_; }

    // A form-4 value is a map of mp -> offset text, joined here in mp order.
    void init_lane(const std::optional<base::TOMLTable>& ctrl_data) override;

  protected:
    // Appends one `lane` element per offset to the `offset_from_boss` element it is given.
    void do_to_xml(base::Element offset_from_boss, const base::Keys& alt_behaviour,
                   const base::Keys& ignored_tags) override;

  private:
    void do_layout();
    std::string offsets_text() const;

    std::string key_;
};

// The offsets of a form-4 map (mp -> text) joined with commas in numeric mp order; an mp that
// is no whole number comes after the numbered ones, in the map's order.
std::string join_by_mp(const base::TOMLTable& offsets);

}  // namespace modules::receive_lane
