// The settings commands of the menus on temporary ovu.conf files.
#include "ovu/settings_commands.h"

#include <wx/menu.h>
#include <wx/statusbr.h>

#include "main_window_fixture.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;

// The tests here write ovu.conf, run one menu command with select() and compare what it leaves in
// three places: the file's exact text, the check mark of the item and the port fields of the
// status bar. select() flips the mark of a check item before its command runs, as a click does, so
// a test first sets the opposite of the mark it wants the command to see. The window stays open
// while the file is rewritten, so the commands have to read the file each time they run.
class SettingsCommandsTest : public MainWindowFixture {
  protected:
    // The label must be a key of menu_id_dict, since at() throws for an unknown one.
    bool mark(const char* label) {
        return window->GetMenuBar()->FindItem(window->menu_id_dict.at(label))->IsChecked();
    }
    std::vector<wxString> port_fields() {
        return {window->GetStatusBar()->GetStatusText(2), window->GetStatusBar()->GetStatusText(3),
                window->GetStatusBar()->GetStatusText(4)};
    }
};

using Fields = std::vector<wxString>;
// The two port sets differ in the output and pictures ports only; 8173 is the communication port
// of both.
const Fields GV4{"Output port: 8170", "Comm. port: 8173", "Pictures port: 8171"};
const Fields GV3{"Output port: 50001", "Comm. port: 8173", "Pictures port: 50003"};

// A mark that is on stands for gv4 ports, the testing channel or a warning switched off.
TEST_F(SettingsCommandsTest, CheckItemsStoreTheirChoice) {
    struct Case {
        std::string before;  // ovu.conf when the command runs
        const char* item;
        bool mark_after;
        std::string after;  // ovu.conf afterwards
        Fields fields;
    };
    // Files go in with bare \n and come back with \r\n and a blank line after each section. A
    // missing section is added at the end. The two camera rows that start from "a = 1" alone
    // differ only in the mark: off adds enable_camera_warning, on leaves the entries as they were.
    // So the mark decides, not what the file held before. A warning key counts by its presence,
    // with or without a value.
    const Case cases[] = {
        {"[General]\ndefault_ports = gv4\n", consts::MENU_DEFAULT_PORTS, false,
         "[General]\r\ndefault_ports = gv3\r\n\r\n", GV3},
        {"[General]\ndefault_ports = gv3\n", consts::MENU_DEFAULT_PORTS, true,
         "[General]\r\ndefault_ports = gv4\r\n\r\n", GV4},
        {"[Other]\nx = 1\n", consts::MENU_DEFAULT_PORTS, false,
         "[Other]\r\nx = 1\r\n\r\n[General]\r\ndefault_ports = gv3\r\n\r\n", GV3},
        {"", consts::MENU_DEFAULT_PORTS, false, "[General]\r\ndefault_ports = gv3\r\n\r\n", GV3},
        {"[General]\nupdate_channel = devel\n", consts::MENU_ITEM_UPDATE, true,
         "[General]\r\nupdate_channel = testing\r\n\r\n", GV4},
        {"[General]\nupdate_channel = testing\n", consts::MENU_ITEM_UPDATE, false,
         "[General]\r\nupdate_channel = stable\r\n\r\n", GV4},
        {"[General]\na = 1\n", consts::MENU_ITEM_RESET_CAMERA, false,
         "[General]\r\na = 1\r\nenable_camera_warning\r\n\r\n", GV4},
        {"[General]\nenable_camera_warning\na = 1\n", consts::MENU_ITEM_RESET_CAMERA, true,
         "[General]\r\na = 1\r\n\r\n", GV4},
        {"[General]\na = 1\n", consts::MENU_ITEM_RESET_CAMERA, true, "[General]\r\na = 1\r\n\r\n",
         GV4},
        {"[General]\n", consts::MENU_ITEM_RESET_COUNTRIES, false,
         "[General]\r\nenable_country_warning\r\n\r\n", GV4},
        {"[General]\nenable_country_warning = x\n", consts::MENU_ITEM_RESET_COUNTRIES, true,
         "[General]\r\n\r\n", GV4},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + " / " + c.item);
        // Written after open(), so a command working from settings loaded at start-up would fail
        // these rows.
        write_file(conf(), c.before);
        // The toolkit has set the mark the user chose when the command runs.
        window->GetMenuBar()->FindItem(window->menu_id_dict.at(c.item))->Check(!c.mark_after);
        select(c.item);
        EXPECT_EQ(mark(c.item), c.mark_after);
        EXPECT_EQ(read_file(conf()), c.after);
        EXPECT_EQ(port_fields(), c.fields);
        EXPECT_TRUE(dialogs->messages.empty());
        // Back to gv4 in the running window for the next row.
        window->shared->update_status(
            [&](ovu::StatusDict& s) { s.apply_ports(window->gv4_ports); });
        // The status bar is set by hand as well: field f takes GV4[f - 2], so field 2 shows the
        // output port. Without this reset, the update channel rows would still find the 50001 left
        // by the gv3 row before them.
        for (int f = 2; f <= 4; ++f) window->GetStatusBar()->SetStatusText(GV4[f - 2], f);
    }
}

TEST_F(SettingsCommandsTest, PortSetReplacesPortsEnteredByHand) {
    open();
    // None of these values belongs to either port set, so any port the command skipped would show
    // up below. That covers the communication port too, which is the same in gv3 and gv4.
    window->shared->update_status([](ovu::StatusDict& s) {
        s.output = "1";
        s.pictures = "2";
        s.communication = "3";
    });
    window->GetMenuBar()
        ->FindItem(window->menu_id_dict.at(consts::MENU_DEFAULT_PORTS))
        ->Check(true);
    select(consts::MENU_DEFAULT_PORTS);  // unchecked now
    const auto s = window->shared->status_dict();
    EXPECT_EQ(s.output, "50001");
    EXPECT_EQ(s.pictures, "50003");
    EXPECT_EQ(s.communication, "8173");
    EXPECT_EQ(port_fields(), GV3);
}

// Each of the four check items meets both kinds of failure, which makes eight runs in one window.
TEST_F(SettingsCommandsTest, FailuresShowABoxPutTheMarkBackAndChangeNothingElse) {
    open();
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const std::filesystem::path link = conf();
    const Case cases[] = {
        {"unparsable", [&] { write_file(link, "[General\nbroken"); }},
        {"unsavable",
         [&] {
             // The temporary sibling's name is too long for the file system: not even root
             // can save this file.
             const auto target = folder / std::string(250, 'o');
             // A name of 250 characters still fits the usual limit of 255 bytes, but leaves only
             // five for anything added to it.
             write_file(target, "[General]\n");
             // create_symlink fails if the path already exists, so the plain file has to go first.
             std::filesystem::remove(link);
             std::filesystem::create_symlink(target, link);
         }},
    };
    for (const auto& c : cases) {
        for (const char* item :
             {consts::MENU_DEFAULT_PORTS, consts::MENU_ITEM_UPDATE, consts::MENU_ITEM_RESET_CAMERA,
              consts::MENU_ITEM_RESET_COUNTRIES}) {
            SCOPED_TRACE(std::string(c.what) + " / " + item);
            // Removes a link left by an earlier run, not its target; writing to conf() through
            // such a link would change the target instead.
            std::filesystem::remove(link);
            c.arrange();
            const bool before = mark(item);
            dialogs->messages.clear();
            select(item);  // the user's choice, !before, cannot be stored
            // Asserted rather than expected, because the next line reads the first message.
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_NE(dialogs->messages[0].message.find(consts::CONF().string()), wxString::npos);
            EXPECT_EQ(mark(item), before);
            EXPECT_EQ(port_fields(), GV4);
            EXPECT_EQ(window->shared->status_dict().output, "8170");
        }
    }
    // Read by its own name, the file behind the link still has its old text.
    EXPECT_EQ(read_file(folder / std::string(250, 'o')), "[General]\n");
}

TEST_F(SettingsCommandsTest, SystemIpStoresTheCurrentAddressWhateverTheDialogDid) {
    open();
    record_commands();
    auto& targets = ovu::command_targets();
    // Set after record_commands(), so that the real command runs while on_ip is a substitute that
    // plays the dialog.
    targets.on_system_ip = ovu::on_system_ip;
    targets.on_ip = [&](ovu::ZelvoOv& w) {
        calls.push_back("on_ip");
        w.shared->update_status([](ovu::StatusDict& s) { s.ip = "10.0.0.7"; });
    };
    write_file(conf(), "[General]\ndefault_ip = 1.2.3.4\nother = x\n");
    select("System IP");
    EXPECT_EQ(calls, std::vector<std::string>{"on_ip"});
    EXPECT_EQ(read_file(conf()), "[General]\r\ndefault_ip = 10.0.0.7\r\nother = x\r\n\r\n");

    // Cancelled before any address was set: the empty address is stored.
    targets.on_ip = [](ovu::ZelvoOv& w) {
        w.shared->update_status([](ovu::StatusDict& s) { s.ip = ""; });
    };
    write_file(conf(), "[Units]\nweight = t\n");
    select("System IP");
    EXPECT_EQ(read_file(conf()), "[Units]\r\nweight = t\r\n\r\n[General]\r\ndefault_ip = \r\n\r\n");
}

TEST_F(SettingsCommandsTest, ResetCameraConfPutsTheBuiltInRulesBack) {
    open();
    // One rule has a changed value and one is the user's own; both must vanish, while the sections
    // before and after stay where they are.
    write_file(conf(),
               "[General]\na = 1\n\n[Cameras]\narh = x\nmine = hide_open\n\n[Units]\nw = t\n");
    select("Reset ovu camera conf");
    std::string cameras;
    // The expected text follows the order of DEFAULT_CAMERA_CONF, so the order of the written
    // rules is checked too.
    for (const auto& [type, rules] : consts::DEFAULT_CAMERA_CONF)
        cameras += std::string(type) + " = " + std::string(rules) + "\r\n";
    EXPECT_EQ(read_file(conf()),
              "[General]\r\na = 1\r\n\r\n[Cameras]\r\n" + cameras + "\r\n[Units]\r\nw = t\r\n\r\n");
    // With no section to replace, the command creates it.
    write_file(conf(), "");
    select("Reset ovu camera conf");
    EXPECT_EQ(read_file(conf()), "[Cameras]\r\n" + cameras + "\r\n");
}

}  // namespace
