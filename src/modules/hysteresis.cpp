/*
 * Lays out a page of four group boxes by hand and gives it its defaults; reading and writing are
 * left to the base page. Controls are created under the configuration keys, and the same keys name
 * the defaults and the values kept as text, so a key has to match in all three places. The window
 * is created first, since the controls become its children.
 */
#include "modules/hysteresis.h"

#include "vorpel_helpers/i_conf_manager.h"

namespace modules::hysteresis {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;

HysteresisPanel::HysteresisPanel(wxWindow* notebook, const std::string& module_name)
    : Base(module_name) {
    create_window(notebook);
    do_layout();
    // Each of these seven keys has a control in do_layout. Values are given as text even where
    // they are numbers, such as "30" for the interval, and "iu" is one of the choices its combo
    // box offers.
    defaults = {{consts::X0_INTERVAL, "30"},
                {consts::X0_RELEVANT_FOR_LISTENERS, "iu"},
                {consts::X0_UDP_IP, "127.0.0.1"},
                {consts::X0_UDP_PORT, "9000"},
                {consts::X0_SERIAL_PORT, "COM5"},
                {consts::X0_BAUD, "9600"},
                {consts::X0_VPN_HOST, vorpel_helpers::i_conf_manager::DEFAULT_VPN_HOST}};
}

void HysteresisPanel::do_layout() {
    auto* page_sizer = new wxBoxSizer(wxVERTICAL);
    auto* general = ui::make_static_box(this, "General");
    ui::add_sizers(
        general,
        {ui::make_text_ctrl(this, general, "Polling interval (s):", consts::X0_INTERVAL,
                            handler(&Base::on_int_box),
                            {.tool_tip = "Indicates how often we request data."}),
         ui::make_combo_box(this, general, "Send the following:", consts::X0_RELEVANT_FOR_LISTENERS,
                            handler(&Base::on_combo_box), {.choices = {"i", "iu", "u", "none"}})});
    auto* udp = ui::make_static_box(this, "UDP");
    ui::add_sizers(
        udp,
        {ui::make_text_ctrl(this, udp, "Ip:", consts::X0_UDP_IP, handler(&Base::on_ip_box),
                            {.tool_tip = "We're sending data to ZeLVO-E which runs on the "
                                         "same system as ZeLVO-I, so address is localhost."}),
         ui::make_text_ctrl(this, udp, "Port:", consts::X0_UDP_PORT, handler(&Base::on_port_box))});
    auto* serial = ui::make_static_box(this, "Serial");
    // Two fields on this page are labelled "Port:", told apart by their keys. This one takes the
    // plain text check because its value is a name such as COM5, which the port check of the UDP
    // field is not meant for.
    ui::add_sizers(serial, {ui::make_text_ctrl(this, serial, "Port:", consts::X0_SERIAL_PORT,
                                               handler(&Base::on_str_box),
                                               {.tool_tip = "This value can be found in device "
                                                            "manager -> look for USB devices."}),
                            ui::make_text_ctrl(this, serial, "Baud rate:", consts::X0_BAUD,
                                               handler(&Base::on_int_box))});
    auto* vpn = ui::make_static_box(this, "VPN access");
    ui::add_sizers(vpn,
                   {ui::make_text_ctrl(this, vpn, "VPN IP:", consts::X0_VPN_HOST,
                                       handler(&Base::on_ip_box), {.tool_tip = "IP of the VPN."})});
    ui::add_group_boxes(page_sizer, {general, udp, serial, vpn});
    SetSizer(page_sizer);
    Layout();
}

// Addresses and serial ports are names, never numbers, whatever they look like.
modules::base::Keys HysteresisPanel::text_keys() const {
    return {consts::X0_UDP_IP, consts::X0_SERIAL_PORT, consts::X0_VPN_HOST};
}

}  // namespace modules::hysteresis
