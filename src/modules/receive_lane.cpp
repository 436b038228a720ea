// The receive page's lane tab: one offsets text, checked as a comma list.
#include "modules/receive_lane.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "helpers/validators.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::receive_lane {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace ui = shared_ui::ui_methods;
namespace validators = helpers::validators;
using base::Element;
using base::Keys;
using base::TOMLTable;
using shared_ui::from_wx;

namespace {

constexpr char OFFSETS_TOOL_TIP[] =
    "Defines offsets in meters from boss (usually vorpel) receive module (may be negative). "
    "Multiple offsets should be comma separated.";

}  // namespace

// Pairs each text with its key read as a number, sorts by that number and joins the texts, so the
// order comes out numeric where comparing keys as text would put "10" before "2". With 10 -> "7",
// 2 -> "-3" and x -> "5" the result is "-3,7,5". An empty map gives an empty string.
std::string join_by_mp(const TOMLTable& offsets) {
    struct Piece {
        std::int64_t position;  // numbered ones first; the rest keep the map's order
        std::string text;
    };
    std::vector<Piece> pieces;
    for (const auto& entry : offsets) {
        const auto mp = validators::parse_whole_number(entry.key);
        const std::string text =
            entry.value.is_string() ? entry.value.as_string() : validators::value_text(entry.value);
        // A key that is no whole number takes the largest position, which sorts it behind the
        // numbered ones.
        pieces.push_back({mp.value_or(std::numeric_limits<std::int64_t>::max()), text});
    }
    // The sort has to be stable: all unnumbered keys share one position, and a plain sort could
    // shuffle them out of the map's order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.position < b.position; });
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0) joined += ',';
        joined += pieces[i].text;
    }
    return joined;
}

// The key is settled in the initializer list, after Base, which form_4() needs, and before
// do_layout(), which names the control by it.
ReceiveLanePanel::ReceiveLanePanel(wxWindow* notebook, const std::string& module_name)
    : Base(module_name), key_(form_4() ? consts::X0_OFFSET_FROM_BOSS_V4 : consts::X0_OFFSET) {
    create_window(notebook);
    do_layout();
    defaults = {{consts::X0_OFFSET_FROM_BOSS_V4, "0"}, {consts::X0_OFFSET, "0"}};
}

void ReceiveLanePanel::do_layout() {
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* settings = ui::make_static_box(this, "Settings");
    ui::add_sizers(settings, {ui::make_text_ctrl(this, settings, "Offsets (m):", key_,
                                                 handler(&Base::on_list_box),
                                                 {.tool_tip = OFFSETS_TOOL_TIP})});
    ui::add_group_boxes(main, {settings});
    SetSizer(main);
    Layout();
}

// The lookup takes a non-const window, hence the cast; the control is only read.
std::string ReceiveLanePanel::offsets_text() const {
    return from_wx(shared_ui::require_window<wxTextCtrl>(const_cast<ReceiveLanePanel*>(this), key_)
                       .GetValue());
}

// Cuts at each comma and keeps empty pieces, so "1,,2" gives "1", "" and "2", and "1," gives "1"
// and "". Callers decide what an empty piece means.
std::vector<std::string> ReceiveLanePanel::get_offsets() const {
    const std::string text = offsets_text();
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is far larger than the rest of the text, and substr
        // stops at the end. After a trailing comma `start` equals the length, which substr still
        // accepts.
        pieces.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

void ReceiveLanePanel::init_lane(const std::optional<TOMLTable>& ctrl_data) {
    if (!ctrl_data) {
        Base::init_lane(ctrl_data);
        return;
    }
    // A form-4 lane arrives as its offsets by position; the control shows them joined.
    TOMLTable texts;
    for (const auto& entry : *ctrl_data) {
        if (entry.value.is_table()) {
            texts.set(entry.key, join_by_mp(entry.value.as_table()));
        } else {
            // A value that is no table passes unchanged, so both shapes reach the base class under
            // their own keys.
            texts.set(entry.key, entry.value);
        }
    }
    Base::init_lane(texts);
}

void ReceiveLanePanel::do_to_xml(Element offset_from_boss, const Keys&, const Keys&) {
    const std::string num = extract_lane_num(this).value_or(std::string());
    // Positions count from 1 and include empty pieces: "1,,2" is written with mp 1, 2 and 3, the
    // order join_by_mp restores on reading.
    int position = 1;
    for (const std::string& piece : get_offsets()) {
        // The text goes as typed, also an empty piece, so "1,,2" reads back as written.
        Element lane = offset_from_boss.append(consts::X1_LANE, piece);
        lane.set(consts::ATTR_NUM, num);
        lane.set(consts::ATTR_MP, std::to_string(position++));
    }
}

// Gives an empty array for an empty text. One bad piece throws, so the caller never receives a
// partly filled list.
toml::Array ReceiveLanePanel::lane_to_toml() {
    toml::Array offsets;
    for (const std::string& piece : get_offsets()) {
        if (piece.empty()) continue;  // "1,,2" and "1," are shown valid; they mean 1, 2 and 1
        const auto offset = validators::parse_whole_number(piece);
        if (!offset) {
            throw std::runtime_error(from_wx(GetLabel()) + " of the module " +
                                     name.substr(0, name.rfind('_')) + " has the offset \"" +
                                     piece + "\", which is not a whole number.");
        }
        offsets.push_back(*offset);
    }
    return offsets;
}

}  // namespace modules::receive_lane
