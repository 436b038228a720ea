// The menu bar: menus, items, ids, initial marks, adapters and the sound set-up.
#include <wx/menu.h>

#include <set>

#include "main_window_fixture.h"
#include "ovu/sound.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;

// Adds nothing to the fixture but a suite name. The tests open the window themselves, because the
// settings file and the program folder must be ready before the menus are built.
class MenusTest : public MainWindowFixture {};

// What is expected of one menu item. A standard id is compared exactly, while an item with a fresh
// id is only checked for being unique.
struct Item {
    wxString label;
    wxItemKind kind;
    int id;  // wxID_ANY: a fresh id
};

TEST_F(MenusTest, TitlesLabelsKindsAndIds) {
    open();
    // Menus and items stand in the order in which they must appear, since the loops below walk
    // both sides by position. The "&" marks the access key and is part of the compared label.
    const std::vector<std::pair<wxString, std::vector<Item>>> expected{
        {"&Menu",
         {{"New", wxITEM_NORMAL, wxID_ANY},
          {"Load", wxITEM_NORMAL, wxID_ANY},
          {"Save", wxITEM_NORMAL, wxID_SAVE},
          {"Generate Template", wxITEM_NORMAL, wxID_ANY},
          {"Upload", wxITEM_NORMAL, wxID_ANY},
          {"Download", wxITEM_NORMAL, wxID_ANY},
          {"Reset ZeLVO-I", wxITEM_NORMAL, wxID_ANY},
          {"Shut down hysteresis", wxITEM_NORMAL, wxID_ANY},
          {"Reboot system", wxITEM_NORMAL, wxID_ANY}}},
        {"&Options",
         {{"System IP", wxITEM_NORMAL, wxID_ANY},
          {"Use GVIV default ports", wxITEM_CHECK, wxID_ANY},
          {"System output port", wxITEM_NORMAL, wxID_ANY},
          {"System comm. port", wxITEM_NORMAL, wxID_ANY},
          {"System picture port", wxITEM_NORMAL, wxID_ANY},
          {"Picture type", wxITEM_NORMAL, wxID_ANY},
          {"Story", wxITEM_NORMAL, wxID_ANY},
          {"Units", wxITEM_NORMAL, wxID_ANY}}},
        {"&Advanced",
         {{"Filter", wxITEM_NORMAL, wxID_ANY},
          {"Reset ovu camera conf", wxITEM_NORMAL, wxID_ANY},
          {"Automatically overwrite ovu.conf Cameras section", wxITEM_CHECK, wxID_ANY},
          {"Automatically overwrite systems.conf Countries section", wxITEM_CHECK, wxID_ANY},
          {"Add/remove list columns", wxITEM_NORMAL, wxID_ANY},
          {"Edit Tags section in ovu.conf", wxITEM_NORMAL, wxID_ANY}}},
        {"&Help",
         {{"Help", wxITEM_NORMAL, wxID_HELP},
          {"Use testing update channel", wxITEM_CHECK, wxID_ANY},
          {"About", wxITEM_NORMAL, wxID_ABOUT}}},
    };
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The counts of menus and items are asserted, not just expected, because expected is indexed
    // by the same positions afterwards.
    ASSERT_EQ(bar->GetMenuCount(), expected.size());
    // Collects the ids across all four menus, not per menu.
    std::set<int> ids;
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(bar->GetMenuLabel(m), expected[m].first);
        const auto& menu_items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(menu_items.size(), expected[m].second.size()) << expected[m].first;
        std::size_t i = 0;
        for (wxMenuItem* item : menu_items) {
            const Item& want = expected[m].second[i++];
            EXPECT_EQ(item->GetItemLabel(), want.label);
            EXPECT_EQ(item->GetKind(), want.kind) << want.label;
            // No help text of ours; the toolkit adds its own to the standard ids.
            if (want.id == wxID_ANY) {
                EXPECT_EQ(item->GetHelp(), "") << want.label;
            }
            EXPECT_TRUE(item->IsEnabled()) << want.label;
            EXPECT_FALSE(item->IsSubMenu()) << want.label;
            if (want.id != wxID_ANY) {
                EXPECT_EQ(item->GetId(), want.id) << want.label;
            }
            // insert() reports false for an id that is already there. Two items sharing an id
            // could not be told apart by their events.
            EXPECT_TRUE(ids.insert(item->GetId()).second) << want.label;
        }
    }

    ASSERT_EQ(window->menu_id_dict.size(), 4u);
    // The second value is the position of the menu: 1 is Options, 2 Advanced and 3 Help.
    const std::pair<const char*, std::size_t> recorded[] = {
        {consts::MENU_DEFAULT_PORTS, 1},
        {consts::MENU_ITEM_RESET_CAMERA, 2},
        {consts::MENU_ITEM_RESET_COUNTRIES, 2},
        {consts::MENU_ITEM_UPDATE, 3},
    };
    for (const auto& [label, menu] : recorded) {
        ASSERT_EQ(window->menu_id_dict.count(label), 1u) << label;
        // The search covers just this one menu, so an id recorded for an item elsewhere gives
        // null. The assertion above makes sure that at() does not throw.
        wxMenuItem* item = bar->GetMenu(menu)->FindItem(window->menu_id_dict.at(label));
        ASSERT_NE(item, nullptr) << label;
        EXPECT_EQ(item->GetItemLabel(), label);
    }
}

TEST_F(MenusTest, InitialMarksFollowTheStoredSettings) {
    // The lines put into the settings file, the four expected marks and the expected output port.
    struct Case {
        std::string general;
        bool ports, camera, countries, update;
        const char* output;  // output port after the menus are built
    };
    // Default ports are on for exactly "gv4" or when the key is absent; "GV4" and an empty value
    // turn them off. The two warning keys work by being present: even "= no" or "= 0" clears the
    // mark. The update mark needs exactly "devel" or "testing", so "Testing" leaves it off.
    const Case cases[] = {
        {"default_ports = gv4", true, true, true, false, "8170"},
        {"default_ports = gv3", false, true, true, false, "50001"},
        {"default_ports = GV4", false, true, true, false, "50001"},
        {"default_ports =", false, true, true, false, "50001"},
        {"", true, true, true, false, "8170"},
        {"enable_camera_warning\nenable_country_warning", true, false, false, false, "8170"},
        {"enable_camera_warning = no\nenable_country_warning = 0", true, false, false, false,
         "8170"},
        {"enable_country_warning", true, true, false, false, "8170"},
        {"update_channel = devel", true, true, true, true, "8170"},
        {"update_channel = testing", true, true, true, true, "8170"},
        {"update_channel = stable", true, true, true, false, "8170"},
        {"update_channel = Testing", true, true, true, false, "8170"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.general);
        // Written before open(), because the marks are set while the window is being built.
        write_file(conf(), ovu_conf(c.general));
        open();
        // Looks the item up by its recorded id in the whole menu bar. The window is read at the
        // time of the call, so it is the one opened in this round.
        auto mark = [&](const char* label) {
            return window->GetMenuBar()->FindItem(window->menu_id_dict.at(label))->IsChecked();
        };
        EXPECT_EQ(mark(consts::MENU_DEFAULT_PORTS), c.ports);
        EXPECT_EQ(mark(consts::MENU_ITEM_RESET_CAMERA), c.camera);
        EXPECT_EQ(mark(consts::MENU_ITEM_RESET_COUNTRIES), c.countries);
        EXPECT_EQ(mark(consts::MENU_ITEM_UPDATE), c.update);
        const auto status = window->shared->status_dict();
        EXPECT_EQ(status.output, c.output);
        // The picture port follows the same mark as the output port: 8170 goes with 8171, and
        // 50001 with 50003. The communication port is 8173 in both cases.
        EXPECT_EQ(status.pictures, c.ports ? "8171" : "50003");
        EXPECT_EQ(status.communication, "8173");
        EXPECT_EQ(window->GetStatusBar()->GetStatusText(2), wxString("Output port: ") + c.output);
        window->Destroy();
        pump_events();
    }
}

// A file that lacks the section altogether must give the same marks as one where the section has
// none of these keys.
TEST_F(MenusTest, FileWithoutGeneralChecksBothFlagItems) {
    write_file(conf(), "[Multi]\nwim-acws = 8\n\n[Tags]\nwim-ts = on\nwim-lane = on\n");
    open();
    auto mark = [&](const char* label) {
        return window->GetMenuBar()->FindItem(window->menu_id_dict.at(label))->IsChecked();
    };
    EXPECT_TRUE(mark(consts::MENU_ITEM_RESET_CAMERA));
    EXPECT_TRUE(mark(consts::MENU_ITEM_RESET_COUNTRIES));
    EXPECT_TRUE(mark(consts::MENU_DEFAULT_PORTS));
    EXPECT_FALSE(mark(consts::MENU_ITEM_UPDATE));
}

TEST_F(MenusTest, EachItemCallsItsCommandWithItsArguments) {
    write_file(conf(), ovu_conf(""));
    open();
    record_commands();
    // The ids of these items are handed out afresh, so the expected texts can be put together only
    // after open().
    auto id = [&](const char* label) { return std::to_string(window->menu_id_dict.at(label)); };
    // A check item's command gets the item's id and the event, whose id must be the same, so the
    // number appears twice. The other items pass fixed arguments or none.
    const std::pair<const char*, std::string> items[] = {
        {"New", "on_new"},
        {"Load", "on_load"},
        {"Save", "on_save plain"},
        {"Generate Template", "on_template"},
        {"Upload", "on_upload"},
        {"Download", "on_download"},
        {"Reset ZeLVO-I", "on_reset i_reset"},
        {"Shut down hysteresis", "on_shutdown_hist"},
        {"Reboot system", "on_reset reboot"},
        {"System IP", "on_system_ip"},
        {"Use GVIV default ports", "set_default_system_ports " + id(consts::MENU_DEFAULT_PORTS) +
                                       " event " + id(consts::MENU_DEFAULT_PORTS)},
        {"System output port", "on_port output 2"},
        {"System comm. port", "on_port communication 3"},
        {"System picture port", "on_port pictures 4"},
        {"Picture type", "on_picture_type"},
        {"Story", "on_story"},
        {"Units", "change_units"},
        {"Filter", "filter_by"},
        {"Reset ovu camera conf",
         "update_section Cameras arh=hide_conn,hide_cred,dis_storyb,dis_storya,dis_interval,"
         "hide_open axis=hide_open,def_type_1 ffgroup=hide_open,dis_lanes,dis_storyb,dis_storya,"
         "dis_interval mobotix=hide_cred,def_type_1,def_port_80 default=hide_open,hide_lanes "
         "tecdetect=hide_open"},
        {consts::MENU_ITEM_RESET_CAMERA, "enable_camera_warning " +
                                             id(consts::MENU_ITEM_RESET_CAMERA) + " event " +
                                             id(consts::MENU_ITEM_RESET_CAMERA)},
        {consts::MENU_ITEM_RESET_COUNTRIES, "enable_countries_warning " +
                                                id(consts::MENU_ITEM_RESET_COUNTRIES) + " event " +
                                                id(consts::MENU_ITEM_RESET_COUNTRIES)},
        {"Add/remove list columns", "displayed_columns"},
        {"Edit Tags section in ovu.conf", "edit_tags"},
        {"Help", "open_help"},
        {"Use testing update channel", "set_update_channel " + id(consts::MENU_ITEM_UPDATE) +
                                           " event " + id(consts::MENU_ITEM_UPDATE)},
        {"About", "about"},
    };
    for (const auto& [label, expected] : items) {
        // Emptied for each item, so the comparison shows that one selection makes exactly one
        // call.
        calls.clear();
        select(label);
        EXPECT_EQ(calls, std::vector<std::string>{expected}) << label;
    }
}

TEST_F(MenusTest, BrokenSoundIsOneErrorAndTheMenusStillComeUp) {
    // A program folder whose connected.wav is garbage.
    std::filesystem::remove(folder / "res");
    std::filesystem::create_directories(folder / "res" / "sounds");
    // Copies the files that lie directly in the real resource folder, so the window still finds
    // them. The sounds folder is skipped, as it is not a regular file, which leaves room for the
    // broken one.
    for (const auto& entry : std::filesystem::directory_iterator(build_dir() / "res"))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), folder / "res" / entry.path().filename());
    write_file(folder / "res" / "sounds" / "connected.wav", "not a sound at all");
    // Points the program at the prepared folder; this has to happen before open(), which is where
    // the sound is loaded.
    helpers::consts::init(folder.path());
    open();
    EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 1);
    const int at = logged("Initializing sound library failed: ");
    // The result is used as an index into the records below, so a negative one must end the test
    // here.
    ASSERT_GE(at, 0);
    const std::string message = capture->records()[at].message;
    // rfind with start position 0 can match only at the very beginning, so this is a test for the
    // prefix.
    EXPECT_EQ(message.rfind("Initializing sound library failed: ", 0), 0u);
    EXPECT_EQ(message.back(), '.');
    EXPECT_EQ(window->GetMenuBar()->GetMenuCount(), 4u);
    ovu::sound::play_connected();  // nothing to play: no failure either
}

TEST_F(MenusTest, TheRealSoundLoadsAndPlaysWithoutComplaint) {
    open();
    // -1 means that no record has this text.
    EXPECT_EQ(logged("Initializing sound library failed"), -1);
    ovu::sound::play_connected();  // no sound output under test: silently nothing
    pump_events();
    // Counted after playing and pumping, so an error logged late by the playback would show up
    // too.
    EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 0);
}

}  // namespace
