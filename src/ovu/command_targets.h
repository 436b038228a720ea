#pragma once
// What the main window's menu items, Configurators buttons and long-lived bindings call. Each
// entry is one command of the window (or a stand-in until that command exists); the adapters
// look their entry up when they fire, so a test can put a recorder in its place.
#include <wx/event.h>

#include <functional>
#include <optional>
#include <string>

#include "helpers/conf.h"

class wxBookCtrlEvent;
class wxListEvent;

namespace ovu {

class ZelvoOv;

struct CommandTargets {
    using Command = std::function<void(ZelvoOv&)>;
    using CheckCommand = std::function<void(ZelvoOv&, wxCommandEvent&, int item_id)>;

    // "&Menu": documents and the service link.
    Command on_new, on_load, on_template, on_upload, on_download, on_shutdown_hist;
    std::function<void(ZelvoOv&, bool template_save)> on_save;
    std::function<void(ZelvoOv&, const std::string& msg)> on_reset;
    // "&Options".
    Command on_system_ip, on_picture_type, on_story, change_units;
    std::function<void(ZelvoOv&, const std::string& port_type, int port_index)> on_port;
    CheckCommand set_default_system_ports;
    // The System IP dialog, run by on_system_ip.
    Command on_ip;
    // "&Advanced".
    Command filter_by, displayed_columns, edit_tags;
    std::function<void(ZelvoOv&, const std::string& key, const helpers::conf::Table& data)>
        update_section;
    CheckCommand enable_camera_warning, enable_countries_warning;
    // "&Help".
    std::function<void()> open_help;
    CheckCommand set_update_channel;
    Command about;

    // Configurators page: buttons and combos of the New and Current module boxes.
    std::function<void(ZelvoOv&, const std::optional<std::string>& kind)> on_add_module;
    Command on_delete_module, on_download_log, add_downstream_module, remove_downstream_module,
        change_module_log_level;
    std::function<void(ZelvoOv&, wxCommandEvent&)> use_global_log_levels;

    // Bindings of the window.
    std::function<void(ZelvoOv&, wxCommandEvent&)> on_toggle_monitor;
    std::function<void(ZelvoOv&, wxBookCtrlEvent&)> before_change_modules_page;
    Command change_modules_page, draw_modules;
    std::function<void(ZelvoOv&, wxMouseEvent&)> on_canvas_click;
    std::function<void(ZelvoOv&, wxListEvent&)> on_list_ctrl_vehicles_select;
};

// The targets of a running program.
CommandTargets default_command_targets();

// The targets in force.
CommandTargets& command_targets();
// Replaces the targets in force (tests); nothing restores the defaults.
void set_command_targets(std::optional<CommandTargets> targets);

}  // namespace ovu
