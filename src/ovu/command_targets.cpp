#include "ovu/command_targets.h"

#include "helpers/consts.h"
#include "ovu/help.h"
#include "ovu/modules_support.h"
#include "ovu/settings_commands.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_interim.h"
#include "shared_ui/about.h"

namespace ovu {

namespace consts = helpers::consts;

namespace {

void show_about(ZelvoOv& ovu) {
    shared_ui::about::about(&ovu, "ZeLVO Quillon", consts::CHANGELOG, consts::VERSION_FULL(),
                            consts::ICON().string(), consts::AUTHORS_INFO);
}

std::optional<CommandTargets>& in_force() {
    static std::optional<CommandTargets> targets;
    return targets;
}

}  // namespace

CommandTargets default_command_targets() {
    CommandTargets t;
    interim::add_stand_ins(t);
    t.on_system_ip = on_system_ip;
    t.set_default_system_ports = set_default_system_ports;
    t.update_section = [](ZelvoOv& ovu, const std::string& key, const helpers::conf::Table& data) {
        update_section(ovu, key, data);
    };
    t.enable_camera_warning = enable_camera_warning;
    t.enable_countries_warning = enable_countries_warning;
    t.set_update_channel = set_update_channel;
    t.change_units = [](ZelvoOv& ovu) { ovu.change_units(); };
    t.open_help = [] { open_help(); };
    t.about = show_about;
    t.change_module_log_level = change_module_log_level;
    t.use_global_log_levels = use_global_log_levels;
    return t;
}

CommandTargets& command_targets() {
    auto& targets = in_force();
    if (!targets) targets = default_command_targets();
    return *targets;
}

void set_command_targets(std::optional<CommandTargets> targets) { in_force() = std::move(targets); }

}  // namespace ovu
