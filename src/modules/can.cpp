/*
 * Builds the page of a CAN module from one table of settings, which gives both the controls and
 * their default values. Base does the generic reading and writing, and this code adds the special
 * case of the board ids, one comma-separated text on the page but child elements in form 4. On
 * filling, Base runs first and the board ids box is set afterwards from the element, the data or
 * the defaults. On writing in form 4, Base puts the text into a board_ids element, which is then
 * split into children.
 */
#include "modules/can.h"

#include <wx/textctrl.h>

#include "helpers/consts.h"
#include "helpers/validators.h"
#include "modules/settings_table.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace modules::can {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace validators = helpers::validators;
using base::Base;
using base::Keys;
using settings_table::Control;
using settings_table::Setting;

namespace {

// Group titles, used both in the table rows and in the order given to lay_out, so the two must
// name a group with the same text.
constexpr char UDP_RX[] = "UDP RX";
constexpr char UDP_TX[] = "UDP TX";
constexpr char UDP_E[] = "UDP E";
constexpr char GENERAL[] = "General";
constexpr char HARDWARE[] = "Hardware";

// The table is built on the first call and shared by later ones. The order of its rows matters,
// because the settings are made and written in that order.
const std::vector<Setting>& settings() {
    const auto ip = settings_table::on_ip_box;
    static const std::vector<Setting> table = {
        {UDP_RX, consts::X0_UDP_RX_IP, "IP:", Control::Text, ip, "IP.", {}, "0.0.0.0"},
        {UDP_RX,
         consts::X0_UDP_RX_PORT,
         "Port:",
         Control::Text,
         &Base::on_port_box,
         "Port.",
         {},
         "8172"},
        {UDP_TX,
         consts::X0_UDP_TX_IP,
         "IP:",
         Control::Text,
         ip,
         "IP.",
         {},
         vorpel_helpers::i_conf_manager::CAN_TX_ADDRESS},
        {UDP_TX,
         consts::X0_UDP_TX_PORT,
         "Port:",
         Control::Text,
         &Base::on_port_box,
         "Port.",
         {},
         "1234"},
        {UDP_E, consts::X0_UDP_E_IP, "IP:", Control::Text, ip, "IP.", {}, "127.0.0.1"},
        {UDP_E,
         consts::X0_UDP_E_PORT,
         "Port:",
         Control::Text,
         &Base::on_port_box,
         "Port.",
         {},
         "9000"},
        {GENERAL,
         consts::X0_INTERVAL,
         "Polling interval (s):",
         Control::Text,
         &Base::on_int_box,
         "Indicates how often we request data.",
         {},
         "30"},
        {GENERAL,
         consts::X0_RELEVANT_FOR_LISTENERS,
         "Send the following:",
         Control::Combo,
         &Base::on_combo_box,
         {},
         {"t", "tu", "u", "none"},
         "tu"},
        {HARDWARE,
         consts::X0_AP_FWVER,
         "Ap fwver:",
         Control::Text,
         &Base::on_int_box,
         "Firmwavre version.",
         {},
         "1"},
        {HARDWARE,
         consts::X0_BOARD_IDS,
         "Board IDs:",
         Control::Text,
         &Base::on_list_box,
         "Board IDs separated by commas.",
         {},
         "1,2"},
    };
    return table;
}

// Returns its own copy, so the result does not depend on the lifetime of the text it was cut from.
std::string trimmed(std::string_view text) { return std::string(validators::strip_blanks(text)); }

// The field text of a form-4 board_ids element: its board_id children trimmed and joined; its
// own text is not read.
std::string board_ids_of(const base::Element& board_ids) {
    std::string joined;
    // A flag rather than a test for an empty `joined`: if the first id is empty and the second is
    // 2, the result must be ",2", so that the empty entry keeps its place.
    bool first = true;
    for (const base::Element& id : board_ids.findall(consts::X1_BOARD_ID)) {
        if (!first) joined += ",";
        joined += trimmed(id.text().value_or(""));
        first = false;
    }
    return joined;
}

}  // namespace

CanPanel::CanPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    // General is made after the endpoints (and written after them) but shown first.
    settings_table::lay_out(*this, settings(), {GENERAL, UDP_RX, UDP_TX, UDP_E, HARDWARE});
    defaults = settings_table::defaults_of(settings());
}

// The board ids are left to do_init, because in form 4 they sit in child elements and not in the
// element's own text.
Keys CanPanel::init_ignored_tags() const { return {consts::X0_BOARD_IDS}; }

Keys CanPanel::text_keys() const {
    return {consts::X0_UDP_RX_IP, consts::X0_UDP_TX_IP, consts::X0_UDP_E_IP};
}

// The first source given decides: the element, then the data, then the defaults. An element or
// data without board ids therefore gives an empty box, not the default ids.
void CanPanel::do_init(const base::InitArgs& args) {
    Base::do_init(args);
    std::string board_ids;
    if (args.element) {
        if (const base::Element element = args.element->find(consts::X0_BOARD_IDS)) {
            board_ids = board_ids_of(element);
        }
    } else if (args.data) {
        if (const toml::Value* value = args.data->find(consts::X0_BOARD_IDS)) {
            // A list shows its items joined by commas, any other value as one entry.
            board_ids = validators::value_text(*value);
        }
    } else if (const toml::Value* value = defaults.find(consts::X0_BOARD_IDS)) {
        board_ids = validators::value_text(*value);
    }
    shared_ui::require_window<wxTextCtrl>(this, consts::X0_BOARD_IDS)
        .SetValue(shared_ui::to_wx(board_ids));
    recheck_text_fields();
}

void CanPanel::do_to_xml(base::Element module_element, const Keys& alt_behaviour,
                         const Keys& ignored_tags) {
    // Children from this index on are the ones Base adds below. A board_ids element that was there
    // before is not split.
    const std::size_t before = module_element.children().size();
    Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
    const std::vector<base::Element> written = module_element.children();
    for (std::size_t i = before; i < written.size(); ++i) {
        base::Element board_ids = written[i];
        if (board_ids.tag() != consts::X0_BOARD_IDS) continue;
        const std::string text = board_ids.text().value_or("");
        std::size_t start = 0;
        while (true) {
            // For "1, 2" the first pass takes "1" and moves start to 2; the second finds no comma,
            // so substr runs to the end and " 2" is trimmed to "2". An empty text still gives one
            // empty child, and "1,,2" gives three, the middle one empty.
            const std::size_t comma = text.find(',', start);
            board_ids.append(consts::X1_BOARD_ID,
                             trimmed(std::string_view(text).substr(start, comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // The ids now stand in the children, so the joined text is removed, or the element would
        // hold them twice.
        board_ids.set_text(std::nullopt);
        return;  // the settings write one board_ids; kept elements are not the page's
    }
}

}  // namespace modules::can
