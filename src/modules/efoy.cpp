/*
 * Builds a settings page from a single table. A row ties a key to its label, control, check and
 * default, and both the controls and the page's defaults are taken from it, so a setting is added
 * or changed in one place. The constructor creates the window before controls are laid into it.
 * Reading a module runs the base page's reading first and then checks the text fields again.
 */
#include "modules/efoy.h"

#include "helpers/consts.h"
#include "modules/settings_table.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace modules::efoy {

namespace consts = helpers::consts;
using base::Base;
using base::Keys;
using settings_table::Control;
using settings_table::Setting;

namespace {

// The table is static: it is built on the first call and the same one is handed out afterwards.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> table = {
        {"Connection",
         consts::X0_HOST,
         "Host:",
         Control::Text,
         settings_table::on_ip_box,
         "IP of the device we're getting data from.",
         {},
         vorpel_helpers::i_conf_manager::EFOY_ADDRESS},
        {"Connection",
         consts::X0_PORT,
         "Port:",
         Control::Text,
         &Base::on_port_box,
         "Port on which data is accessible.",
         {},
         "10001"},
        {"Saving",
         consts::X0_SAVE_TO_DISK,
         "Save to disk:",
         Control::CheckBox,
         &Base::on_check_box,
         "If checked, data will be saved to ext/fuel/efoy.",
         {},
         "1"},
    };
    return table;
}

}  // namespace

EfoyPanel::EfoyPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    settings_table::lay_out(*this, settings());
    defaults = settings_table::defaults_of(settings());
}

Keys EfoyPanel::text_keys() const { return {consts::X0_HOST}; }

void EfoyPanel::do_init(const base::InitArgs& args) {
    Base::do_init(args);
    recheck_text_fields();
}

}  // namespace modules::efoy
