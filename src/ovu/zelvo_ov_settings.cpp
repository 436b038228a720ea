/*
 * Stores the user's menu choices in ovu.conf. Each command ends in change_conf, which reads the
 * whole document, applies one edit and saves it, so no copy of the settings is held between
 * commands. The check commands reach it through store_check, which keeps the menu mark in step
 * with what was saved. Two commands also use the live shared status: on_system_ip stores the
 * address it finds there, and set_default_system_ports copies a port set into it and into the
 * status bar once the save has worked.
 */
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include <functional>

#include "helpers/consts.h"
#include "ovu/command_targets.h"
#include "ovu/settings_commands.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace conf = helpers::conf;
namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace {

constexpr char GENERAL[] = "General";

// Reads ovu.conf, lets `change` edit it and saves it. A failure is logged and shown; false then,
// and the file is as it was.
bool change_conf(ZelvoOv& ovu, const std::function<void(conf::SettingsDocument&)>& change) {
    try {
        conf::SettingsDocument doc = conf::read_conf();
        // An exception thrown by `change` skips save_conf, so a half-made edit is not written.
        change(doc);
        conf::save_conf(doc);
        return true;
    } catch (const std::exception& e) {
        const std::string text =
            "The setting could not be stored in " + consts::CONF().string() + ": " + e.what();
        vorpel_helpers::log::get_logger().error(text);
        shared_ui::dialogs().message_box(to_wx(text), "Settings not saved", wxOK | wxICON_ERROR,
                                         &ovu);
        return false;
    }
}

// Comes before an edit of General, so that a file lacking the section gains it first.
void ensure_general(conf::SettingsDocument& doc) {
    if (!doc.has_section(GENERAL)) doc.add_section(GENERAL);
}

// Looks in the menu that sent the event, then in the menu bar; null when neither holds the item.
wxMenuItem* check_item(ZelvoOv& ovu, wxCommandEvent& event, int item_id) {
    if (auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject()))
        if (wxMenuItem* item = menu->FindItem(item_id)) return item;
    return ovu.GetMenuBar() != nullptr ? ovu.GetMenuBar()->FindItem(item_id) : nullptr;
}

// The shared steps of the check commands: the chosen mark, the change, the save; the mark goes
// back when the choice could not be stored. Returns the stored choice, nothing on failure.
std::optional<bool> store_check(ZelvoOv& ovu, wxCommandEvent& event, int item_id,
                                const std::function<void(conf::SettingsDocument&, bool)>& change) {
    wxMenuItem* item = check_item(ovu, event, item_id);
    // wxWidgets flips the mark before it sends the event, so this is already the new choice.
    const bool checked = item != nullptr ? item->IsChecked() : event.IsChecked();
    const bool stored = change_conf(ovu, [&](conf::SettingsDocument& doc) {
        ensure_general(doc);
        change(doc, checked);
    });
    if (stored) return checked;
    // Check sends no event of its own, so putting the mark back does not run the command again.
    if (item != nullptr) item->Check(!checked);
    return std::nullopt;
}

void warning_flag(ZelvoOv& ovu, wxCommandEvent& event, int item_id, const char* flag) {
    store_check(ovu, event, item_id, [flag](conf::SettingsDocument& doc, bool checked) {
        // The key's presence is the setting: unticking writes it without a value, ticking removes
        // it.
        if (checked)
            doc.remove_option(GENERAL, flag);
        else
            doc.set(GENERAL, flag, std::nullopt);
    });
}

}  // namespace

void on_system_ip(ZelvoOv& ovu) {
    command_targets().on_ip(ovu);
    // Read after on_ip returns, so that an address changed there is the one stored.
    const std::string ip = ovu.shared->status_dict().ip;
    change_conf(ovu, [&](conf::SettingsDocument& doc) {
        ensure_general(doc);
        doc.set(GENERAL, "default_ip", ip);
    });
}

void set_default_system_ports(ZelvoOv& ovu, wxCommandEvent& event, int item_id) {
    const auto gv4 =
        store_check(ovu, event, item_id, [](conf::SettingsDocument& doc, bool checked) {
            doc.set(GENERAL, "default_ports", checked ? "gv4" : "gv3");
        });
    // Tests whether a choice was stored, not which one: false inside the optional means gv3 and
    // goes on. After a failed save the live ports stay as they were.
    if (!gv4) return;
    const PortSet& ports = *gv4 ? ovu.gv4_ports : ovu.gv3_ports;
    ovu.shared->update_status([&](StatusDict& status) { status.apply_ports(ports); });
    const StatusDict status = ovu.shared->status_dict();
    // Fields 2 to 4 and their prefixes must match those laid out in setup_status_bar.
    if (wxStatusBar* bar = ovu.GetStatusBar()) {
        bar->SetStatusText(to_wx("Output port: " + status.output), 2);
        bar->SetStatusText(to_wx("Comm. port: " + status.communication), 3);
        bar->SetStatusText(to_wx("Pictures port: " + status.pictures), 4);
    }
}

void set_update_channel(ZelvoOv& ovu, wxCommandEvent& event, int item_id) {
    store_check(ovu, event, item_id, [](conf::SettingsDocument& doc, bool checked) {
        doc.set(GENERAL, "update_channel", checked ? "testing" : "stable");
    });
}

void enable_camera_warning(ZelvoOv& ovu, wxCommandEvent& event, int item_id) {
    warning_flag(ovu, event, item_id, consts::CONF_WARNING_CAMERA);
}

void enable_countries_warning(ZelvoOv& ovu, wxCommandEvent& event, int item_id) {
    warning_flag(ovu, event, item_id, consts::CONF_WARNING_COUNTRIES);
}

void update_section(ZelvoOv& ovu, const std::string& key, const conf::Table& data) {
    change_conf(ovu, [&](conf::SettingsDocument& doc) { doc.replace_section(key, data); });
}

}  // namespace ovu
