// The Options dialogs on a real main window: service IP with its remembered addresses, ports,
// picture type and story.
#include "frames/on_frames.h"

#include <wx/button.h>

#include "frames_fixture.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "shared_ui/find_window.h"
#include "vehicle_photos/vehicle_image.h"

namespace {

using namespace frames_test;
namespace consts = helpers::consts;
namespace conf = helpers::conf;
namespace log = vorpel_helpers::log;
using frames::on_frames::IPEntryDialog;
using frames::on_frames::on_ip;
using shared_ui::from_wx;

// Start of the log line that marks a new poll. Tests that expect a restart search for it with the
// address appended; tests that expect none search for the bare prefix and want -1.
const char* const IP_LINE = "Alive poll requested for ";

// What a run of the IP dialog saw when it opened.
struct Seen {
    // Entries in the order the drop-down shows them, each in the form "address (site)".
    std::vector<std::string> items;
    std::string text;
};

class OnIpTest : public FramesFixture {
  protected:
    // Replaces the whole file. The country table is the same in each test that uses this, so
    // 10.1.128.x gets an SE name and 10.1.129.x an NL name. `cached` is appended as raw text,
    // which lets a test choose the spacing around "=" itself; an empty string leaves an empty
    // [Cached] section.
    void write_systems(const std::string& cached) {
        write_file(systems(), "[Countries]\n128 = SE\n129 = NL\n\n[Cached]\n" + cached);
    }
    conf::TextTable cached() const {
        conf::TextTable out;
        for (const auto& [k, v] : conf::read_conf(systems()).section("Cached").items())
            out.emplace_back(k, v.value_or("<none>"));
        return out;
    }
    void set_ip(const std::string& ip) {
        window->shared->update_status([&](ovu::StatusDict& s) { s.ip = ip; });
    }
    std::string ip() const { return window->shared->status_dict().ip; }

    // An action that records what the dialog shows, runs `operate` on it and returns `button`.
    std::function<int(wxDialog&)> act(Seen& seen, std::function<void(IPEntryDialog&)> operate,
                                      int button) {
        // `seen` is captured by reference and must outlive the on_ip call that runs the action;
        // `operate` and `button` are copied because the action is queued after act() has returned.
        return [&seen, operate, button](wxDialog& dialog) {
            // A cast to a reference throws when another kind of dialog opens, so the wrong dialog
            // cannot pass unnoticed.
            auto& ip_dialog = dynamic_cast<IPEntryDialog&>(dialog);
            // The state is recorded before `operate` runs, so `seen` holds what the user is first
            // shown and not the result of typing or selecting.
            seen.items.clear();
            for (const auto& item : ip_dialog.input->GetStrings())
                seen.items.push_back(from_wx(item));
            seen.text = from_wx(ip_dialog.input->GetValue());
            // Passing nullptr gives an empty function: the dialog is then closed with `button` and
            // its text left as it opened.
            if (operate) operate(ip_dialog);
            return button;
        };
    }
    // Replaces the whole text of the input. The text is captured by value because the returned
    // function runs later, inside the dialog.
    static std::function<void(IPEntryDialog&)> type(const std::string& text) {
        return [text](IPEntryDialog& d) { d.input->SetValue(shared_ui::to_wx(text)); };
    }
    static void press_remove(IPEntryDialog& d) {
        FramesFixture::click(shared_ui::require_window<wxButton>(&d, "remove_ip"));
    }
};

TEST_F(OnIpTest, NewAddressChangesTheServiceAndIsRemembered) {
    open();
    write_systems("10.1.129.1 = ZELVO-NL-001\n");
    set_ip("10.1.129.1");
    // Alive and one listed vehicle are set up first, so that the later checks for not alive and an
    // empty list prove that the change of address reset them.
    window->shared->alive = true;
    add_vehicle_row();
    Seen seen;
    // Actions are queued before on_ip, since the call returns only after the dialog has been
    // answered.
    dialogs->modal_actions.push_back(act(seen, type("10.1.128.9\t (x)"), wxID_OK));
    on_ip(*window);

    EXPECT_EQ(dialogs->modal_titles, std::vector<wxString>{"Site IP"});
    EXPECT_EQ(seen.items, std::vector<std::string>{"10.1.129.1 (ZELVO-NL-001)"});
    EXPECT_EQ(seen.text, "10.1.129.1 (ZELVO-NL-001)");
    EXPECT_EQ(ip(), "10.1.128.9");
    EXPECT_EQ(vehicle_list().GetItemCount(), 0);
    EXPECT_NE(logged(IP_LINE + std::string("10.1.128.9")), -1);
    EXPECT_FALSE(window->shared->alive);
    EXPECT_EQ(field(1), "IP: 10.1.128.9");
    // The new address is added behind the old one. Its name comes from the country table: 128 is
    // SE, which gives ZELVO-SE-003.
    EXPECT_EQ(cached(),
              (conf::TextTable{{"10.1.129.1", "ZELVO-NL-001"}, {"10.1.128.9", "ZELVO-SE-003"}}));
}

// Confirming the current address while the service answers must not disturb the running
// connection: the vehicle row, the alive flag and the status field stay, and no poll is logged.
// The entry is written without spaces around "=" so that the rewriting of the file can be seen.
TEST_F(OnIpTest, SameAddressOnAnAnsweringServiceOnlyRewritesTheFile) {
    open();
    write_systems("10.1.128.9=kept\n");
    set_ip("10.1.128.9");
    window->shared->alive = true;
    add_vehicle_row();
    // A text the program would not write itself, so any rewrite of the field shows up.
    set_field(1, "untouched");
    Seen seen;
    dialogs->modal_actions.push_back(act(seen, nullptr, wxID_OK));
    on_ip(*window);

    EXPECT_EQ(seen.text, "10.1.128.9 (kept)");
    EXPECT_EQ(vehicle_list().GetItemCount(), 1);
    EXPECT_EQ(logged(IP_LINE), -1);
    EXPECT_TRUE(window->shared->alive);
    EXPECT_EQ(field(1), "untouched");
    // Written back in the program's own form.
    EXPECT_NE(read_file(systems()).find("10.1.128.9 = kept"), std::string::npos);
}

// Differs from the test before in the alive flag: with a silent service the same address takes the
// full path, clearing the list and starting a new poll. The remembered name "kept" must survive
// that.
TEST_F(OnIpTest, SameAddressOnASilentServiceRestartsThePoll) {
    open();
    write_systems("10.1.128.9 = kept\n");
    set_ip("10.1.128.9");
    window->shared->alive = false;
    add_vehicle_row();
    set_field(1, "old");
    Seen seen;
    dialogs->modal_actions.push_back(act(seen, nullptr, wxID_OK));
    on_ip(*window);

    EXPECT_EQ(vehicle_list().GetItemCount(), 0);
    EXPECT_NE(logged(IP_LINE + std::string("10.1.128.9")), -1);
    EXPECT_EQ(field(1), "IP: 10.1.128.9");
    EXPECT_EQ(cached(), (conf::TextTable{{"10.1.128.9", "kept"}}));
}

TEST_F(OnIpTest, EqualSiteNamesKeepFileOrderAndARememberedNameStays) {
    open();
    write_systems("10.1.129.1 = ZELVO-NL-001\n10.1.128.5 = B\n10.1.128.6 = A\n10.1.128.7 = B\n");
    set_ip("10.1.128.7");
    Seen seen;
    // Picking an entry gives its address only.
    dialogs->modal_actions.push_back(act(
        seen, [](IPEntryDialog& d) { d.input->SetSelection(1); }, wxID_OK));
    on_ip(*window);

    EXPECT_EQ(seen.items,
              (std::vector<std::string>{"10.1.128.6 (A)", "10.1.128.5 (B)", "10.1.128.7 (B)",
                                        "10.1.129.1 (ZELVO-NL-001)"}));
    EXPECT_EQ(seen.text, "10.1.128.7 (B)");
    EXPECT_EQ(ip(), "10.1.128.5");
    // The stored name stays although the country table would now name it ZELVO-SE-002.
    EXPECT_EQ(cached()[1], (std::pair<std::string, std::string>{"10.1.128.5", "B"}));
    // Choosing a remembered address must not add it a second time.
    EXPECT_EQ(cached().size(), 4u);
}

TEST_F(OnIpTest, InvalidAddressesChangeNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"10.1", "on_ip: IP 10.1 is invalid."},
        {" 10.1.128.9", "on_ip: IP  is invalid."},
        {"1.2.3.4\tjunk (x)", "on_ip: IP 1.2.3.4\tjunk is invalid."},
        {"256.1.1.1", "on_ip: IP 256.1.1.1 is invalid."},
        {"01.2.3.4", "on_ip: IP 01.2.3.4 is invalid."},
        {"0x1.2.3.4", "on_ip: IP 0x1.2.3.4 is invalid."},
        {"", "on_ip: IP  is invalid."},
    };
    open();
    write_systems("");
    set_ip("10.1.128.9");
    add_vehicle_row();
    set_field(1, "old");
    // The full text is kept for comparison, because a refused address must not even cause the file
    // to be rewritten in another form.
    const std::string before = read_file(systems());
    for (const auto& [typed, warning] : cases) {
        Seen seen;
        dialogs->modal_actions.push_back(act(seen, type(typed), wxID_OK));
        on_ip(*window);
        EXPECT_NE(logged_at(log::WARNING, warning), -1) << typed;
    }
    // These checks stand after the loop and so cover all the cases together: one change by any of
    // them would still be visible here.
    EXPECT_EQ(ip(), "10.1.128.9");
    EXPECT_EQ(vehicle_list().GetItemCount(), 1);
    EXPECT_EQ(logged(IP_LINE), -1);
    EXPECT_EQ(field(1), "old");
    EXPECT_EQ(read_file(systems()), before);
    // A refused address is reported in the log only, without a message box.
    EXPECT_TRUE(dialogs->messages.empty());
}

// No address is set after opening the window, so the input starts empty, and the debug line is the
// only trace of that.
TEST_F(OnIpTest, NoCurrentAddressOpensEmptyWithADebugLine) {
    open();
    write_systems("");
    Seen seen;
    dialogs->modal_actions.push_back(act(seen, nullptr, wxID_CANCEL));
    on_ip(*window);
    EXPECT_EQ(seen.text, "");
    EXPECT_NE(logged_at(log::DEBUG, "Failed to set IP because it does not exist."), -1);
}

// Runs the same damaged state once with No and once with Yes, each on a window of its own. The
// file has no [Cached] section and the country table in memory is empty.
TEST_F(OnIpTest, DamagedSystemsConfAsksBeforeReset) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        open();
        write_file(systems(), "[Countries]\n128 = SE\n");
        const std::string before = read_file(systems());
        window->countries.clear();  // as after a declined reset at start-up
        set_ip("10.1.128.9");
        // The dialog records outlive a round, so they are emptied to let the counts below speak
        // for this call alone.
        dialogs->messages.clear();
        dialogs->modal_titles.clear();
        dialogs->answers.push_back(yes ? wxYES : wxNO);
        Seen seen;
        dialogs->modal_actions.push_back(act(seen, nullptr, wxID_CANCEL));
        on_ip(*window);

        // ASSERT and not EXPECT, since the next lines index the first message and would read past
        // an empty list.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, "File corrupted");
        EXPECT_EQ(dialogs->messages[0].message,
                  "File systems.conf is corrupted. Mapping IP's to site names will not work. Do "
                  "you want to reset it to defaults?");
        EXPECT_EQ(dialogs->messages[0].style, wxYES_NO | wxICON_QUESTION);
        if (yes) {
            EXPECT_EQ(dialogs->modal_titles.size(), 1u);
            EXPECT_TRUE(seen.items.empty());
            // Nothing is remembered after the reset, so the name can come only from the restored
            // default table.
            EXPECT_EQ(seen.text, "10.1.128.9 (ZELVO-SE-003)");
            // The reset must refill the table in memory as well as the file; otherwise names would
            // be missing until the next start.
            EXPECT_EQ(window->countries.size(), 25u);
            EXPECT_TRUE(cached().empty());
        } else {
            // After No, the dialog stays closed and both the file and the table in memory are left
            // as they were.
            EXPECT_TRUE(dialogs->modal_titles.empty());
            EXPECT_EQ(read_file(systems()), before);
            EXPECT_TRUE(window->countries.empty());
        }
        // wxWidgets deletes a top-level window later, from the event loop, so events are pumped
        // before the next round opens another.
        window->Destroy();
        pump_events();
    }
}

// Remove writes to the file at once, so closing with Cancel does not bring the entry back. The
// selection moves to a neighbour: removing index 0 of three leaves index 0 selected, removing
// index 2 leaves index 1, and removing the only entry leaves no selection.
TEST_F(OnIpTest, RemoveDropsTheSelectedEntryAtOnceEvenOnCancel) {
    struct Case {
        const char* name;
        std::string cached;
        int select;
        std::vector<std::string> left;
        int selected_after;
    };
    const Case cases[] = {
        {"first of three",
         "10.1.128.1 = A\n10.1.128.2 = B\n10.1.128.3 = C\n",
         0,
         {"10.1.128.2 (B)", "10.1.128.3 (C)"},
         0},
        {"third of three",
         "10.1.128.1 = A\n10.1.128.2 = B\n10.1.128.3 = C\n",
         2,
         {"10.1.128.1 (A)", "10.1.128.2 (B)"},
         1},
        {"only", "10.1.128.1 = A\n", 0, {}, wxNOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        write_systems(c.cached);
        std::vector<std::string> left;
        // Neither an index nor wxNOT_FOUND, which is -1, so an action that never ran cannot pass
        // the check.
        int selected = -2;
        dialogs->modal_actions.push_back([&](wxDialog& dialog) {
            auto& d = dynamic_cast<IPEntryDialog&>(dialog);
            d.input->SetSelection(c.select);
            press_remove(d);
            for (const auto& item : d.input->GetStrings()) left.push_back(from_wx(item));
            selected = d.input->GetSelection();
            return wxID_CANCEL;
        });
        on_ip(*window);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(selected, c.selected_after);
        std::vector<std::string> in_file;
        // File entries are put into the dialog's "address (site)" form, so one expected list
        // serves for both the drop-down and the file.
        for (const auto& [address, site] : cached())
            in_file.push_back(helpers::frame_rules::cached_entry(address, site));
        EXPECT_EQ(in_file, c.left);
        window->Destroy();
        pump_events();
    }
}

// Covers two ways in which Remove has nothing to remove; each must show a message and leave both
// entries in the drop-down.
TEST_F(OnIpTest, RemoveWithoutSelectionOrOfAForgottenAddressChangesNothing) {
    open();
    write_systems("10.1.128.1 = A\n10.1.128.2 = B\n");
    std::size_t left_after_nothing = 0, left_after_forgotten = 0;
    dialogs->modal_actions.push_back([&](wxDialog& dialog) {
        auto& d = dynamic_cast<IPEntryDialog&>(dialog);
        d.input->SetValue("10.1.128.1 (A)");  // typed, not picked
        press_remove(d);
        left_after_nothing = d.input->GetCount();
        // Another window forgets the address meanwhile.
        write_systems("10.1.128.2 = B\n");
        d.input->SetSelection(0);
        press_remove(d);
        left_after_forgotten = d.input->GetCount();
        return wxID_CANCEL;
    });
    on_ip(*window);
    EXPECT_EQ(left_after_nothing, 2u);
    EXPECT_EQ(left_after_forgotten, 2u);
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].message, "Select the IP you wish to remove.");
    EXPECT_EQ(dialogs->messages[0].caption, "No item selected");
    EXPECT_EQ(dialogs->messages[0].style, wxOK);
    EXPECT_EQ(dialogs->messages[1].caption, "Settings file error");
    EXPECT_NE(dialogs->messages[1].message.find("systems.conf"), wxString::npos);
    EXPECT_EQ(cached(), (conf::TextTable{{"10.1.128.2", "B"}}));
    // Both attempts show a message, but only one error may be logged.
    EXPECT_EQ(count_logged(log::ERROR), 1);
}

TEST_F(OnIpTest, CancelStillShowsPlaceholderPhotos) {
    open();
    write_systems("");
    namespace vi = vehicle_photos::vehicle_image;
    vi::load(build_dir());
    vi::make_vehicle_image(shared_ui::find_window_by_name(window, consts::PANE_MONITOR_PHOTO));
    // An image is marked as current beforehand, so that the empty value after on_ip proves the
    // placeholder was put in its place even on Cancel.
    vi::current_image = "/somewhere/vehicle_0.jpeg";
    on_ip(*window);  // no action: Cancel
    EXPECT_FALSE(vi::current_image.has_value());
    EXPECT_EQ(dialogs->modal_titles.size(), 1u);
}

// The section header lacks its closing bracket, so the file cannot be parsed at all. Unlike the
// damaged file above, this brings an error message and no offer to reset.
TEST_F(OnIpTest, UnreadableSystemsConfIsReportedAndNoDialogOpens) {
    open();
    write_systems("");
    write_file(systems(), "[Countries\nbroken");
    on_ip(*window);
    EXPECT_TRUE(dialogs->modal_titles.empty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Settings file error");
    EXPECT_NE(logged("systems.conf"), -1);
}

// ------------------------------------------------------------------ ports, type, story

class OptionsTest : public FramesFixture {};

// Ports are kept as text: "08170" keeps its leading zero in the status and on the status bar. 0
// and 65535 are the ends of the accepted range.
TEST_F(OptionsTest, PortsAreTakenAsTypedWhenValid) {
    open();
    struct Case {
        const char* port_type;
        int field;
        const char* typed;
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {
        {consts::PORT_OUT, 2, "08170", "Output port", "Output port: 08170"},
        {consts::PORT_COMM, 3, "0", "Communication port", "Comm. port: 0"},
        {consts::PORT_PIC, 4, "65535", "Pictures port", "Pictures port: 65535"},
    };
    for (const auto& c : cases) {
        dialogs->modal_titles.clear();
        std::string started;
        // Read before the call, because the dialog must start with the old port and on_port
        // replaces it.
        const std::string before = window->shared->status_dict().text(c.port_type);
        dialogs->modal_actions.push_back(type_ok(c.typed, &started));
        frames::on_frames::on_port(*window, c.port_type, c.field);
        EXPECT_EQ(started, before) << c.port_type;
        EXPECT_EQ(dialogs->modal_titles, std::vector<wxString>{c.caption});
        EXPECT_EQ(window->shared->status_dict().text(c.port_type), c.typed);
        EXPECT_EQ(field(c.field), c.shown);
    }
}

TEST_F(OptionsTest, InvalidPortsAndCancelChangeNothing) {
    open();
    set_field(2, "untouched");
    // 65536 is one above the range, and the last entry is too large for 64 bits, so it must be
    // refused and not wrap round. Signs, trailing letters and a leading space are refused as well;
    // ports are not trimmed.
    for (const char* typed : {"65536", "", "-1", "+80", "80a", " 8170", "99999999999999999999"}) {
        dialogs->modal_actions.push_back(type_ok(typed));
        frames::on_frames::on_port(*window, consts::PORT_OUT, 2);
        EXPECT_NE(logged_at(log::WARNING, std::string("on_port: Port ") + typed + " is invalid"),
                  -1)
            << typed;
    }
    frames::on_frames::on_port(*window, consts::PORT_OUT, 2);  // Cancel
    EXPECT_EQ(window->shared->status_dict().output, "8170");
    EXPECT_EQ(field(2), "untouched");
    EXPECT_TRUE(dialogs->messages.empty());
}

// Spaces and tabs around the type are dropped, and an empty type is accepted.
TEST_F(OptionsTest, PictureTypeIsTrimmedAndItsFieldRewrittenEvenOnCancel) {
    open();
    std::string started;
    dialogs->modal_actions.push_back(type_ok("  front \t", &started));
    frames::on_frames::on_picture_type(*window);
    EXPECT_EQ(started, "overview");
    EXPECT_EQ(dialogs->modal_titles, std::vector<wxString>{"Photo type"});
    EXPECT_EQ(window->shared->status_dict().pic_type, "front");
    EXPECT_EQ(field(5), "Picture type: front");

    // The field is made wrong on purpose: Cancel keeps the type but must still write the field
    // anew from the status.
    set_field(5, "stale");
    frames::on_frames::on_picture_type(*window);  // Cancel
    EXPECT_EQ(field(5), "Picture type: front");

    dialogs->modal_actions.push_back(type_ok(""));
    frames::on_frames::on_picture_type(*window);
    EXPECT_EQ(window->shared->status_dict().pic_type, "");
    EXPECT_EQ(field(5), "Picture type: ");
}

// A story need not be a number: "abc" is accepted although the starting value is "5", and " 3 " is
// stored as "3".
TEST_F(OptionsTest, StoryIsAnyTrimmedText) {
    open();
    std::string started;
    dialogs->modal_actions.push_back(type_ok("abc", &started));
    frames::on_frames::on_story(*window);
    EXPECT_EQ(started, "5");
    EXPECT_EQ(dialogs->modal_titles, std::vector<wxString>{"Story"});
    EXPECT_EQ(window->shared->status_dict().story, "abc");
    EXPECT_EQ(field(6), "Story: abc");

    dialogs->modal_actions.push_back(type_ok(" 3 "));
    frames::on_frames::on_story(*window);
    EXPECT_EQ(window->shared->status_dict().story, "3");
    EXPECT_EQ(field(6), "Story: 3");

    set_field(6, "stale");
    frames::on_frames::on_story(*window);  // Cancel
    EXPECT_EQ(field(6), "Story: 3");
}

}  // namespace
