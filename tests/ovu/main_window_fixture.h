/*
 * Lets a test open the real main window, pick its menu items and see which command each one
 * reaches. After record_commands, a command called by the window adds a line of text to calls
 * instead of doing its work; select builds the menu event and hands it to the window, and the test
 * then compares calls. The command targets and the help and channel list sources live outside the
 * fixture, so they are put back after each test. open has to come before named, menu_item or
 * select, which all go through the window pointer.
 */
#pragma once
// The whole main window under test: the start-up fixture, no update server unless a test names
// one, and a recorder that can stand in for every command the window calls.
#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <optional>
#include <string>
#include <vector>

#include "ovu/channel_list.h"
#include "ovu/command_targets.h"
#include "ovu/help.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"

namespace ovu_test {

// Targets that record "<command> <arguments>" for every call.
inline ovu::CommandTargets recording_targets(std::vector<std::string>& calls) {
    using ovu::ZelvoOv;
    // The lambdas keep a reference to calls, so the vector must outlive the targets wherever they
    // are installed.
    ovu::CommandTargets t;
    // Makes a target that notes its bare name. The name is kept as a pointer, which is fine for
    // the string literals passed below.
    auto plain = [&calls](const char* name) {
        return [&calls, name](ZelvoOv&) { calls.push_back(name); };
    };
    // Notes the id argument and the event's own id side by side, so a test can see whether they
    // agree: id 7 with an event of id 7 gives "about 7 event 7" for a target named "about".
    auto check = [&calls](const char* name) {
        return [&calls, name](ZelvoOv&, wxCommandEvent& event, int id) {
            calls.push_back(std::string(name) + " " + std::to_string(id) + " event " +
                            std::to_string(event.GetId()));
        };
    };
    t.on_new = plain("on_new");
    t.on_load = plain("on_load");
    t.on_template = plain("on_template");
    t.on_upload = plain("on_upload");
    t.on_download = plain("on_download");
    t.on_shutdown_hist = plain("on_shutdown_hist");
    t.on_save = [&calls](ZelvoOv&, bool tmpl) {
        calls.push_back(std::string("on_save ") + (tmpl ? "template" : "plain"));
    };
    t.on_reset = [&calls](ZelvoOv&, const std::string& msg) { calls.push_back("on_reset " + msg); };
    t.on_system_ip = plain("on_system_ip");
    t.on_picture_type = plain("on_picture_type");
    t.on_story = plain("on_story");
    t.change_units = plain("change_units");
    t.on_port = [&calls](ZelvoOv&, const std::string& type, int index) {
        calls.push_back("on_port " + type + " " + std::to_string(index));
    };
    t.set_default_system_ports = check("set_default_system_ports");
    t.on_ip = plain("on_ip");
    t.filter_by = plain("filter_by");
    t.displayed_columns = plain("displayed_columns");
    t.edit_tags = plain("edit_tags");
    t.update_section = [&calls](ZelvoOv&, const std::string& key,
                                const helpers::conf::Table& data) {
        std::string text = "update_section " + key;
        // A key without a value is written like one with an empty value: a=1 and a valueless b
        // give " a=1 b=".
        for (const auto& [k, v] : data) text += " " + k + "=" + v.value_or("");
        calls.push_back(text);
    };
    t.enable_camera_warning = check("enable_camera_warning");
    t.enable_countries_warning = check("enable_countries_warning");
    t.open_help = [&calls] { calls.push_back("open_help"); };
    t.set_update_channel = check("set_update_channel");
    t.about = plain("about");
    t.on_add_module = [&calls](ZelvoOv&, const std::optional<std::string>& kind) {
        // A missing kind is written as "(none)", which keeps it apart from an empty one.
        calls.push_back("on_add_module " + kind.value_or("(none)"));
    };
    t.on_delete_module = plain("on_delete_module");
    t.on_download_log = plain("on_download_log");
    t.add_downstream_module = plain("add_downstream_module");
    t.remove_downstream_module = plain("remove_downstream_module");
    t.change_module_log_level = plain("change_module_log_level");
    t.use_global_log_levels = [&calls](ZelvoOv&, wxCommandEvent& event) {
        calls.push_back(std::string("use_global_log_levels ") +
                        (event.IsChecked() ? "checked" : "unchecked"));
    };
    t.on_toggle_monitor = [&calls](ZelvoOv&, wxCommandEvent&) {
        calls.push_back("on_toggle_monitor");
    };
    t.before_change_modules_page = [&calls](ZelvoOv&, wxBookCtrlEvent& event) {
        // Both pages are noted, so moving from the first to the second reads "0->1".
        calls.push_back("before_change_modules_page " + std::to_string(event.GetOldSelection()) +
                        "->" + std::to_string(event.GetSelection()));
    };
    t.change_modules_page = plain("change_modules_page");
    t.draw_modules = plain("draw_modules");
    t.on_canvas_click = [&calls](ZelvoOv&, wxMouseEvent&) { calls.push_back("on_canvas_click"); };
    t.on_list_ctrl_vehicles_select = [&calls](ZelvoOv&, wxListEvent& event) {
        calls.push_back("on_list_ctrl_vehicles_select " + std::to_string(event.GetIndex()));
    };
    return t;
}

class MainWindowFixture : public StartupFixture {
  protected:
    // The base set-up comes first; a derived fixture that wants its own sources must set them
    // after calling this one.
    void SetUp() override {
        StartupFixture::SetUp();
        // The program's limits, but no update server unless a test names one.
        ovu::channel_list::source() = ovu::channel_list::default_source();
        ovu::channel_list::source().base_url.clear();
        ovu::help::source() = ovu::help::Source{};
    }
    void TearDown() override {
        StartupFixture::TearDown();
        // Drops the recorder, whose lambdas refer to calls, a member that dies with this fixture.
        // The base has been taken down by then, so commands called during its tear-down still
        // reach the recorder.
        ovu::set_command_targets(std::nullopt);
        ovu::channel_list::source() = ovu::channel_list::default_source();
        ovu::channel_list::source().base_url.clear();
        ovu::help::source() = ovu::help::Source{};
    }
    // A wxWidgets top-level window is made with new and goes away through Destroy, so the pointer
    // kept here does not own it.
    ovu::ZelvoOv& open() {
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", helpers::consts::APP_WINDOW_NAME);
        return *window;
    }
    // Replaces every command by the recorder.
    void record_commands() { ovu::set_command_targets(recording_targets(calls)); }

    template <class T>
    T& named(const char* name) {
        return shared_ui::require_window<T>(window, name);
    }
    // The menu item labelled `label`, and the menu that holds it.
    std::pair<wxMenu*, wxMenuItem*> menu_item(const wxString& label) {
        // Searches the items directly in each menu and does not go down into submenus; the first
        // match wins. Labels are compared without mnemonics and shortcuts, so "&Open\tCtrl+O" is
        // found as "Open".
        wxMenuBar* bar = window->GetMenuBar();
        for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
            wxMenu* menu = bar->GetMenu(m);
            for (wxMenuItem* item : menu->GetMenuItems())
                if (item->GetItemLabelText() == label) return {menu, item};
        }
        // Callers must test for null before using the item, as select does.
        return {nullptr, nullptr};
    }
    // Selects a menu item as the toolkit does: a check item toggles its mark first.
    void select(const wxString& label) {
        auto [menu, item] = menu_item(label);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // nothing selected.
        ASSERT_NE(item, nullptr) << label;
        if (item->IsCheckable()) item->Check(!item->IsChecked());
        wxCommandEvent event(wxEVT_MENU, item->GetId());
        event.SetEventObject(menu);
        // The event's IsChecked() reads this number, so a handler sees the mark as it is after the
        // toggle.
        if (item->IsCheckable()) event.SetInt(item->IsChecked() ? 1 : 0);
        // The event is handled before this call returns, so calls can be checked right after
        // select.
        window->ProcessWindowEvent(event);
    }

    ovu::ZelvoOv* window = nullptr;
    // Lines in the order the commands were called. They pile up over a test unless the test clears
    // them.
    std::vector<std::string> calls;
};

}  // namespace ovu_test
