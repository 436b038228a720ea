/*
 * Holds the table of functions that the program's commands are routed through.
 * default_command_targets() fills it with the real actions: free functions where the signature
 * fits, and small lambdas that forward to the main window's own methods. command_targets() creates
 * that table on first use, and set_command_targets() replaces it, so a caller can swap in other
 * actions without touching the window.
 */
#include "ovu/command_targets.h"

#include <wx/listctrl.h>

#include "frames/displayed_columns.h"
#include "frames/filter.h"
#include "frames/on_frames.h"
#include "helpers/consts.h"
#include "ovu/help.h"
#include "ovu/modules_support.h"
#include "ovu/settings_commands.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/about.h"
#include "shared_ui/find_window.h"

namespace ovu {

namespace consts = helpers::consts;

namespace {

void show_about(ZelvoOv& ovu) {
    shared_ui::about::about(&ovu, "ZeLVO Quillon", consts::CHANGELOG, consts::VERSION_FULL(),
                            consts::ICON().string(), consts::AUTHORS_INFO);
}

// Empty until the first command_targets() or set_command_targets() call; being a local static, it
// doesn't depend on the initialisation order of other globals.
std::optional<CommandTargets>& in_force() {
    static std::optional<CommandTargets> targets;
    return targets;
}

// "Download log": the command disables the button that asked until the log arrives.
void download_log(ZelvoOv& ovu) {
    // The handler expects a button event, so one is made here and passed straight to it, not
    // queued. The button is looked up by its visible label inside the top left pane, so a changed
    // label has to be changed here too.
    wxCommandEvent click(wxEVT_BUTTON);
    click.SetEventObject(shared_ui::find_window_by_label(
        &shared_ui::require_window<wxWindow>(&ovu, consts::PANE_CONF_TOP_LEFT), "Download log"));
    ovu.on_download_log(click);
}

}  // namespace

// Each call returns a fresh, independent table, so a caller can take it, replace single entries
// and install the result with set_command_targets().
CommandTargets default_command_targets() {
    CommandTargets t;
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
    // Dialogs of the Options and Advanced menus.
    t.on_ip = frames::on_frames::on_ip;
    t.on_port = frames::on_frames::on_port;
    t.on_picture_type = frames::on_frames::on_picture_type;
    t.on_story = frames::on_frames::on_story;
    t.filter_by = frames::filter::filter_by;
    t.displayed_columns = frames::displayed_columns::displayed_columns;
    t.edit_tags = frames::displayed_columns::edit_tags;
    // Configuration documents.
    t.on_new = [](ZelvoOv& ovu) { ovu.on_new(); };
    t.on_load = [](ZelvoOv& ovu) { ovu.on_load(); };
    t.on_save = [](ZelvoOv& ovu, bool template_save) { ovu.on_save(template_save); };
    t.on_template = [](ZelvoOv& ovu) { ovu.on_template(); };
    // Service link.
    t.on_upload = [](ZelvoOv& ovu) { ovu.on_upload(); };
    t.on_download = [](ZelvoOv& ovu) { ovu.on_download(); };
    t.on_reset = [](ZelvoOv& ovu, const std::string& msg) { ovu.on_reset(msg); };
    t.on_shutdown_hist = [](ZelvoOv& ovu) { ovu.on_shutdown_hist(); };
    t.on_download_log = download_log;
    // Live monitoring.
    t.on_toggle_monitor = [](ZelvoOv& ovu, wxCommandEvent& event) {
        ovu.on_toggle_monitor(event);
    };
    t.on_list_ctrl_vehicles_select = [](ZelvoOv& ovu, wxListEvent& event) {
        ovu.on_list_ctrl_vehicles_select(event);
    };
    // Module notebook and graph.
    t.on_add_module = [](ZelvoOv& ovu, const std::optional<std::string>& kind) {
        // A missing kind is passed on as an empty string, so on_add_module() can't tell the two
        // apart.
        ovu.on_add_module(kind.value_or(""));
    };
    t.on_delete_module = [](ZelvoOv& ovu) { ovu.on_delete_module(); };
    t.add_downstream_module = [](ZelvoOv& ovu) { ovu.add_downstream_module(); };
    t.remove_downstream_module = [](ZelvoOv& ovu) { ovu.remove_downstream_module(); };
    t.before_change_modules_page = on_modules_page_changing;
    t.change_modules_page = on_modules_page_changed;
    t.draw_modules = on_canvas_size;
    t.on_canvas_click = on_canvas_left_down;
    return t;
}

// The reference points into the stored optional. Don't keep it across set_command_targets(), which
// may destroy or overwrite the table behind it.
CommandTargets& command_targets() {
    auto& targets = in_force();
    if (!targets) targets = default_command_targets();
    return *targets;
}

// Passing nullopt empties the store, and the next command_targets() call then builds the defaults
// again.
void set_command_targets(std::optional<CommandTargets> targets) { in_force() = std::move(targets); }

}  // namespace ovu
