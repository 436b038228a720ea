/*
 * Builds the page from one static settings table, which supplies the controls, their check
 * handlers and the defaults. Storing is left to the base class; the page itself only names its
 * text keys and rechecks them after reading.
 */
#include "modules/qtu.h"

#include "helpers/consts.h"
#include "modules/settings_table.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace modules::qtu {

namespace consts = helpers::consts;
using base::Base;
using base::Keys;
using settings_table::Control;
using settings_table::Setting;

namespace {

// Rows are filled by position: group, key, caption, control, handler, tool tip, choices, default.
// A row without tip and choices still needs both empty braces, or its default would land in the
// wrong field: in the UDP port row they bring "9000" to the last place.
const std::vector<Setting>& settings() {
    const auto ip = settings_table::on_ip_box;
    static const std::vector<Setting> table = {
        {"General",
         consts::X0_INTERVAL,
         "Polling interval (s):",
         Control::Text,
         &Base::on_int_box,
         "Indicates how often we request data.",
         {},
         "30"},
        {"UDP",
         consts::X0_UDP_IP,
         "Ip:",
         Control::Text,
         ip,
         "We're sending data to ZeLVO-E which runs on the same system as ZeLVO-I, so address is "
         "localhost.",
         {},
         "127.0.0.1"},
        {"UDP", consts::X0_UDP_PORT, "Port:", Control::Text, &Base::on_port_box, {}, {}, "9000"},
        {"VPN",
         consts::X0_VPN_HOST,
         "Host ip:",
         Control::Text,
         ip,
         "Used to ensure that the LED light indicating that system is in VPN reflects actual "
         "state.",
         {},
         vorpel_helpers::i_conf_manager::VPN_ADDRESS},
        {"VPN", consts::X0_VPN_PORT, "Host port:", Control::Text, &Base::on_port_box, {}, {}, "80"},
        {"Serial",
         consts::X0_SERIAL_PORT,
         "Port:",
         Control::Text,
         &Base::on_str_box,
         {},
         {},
         "COM1"},
        {"Serial",
         consts::X0_BAUD,
         "Baud rate:",
         Control::Text,
         &Base::on_int_box,
         {},
         {},
         "115200"},
        {"Send",
         consts::X0_RELEVANT_FOR_LISTENERS,
         "Send the following:",
         Control::Combo,
         &Base::on_combo_box,
         {},
         {"t", "tu", "u", "none"},
         "tu"},
    };
    return table;
}

}  // namespace

QTUPanel::QTUPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    // The window must exist before controls can be made on it.
    settings_table::lay_out(*this, settings());
    defaults = settings_table::defaults_of(settings());
}

Keys QTUPanel::text_keys() const {
    return {consts::X0_UDP_IP, consts::X0_VPN_HOST, consts::X0_SERIAL_PORT};
}

void QTUPanel::do_init(const base::InitArgs& args) {
    Base::do_init(args);
    // Comes after the base call so that it checks the values just read, not those from before.
    recheck_text_fields();
}

}  // namespace modules::qtu
