// The main window's menu bar. Every item is a small adapter that calls one command of
// command_targets(); the four check items also record their ids in menu_id_dict and start with
// the marks of the stored settings. The sound of the service link is prepared here too.
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sound.h>

#include <functional>
#include <memory>

#include "helpers/conf.h"
#include "helpers/consts.h"
#include "ovu/command_targets.h"
#include "ovu/sound.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/strings.h"
#include "shared_ui/ui_methods.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;
using T = CommandTargets;

namespace sound {

namespace {

std::unique_ptr<wxSound>& connected() {
    static std::unique_ptr<wxSound> sound;
    return sound;
}

}  // namespace

bool init_sound() {
    const std::string path = consts::SOUND_CONNECTED().string();
    auto loaded = std::make_unique<wxSound>();
    bool ok = false;
    {
        wxLogNull quiet;  // the failure goes to the program's log, not to a popup
        ok = loaded->Create(shared_ui::to_wx(path)) && loaded->IsOk();
    }
    if (!ok) {
        connected().reset();
        vorpel_helpers::log::get_logger().error("Initializing sound library failed: the sound " +
                                                path + " could not be loaded.");
        return false;
    }
    connected() = std::move(loaded);
    return true;
}

void play_connected() {
    if (!connected()) return;
    wxLogNull quiet;  // a machine without sound output plays nothing, silently
    connected()->Play(wxSOUND_ASYNC);
}

}  // namespace sound

namespace {

class MenuBuilder {
  public:
    explicit MenuBuilder(ZelvoOv& ovu) : ovu_(ovu) {}

    // A normal item: its adapter drops the event and calls `call`.
    void item(wxMenu* menu, const char* label, std::function<void(ZelvoOv&)> call,
              int id = wxID_ANY) {
        ui::add_menu_item(
            &ovu_, menu, label, [&ovu = ovu_, call](wxCommandEvent&) { call(ovu); }, id);
    }

    // A check item: recorded in menu_id_dict; its adapter passes the event and the recorded id.
    void check(wxMenu* menu, const char* label, T::CheckCommand T::*command, bool checked) {
        ui::add_menu_item(
            &ovu_, menu, label,
            [&ovu = ovu_, label, command](wxCommandEvent& event) {
                (command_targets().*command)(ovu, event, ovu.menu_id_dict.at(label));
            },
            wxID_ANY, true, &ovu_.menu_id_dict);
        // Setting the mark sends no event, so no handler runs and nothing is stored.
        menu->Check(ovu_.menu_id_dict.at(label), checked);
    }

    void append(wxMenu* menu, const char* title) { ovu_.GetMenuBar()->Append(menu, title); }

  private:
    ZelvoOv& ovu_;
};

// Looks a command up when its item fires, so tests can replace it after the menus are built.
std::function<void(ZelvoOv&)> target(T::Command T::*command) {
    return [command](ZelvoOv& ovu) { (command_targets().*command)(ovu); };
}

void menu_menu(MenuBuilder& b) {
    auto* menu = new wxMenu;
    b.item(menu, "New", target(&T::on_new));
    b.item(menu, "Load", target(&T::on_load));
    b.item(
        menu, "Save", [](ZelvoOv& ovu) { command_targets().on_save(ovu, false); }, wxID_SAVE);
    b.item(menu, "Generate Template", target(&T::on_template));
    b.item(menu, "Upload", target(&T::on_upload));
    b.item(menu, "Download", target(&T::on_download));
    b.item(menu, "Reset ZeLVO-I", [](ZelvoOv& ovu) { command_targets().on_reset(ovu, "i_reset"); });
    b.item(menu, "Shut down hysteresis", target(&T::on_shutdown_hist));
    b.item(menu, "Reboot system", [](ZelvoOv& ovu) { command_targets().on_reset(ovu, "reboot"); });
    b.append(menu, consts::MENU_MENU);
}

void options_menu(MenuBuilder& b, ZelvoOv& ovu) {
    auto* menu = new wxMenu;
    b.item(menu, "System IP", target(&T::on_system_ip));
    const bool gv4 = ovu.default_ports == "gv4";
    b.check(menu, consts::MENU_DEFAULT_PORTS, &T::set_default_system_ports, gv4);
    // Any other stored value means the older generation's ports, from the start.
    if (!gv4)
        ovu.shared->update_status([&](StatusDict& status) { status.apply_ports(ovu.gv3_ports); });
    auto port = [](const char* port_type, int field) {
        return [port_type, field](ZelvoOv& w) { command_targets().on_port(w, port_type, field); };
    };
    b.item(menu, "System output port", port(consts::PORT_OUT, 2));
    b.item(menu, "System comm. port", port(consts::PORT_COMM, 3));
    b.item(menu, "System picture port", port(consts::PORT_PIC, 4));
    b.item(menu, "Picture type", target(&T::on_picture_type));
    b.item(menu, "Story", target(&T::on_story));
    b.item(menu, "Units", target(&T::change_units));
    b.append(menu, consts::MENU_OPTIONS);
}

void advanced_menu(MenuBuilder& b, const helpers::conf::OvuConfStart& start) {
    auto* menu = new wxMenu;
    b.item(menu, "Filter", target(&T::filter_by));
    b.item(menu, "Reset ovu camera conf", [](ZelvoOv& ovu) {
        command_targets().update_section(ovu, "Cameras", helpers::conf::camera_table());
    });
    b.check(menu, consts::MENU_ITEM_RESET_CAMERA, &T::enable_camera_warning, !start.camera_warning);
    b.check(menu, consts::MENU_ITEM_RESET_COUNTRIES, &T::enable_countries_warning,
            !start.country_warning);
    b.item(menu, "Add/remove list columns", target(&T::displayed_columns));
    b.item(menu, "Edit Tags section in ovu.conf", target(&T::edit_tags));
    b.append(menu, consts::MENU_ADVANCED);
}

void help_menu(MenuBuilder& b, const std::string& channel) {
    auto* menu = new wxMenu;
    b.item(
        menu, "Help", [](ZelvoOv&) { command_targets().open_help(); }, wxID_HELP);
    b.check(menu, consts::MENU_ITEM_UPDATE, &T::set_update_channel,
            channel == "testing" || channel == "devel");
    b.item(menu, "About", target(&T::about), wxID_ABOUT);
    b.append(menu, consts::MENU_HELP);
}

}  // namespace

void setup_menu(ZelvoOv& ovu) {
    ovu.SetMenuBar(new wxMenuBar);
    MenuBuilder builder(ovu);
    menu_menu(builder);
    options_menu(builder, ovu);
    advanced_menu(builder, ovu.conf_start());
    help_menu(builder, ovu.update_channel);
    sound::init_sound();
}

}  // namespace ovu
