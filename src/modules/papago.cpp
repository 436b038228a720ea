/*
 * Builds the page from one static settings table, which gives both the controls and their
 * defaults, and adapts what the base class reads and writes. Both writers let the base class
 * produce its output first and then replace the value of the temperature switch in it.
 */
#include "modules/papago.h"

#include "helpers/consts.h"
#include "modules/settings_table.h"

namespace modules::papago {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
using base::Base;
using base::Keys;
using settings_table::Control;
using settings_table::Setting;

namespace {

// The stored value of a ticked temperature switch; an unticked one stores nothing.
constexpr char FORWARDED[] = "t";

// The table is built on the first call and shared by all pages after that. Layout and defaults
// both come from it, so a row added here reaches both.
const std::vector<Setting>& settings() {
    const auto ip = settings_table::on_ip_box;
    static const std::vector<Setting> table = {
        {"Common",
         consts::X0_INTERVAL,
         "Polling interval:",
         Control::TimePicker,
         nullptr,
         "Indicates how often we request data.",
         {},
         "30"},
        {"Common", consts::X0_INDEXING_START, "Start index:", Control::Text, &Base::on_int_box},
        {"UDP",
         consts::X0_UDP_IP,
         "IP:",
         Control::Text,
         ip,
         "We're sending data to ZeLVO-E which runs on the same system as ZeLVO-I, so address is "
         "localhost.",
         {},
         "127.0.0.1"},
        {"UDP", consts::X0_UDP_PORT, "Port:", Control::Text, &Base::on_port_box, {}, {}, "9000"},
        {"Device", consts::X0_DEVICE_IP, "IP:", Control::Text, ip,
         "IP address of the papago device."},
        {"Device",
         consts::X0_RELEVANT_FOR_LISTENERS,
         "Send temperature:",
         Control::CheckBox,
         &Base::on_check_box,
         {},
         {},
         "1"},
    };
    return table;
}

}  // namespace

PapagoPanel::PapagoPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    settings_table::lay_out(*this, settings());
    defaults = settings_table::defaults_of(settings());
}

Keys PapagoPanel::xml_alt_behaviour() const { return {consts::X0_INTERVAL}; }

Keys PapagoPanel::toml_alt_behaviour() const { return {consts::X0_INTERVAL}; }

Keys PapagoPanel::text_keys() const { return {consts::X0_UDP_IP, consts::X0_DEVICE_IP}; }

void PapagoPanel::do_init(const base::InitArgs& args) {
    Base::do_init(args);
    // The base call has to come first, so that the recheck sees the values just read.
    recheck_text_fields();
}

void PapagoPanel::do_to_xml(base::Element module_element, const Keys& alt_behaviour,
                            const Keys& ignored_tags) {
    // Marks where this page's own output starts: with 3 children before the base call and 9 after
    // it, only indexes 3 to 8 are searched, and an earlier element of the same tag stays as it
    // was.
    const std::size_t before = module_element.children().size();
    Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
    const std::vector<base::Element> written = module_element.children();
    for (std::size_t i = before; i < written.size(); ++i) {
        base::Element element = written[i];
        if (element.tag() != consts::X0_RELEVANT_FOR_LISTENERS) continue;
        const bool ticked = element.text() == "1";
        // An unticked switch keeps its element, but without text.
        element.set_text(ticked ? std::optional<std::string>(FORWARDED) : std::nullopt);
        return;  // the switch writes one element; kept elements are not the page's
    }
}

base::TOMLTable PapagoPanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    base::TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    const toml::Value* ticked = table.find(consts::X0_RELEVANT_FOR_LISTENERS);
    // A missing key and a value that is no boolean both count as unticked. The key is then set in
    // every case, to "t" or to an empty string.
    const bool forwarded = ticked != nullptr && ticked->is_bool() && ticked->as_bool();
    table.set(consts::X0_RELEVANT_FOR_LISTENERS, forwarded ? FORWARDED : "");
    return table;
}

}  // namespace modules::papago
