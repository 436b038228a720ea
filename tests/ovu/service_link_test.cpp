// The service link of the main window against the fake service: alive poll and LED, upload,
// download, reset, reboot, hysteresis shutdown, module log and statistics.
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <tuple>

#include "cancel_seams.h"
#include "config.h"
#include "fakes/fake_service.h"
#include "helpers/cell_text.h"
#include "helpers/communication.h"
#include "helpers/thread_registry.h"
#include "modules/output.h"
#include "ovu/i_alive.h"
#include "ovu/statistics_list.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"
#include "shared_ui/blocking_task.h"
#include "shared_ui/notebook.h"
#include "support/refused_markup.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace {

using namespace ovu_test;
using namespace std::chrono_literals;
namespace consts = helpers::consts;
namespace xml = vorpel_helpers::xml;
using Fake = FakeService;
using Mis = FakeService::Misbehaviour;

// The LED bitmaps are told apart by their width.
int led_width(const std::string& state) {
    // Any state that is neither gray nor green gets width 7, so red is recognised by exclusion: a
    // misspelt state would look red to the tests. The loader installed in SetUp makes bitmaps of
    // this width and led() reads the width back from the shown one.
    return state == consts::LED_GRAY ? 5 : state == consts::LED_GREEN ? 6 : 7;
}

// Each test gets a real main window whose address points at its own fake service on the loopback
// interface, with waiting times short enough for failures to be awaited. The window pointer does
// not own the window: the toolkit does, and the base class destroys whatever top-level windows
// remain.
class ServiceLinkTest : public StartupFixture {
  protected:
    // The base class goes first because the constants and the scripted dialogs have to exist
    // before a window is built. The LED loader and the sound hook are also set before the
    // constructor runs, so a bitmap requested while the window is being built already comes from
    // the loader.
    void SetUp() override {
        StartupFixture::SetUp();
        config::reset();
        ovu::set_led_loader([](const std::string& state) { return wxBitmap(led_width(state), 3); });
        ovu::set_connected_sound([this] { ++sounds; });
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        shared = window->shared;
        // The poll and the reset timer tick ten times a second and a silent peer is given up after
        // one second, which fits well inside the five seconds until() waits by default. The reply
        // cap is 1,048,576 bytes; the oversize cases send 2 << 20, twice that.
        auto& times = window->shared->link_times;
        times.alive_period = 100ms;
        times.timeout = 1s;
        times.short_timeout = 1s;
        times.reset_period = 100ms;
        times.max_reply_bytes = 1 << 20;
        window->shared->update_status([this](ovu::StatusDict& status) {
            status.ip = "127.0.0.1";
            status.communication = fake.port_text();
        });
        // The alive logger gets the same capture that the base class put on the root logger, so
        // logged() finds the lines of both in one list of records.
        vorpel_helpers::log::get_logger(consts::LOG_ALIVE).add_handler(capture);
    }
    // The order matters: the workers are told to stop and joined before the hooks they may call
    // are taken away, and the base class comes last because it destroys the window and withdraws
    // the dialogs.
    void TearDown() override {
        // This goes through the fixture's own reference and not through the window, since a test
        // may have closed the window by now and left the pointer dangling.
        shared->request_stop();
        helpers::thread_registry::registry().join_all(5s);
        vorpel_helpers::log::get_logger(consts::LOG_ALIVE).remove_handler(capture);
        ovu::set_led_loader(nullptr);
        ovu::set_connected_sound(nullptr);
        shared_ui::blocking_task::set_cancel_probe(nullptr);
        shared_ui::blocking_task::set_work_end_probe(nullptr);
        config::reset();
        StartupFixture::TearDown();
    }

    // Pumps events until `done` or the limit.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        // The condition is looked at after each round of events, so work that a thread posted to
        // the window has a chance to run before the look. A steady clock keeps the limit correct
        // when the system time is changed.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pump_events(1);
            if (done()) return true;
            // The pause gives worker threads time to run and sets how fine the looking is: a state
            // that lasts 100 ms is seen about ten times.
            std::this_thread::sleep_for(10ms);
        }
        // One last look after the deadline, so that a condition which came true during the final
        // pause still counts.
        return done();
    }
    int led() {
        return shared_ui::require_window<wxStaticBitmap>(window, consts::LED)
            .GetBitmap()
            .GetWidth();
    }
    wxWindow& toggle() { return shared_ui::require_window<wxWindow>(window, consts::BTN_MONITOR); }
    // The button is searched by its label on each call, so no pointer outlives a button that a
    // test destroys. The result can be null, which callers have to rule out before they use it.
    wxWindow* make_custom() {
        return shared_ui::find_window_by_label(
            &shared_ui::require_window<wxWindow>(window, consts::PANE_CONF_TOP_LEFT),
            "Make custom");
    }
    wxNotebook& modules() {
        return shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    }
    // The name serves both as window name and as tab label, and a module log request carries it as
    // the module's name. The notebook is the parent and owns the page.
    wxPanel* add_page(const std::string& name) {
        auto* page = new wxPanel(&modules(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name);
        modules().AddPage(page, name);
        return page;
    }
    // Waits for the alive flag alone; the LED may follow a little later, so tests wait for it
    // separately. A failed ASSERT in a helper leaves the helper and not the test, so the calling
    // test goes on after it.
    void start_alive() {
        ovu::start_i_alive(*window);
        ASSERT_TRUE(until([&] { return window->shared->alive.load(); }));
    }
    // The counterpart of captions(): the same index in both lists belongs to the same box.
    std::vector<wxString> texts() const {
        std::vector<wxString> out;
        for (const auto& m : dialogs->messages) out.push_back(m.message);
        return out;
    }

    Fake fake;
    ovu::ZelvoOv* window = nullptr;
    std::shared_ptr<ovu::SharedState> shared;  // outlives a window a test closes
    int sounds = 0;
};

// ------------------------------------------------------------------ alive poll

TEST_F(ServiceLinkTest, PollDrivesLedTitleButtonToggleAndSound) {
    // No poll has started yet, so the toggle has to be off in a new window.
    EXPECT_FALSE(toggle().IsEnabled());
    start_alive();
    // Title, button, toggle and sound below are checked without a further wait, so they must be in
    // place by the time the LED has turned green.
    EXPECT_TRUE(until([&] { return led() == led_width(consts::LED_GREEN); }));
    EXPECT_EQ(window->GetTitle(),
              consts::APP_WINDOW_TITLE() + " connected to site S1 at 127.0.0.1 running ZeLVO-I v5");
    ASSERT_NE(make_custom(), nullptr);
    EXPECT_TRUE(make_custom()->IsEnabled());
    EXPECT_TRUE(toggle().IsEnabled());
    // The poll repeats every 100 ms, but the sound belongs to the change from disconnected to
    // connected and not to each answer.
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(config::zelvo_i_version, 5);
    // The site facts come with the title, and a document built now carries them.
    EXPECT_EQ(config::site_ip(), "127.0.0.1");
    // Builds a new document on each call, so a changed site name shows up in the next call and not
    // in an older copy. If no downstream part is found, an empty table is returned.
    const auto downstream_global = [&] {
        for (const auto& [name, doc] : window->create_toml().document)
            if (name == "downstream") return doc.at("GLOBAL").as_table();
        return vorpel_helpers::toml::Table{};
    };
    EXPECT_EQ(downstream_global().at("site_name").as_string(), "S1");
    EXPECT_EQ(downstream_global().at("device_id").as_string(), "D1");
    fake.set_site("North");
    // Waiting for the title is enough: the site name in the configuration and in a new document is
    // checked right after it, so both must have changed by then.
    ASSERT_TRUE(until([&] { return window->GetTitle().Contains("site North"); }));
    EXPECT_EQ(config::site_name(), "North");
    EXPECT_EQ(downstream_global().at("site_name").as_string(), "North");

    // The service turns to form 4: title alone, no custom pages, the site facts stay.
    fake.set_form(4);
    EXPECT_TRUE(until([&] { return config::zelvo_i_version == 4 && !make_custom()->IsEnabled(); }));
    EXPECT_EQ(window->GetTitle(), consts::APP_WINDOW_TITLE());
    EXPECT_EQ(config::site_name(), "North");

    // A failure status: red, "Disconnected"; the answer again plays the sound once more.
    fake.set_status("i_alive", {"ERROR", std::nullopt}, 1);
    // The failure status is given for one answer, so red lasts about one poll period before the
    // next good answer turns the LED green. The 10 ms looks of until() are fine enough to catch
    // it.
    EXPECT_TRUE(until([&] { return led() == led_width(consts::LED_RED); }));
    // logged() returns an index, so 0 is already a hit. Throughout these tests "at least 0" means
    // the text was logged and "less than 0" means it was not.
    EXPECT_GE(logged("Server responded with \"ERROR\" instead of \"OK\"."), 0);
    EXPECT_GE(logged("Disconnected"), 0);
    EXPECT_TRUE(until([&] { return led() == led_width(consts::LED_GREEN); }));
    EXPECT_EQ(sounds, 2);
}

TEST_F(ServiceLinkTest, PollWithoutTheMakeCustomButtonFailsItsCycle) {
    // The poll is started directly below and not through start_alive(), because that helper waits
    // for the alive flag, which must stay false when the cycle fails on the missing button.
    make_custom()->Destroy();
    ovu::start_i_alive(*window);
    EXPECT_TRUE(until(
        [&] { return logged("Stopping ... The button \"Make custom\" does not exist.") >= 0; }));
    EXPECT_TRUE(until([&] { return led() == led_width(consts::LED_RED); }));
    EXPECT_FALSE(shared->alive);
    EXPECT_EQ(sounds, 0);
}

TEST_F(ServiceLinkTest, OnePollPerAddressAndTheOldOneEnds) {
    start_alive();
    // Counts running threads by their registered name; each comparison adds 0 or 1. A poll that is
    // still on its way out counts too, which is why the change of address further down waits for
    // the number to drop.
    const auto polls = [] {
        int n = 0;
        for (const auto& name : helpers::thread_registry::registry().running())
            n += name == "i_alive";
        return n;
    };
    // No events are handled between this call and the two checks below, so the LED has to be gray
    // again by the time the call returns, while the number of polls stays at one.
    ovu::start_i_alive(*window);  // same address again
    EXPECT_EQ(polls(), 1);
    EXPECT_EQ(led(), led_width(consts::LED_GRAY));
    EXPECT_TRUE(until([&] { return led() == led_width(consts::LED_GREEN); }));

    Fake other;
    window->shared->update_status([&](ovu::StatusDict& status) {
        status.ip = "127.0.0.2";
        status.communication = other.port_text();
    });
    ovu::start_i_alive(*window);
    EXPECT_TRUE(until([&] { return logged("Stopping for ip 127.0.0.1.") >= 0; }));
    EXPECT_TRUE(until([&] { return polls() == 1; }));
    // The new poll is registered before its thread runs: its first line comes when it does.
    EXPECT_TRUE(until([&] { return logged("Starting for ip 127.0.0.2.") >= 0; }));
}

TEST_F(ServiceLinkTest, LedWithoutItsWindowOnlyLogs) {
    // The bitmap still exists but can no longer be found by its name, which is how the LED change
    // looks it up. The change must then end in a log line and not in a failed lookup.
    shared_ui::require_window<wxStaticBitmap>(window, consts::LED).SetName("elsewhere");
    ovu::change_led(consts::LED_RED);
    EXPECT_GE(logged("Could not change led, because it does not exist"), 0);
}

TEST_F(ServiceLinkTest, ClosingEndsAWaitingPollAndAStalledStatisticsJobWithinSeconds) {
    // Both requests reach a service that stays silent, so the poll and the statistics job are each
    // caught in the middle of a wait.
    fake.misbehave("i_alive", Mis::never_answer);
    fake.misbehave("download_zlvstat", Mis::never_answer);
    // The pause between polls (5 s) and the reply time-out (30 s) are both longer than the 3 s
    // allowed below, so the join can succeed only if the stop interrupts the waits and does not
    // let them run out.
    window->shared->link_times.alive_period = 5s;
    window->shared->link_times.timeout = 30s;
    ovu::start_i_alive(*window);
    // The job holds the shared state and not the window, so it can still finish after the window
    // has gone. It is registered under a name so that join_all() covers it.
    helpers::thread_registry::registry().start(
        "zlvstat", [state = window->shared] { ovu::ZelvoOv::download_zlvstat(state); });
    // Gives both threads time to send their requests, so that closing meets them waiting for an
    // answer and not still starting.
    std::this_thread::sleep_for(200ms);
    const auto at = std::chrono::steady_clock::now();
    window->Close(true);
    EXPECT_TRUE(helpers::thread_registry::registry().join_all(3s));
    EXPECT_LT(std::chrono::steady_clock::now() - at, 3s);
    // Destroying a top-level window is deferred until events are handled. After this the window
    // pointer must not be used, and TearDown keeps to the shared state.
    pump_events();
}

// ------------------------------------------------------------------ upload

// A form-5 configuration set and a form-4 document the fake can hold.
ovu::ConfigDocuments::ConfigurationSet sample_set() {
    namespace icm = vorpel_helpers::i_conf_manager;
    // The name is given in UTF-8: C3 BC is U+00FC, decimal 252, which is why the upload test looks
    // for "Z&#252;rich" in the raw message. The channel "beta" in the DEFAULT table is what the
    // log line of a form-5 upload names.
    ovu::ConfigDocuments::ConfigurationSet set;
    set.emplace_back(
        "global",
        icm::deserialize_conf(std::string(
            "[DEFAULT]\nupdate_channel = \"beta\"\n\n[GLOBAL]\nsite_name = \"Z\xC3\xBCrich\"\n")));
    set.emplace_back("camera", icm::deserialize_conf(std::string("[cam1]\nport = 80\n")));
    return set;
}

TEST_F(ServiceLinkTest, UploadChecksBeforeAnythingGoesOut) {
    // With no module page there is nothing to send, and the upload ends here before it asks its
    // question.
    window->on_upload();
    ASSERT_EQ(captions(), std::vector<wxString>{"Upload failed!"});
    EXPECT_EQ(texts()[0], "Uploading an empty conf is not allowed!");

    auto* page = add_page("rcv1");
    auto* box = new wxStaticBox(page, wxID_ANY, "Box");
    auto* bad = new wxTextCtrl(box, wxID_ANY, "x", wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "udp_port");
    // The red background is what marks a field as missing. This one does hold text, "x", so the
    // check goes by the colour and not by the content.
    bad->SetBackgroundColour(wxColour(255, 0, 0));
    auto* hidden = new wxTextCtrl(box, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "hidden_one");
    // A hidden field is red as well but must not be reported, since the user could not see what to
    // fill in.
    hidden->SetBackgroundColour(wxColour(255, 0, 0));
    hidden->Hide();
    // This field sits directly on the page and in no group box. It is red too and does not appear
    // in the expected message, so the check looks inside boxes only.
    auto* direct = new wxTextCtrl(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "direct");
    direct->SetBackgroundColour(wxColour(255, 0, 0));
    // A lane tab's group boxes count too.
    auto* lanes = new shared_ui::Notebook(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                          consts::LANE_MODULES);
    // The message names a lane by the label of its tab, "Lane 2", and not by this window name,
    // which gives "rcv1-Lane 2". Underscores in a field's name are shown as blanks.
    auto* lane = new wxPanel(lanes, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "rcv1_2");
    lanes->AddPage(lane, "Lane 2");
    auto* lane_box = new wxStaticBox(lane, wxID_ANY, "Lane");
    (new wxTextCtrl(lane_box, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                    "lane_ip"))
        ->SetBackgroundColour(wxColour(255, 0, 0));
    window->on_upload();
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(captions()[1], "Upload failed");
    EXPECT_EQ(texts()[1], "\"rcv1\" missing \"udp port\"\n\"rcv1-Lane 2\" missing \"lane ip\"\n");

    // Only the two reported fields are turned white. The hidden one and the direct one stay red,
    // and the upload still gets as far as its question, where the scripted No stops it before a
    // connection is made.
    bad->SetBackgroundColour(*wxWHITE);
    lane_box->GetChildren().front()->SetBackgroundColour(*wxWHITE);
    dialogs->answers.push_back(wxNO);
    window->on_upload();
    EXPECT_EQ(captions().back(), "Warning!");
    EXPECT_TRUE(fake.connections().empty());
}

TEST_F(ServiceLinkTest, FormFiveUploadThenDownloadGivesTheSamePages) {
    // The page is never read, because the document builder is replaced below. It is needed since
    // an upload without pages is refused at once.
    add_page("cam1");
    config::zelvo_i_version = 5;
    window->documents.create_toml = [] { return sample_set(); };
    // The deletions travel ahead of the configurations and in this order. The type "cam" is
    // written as the element "camera", while "lrm" keeps its name.
    window->deleted_modules = {{"cam", "cam2"}, {"lrm", "lrm1"}};
    window->shared->alive = true;
    window->on_upload();
    ASSERT_TRUE(fake.wait_for("conf", 1));
    EXPECT_EQ(captions(), std::vector<wxString>{"Warning!"});  // no completion box
    const std::string raw = fake.connections_of("conf")[0].raw;
    EXPECT_NE(raw.find("<delete><camera>cam2</camera><lrm>lrm1</lrm></delete><confs><global>"),
              std::string::npos)
        << raw;
    EXPECT_NE(raw.find("Z&#252;rich"), std::string::npos);
    // The list is emptied because the service has now been told. Were it kept, the next upload
    // would delete the same modules again.
    EXPECT_TRUE(window->deleted_modules.empty());
    // After a sent upload the window counts the service as gone: the flag drops and the LED turns
    // red. No poll runs in this test, so nothing can set them back before these checks.
    EXPECT_FALSE(window->shared->alive);
    EXPECT_EQ(led(), led_width(consts::LED_RED));
    EXPECT_GE(logged("Uploading conf with update channel beta."), 0);
    EXPECT_TRUE(fake.connections_of("conf")[0].client_done);

    // Download: the pages get what was uploaded.
    std::vector<std::pair<std::string, std::string>> loaded;
    // Stands in for the pages and records what they would have received. Returning true means the
    // pages were replaced, and the success box depends on that.
    window->documents.parse_toml = [&](const xml::Element& confs) {
        for (const auto& child : confs.children()) loaded.emplace_back(child.tag(), *child.text());
        return true;
    };
    // The upload has cleared the flag, and a download is refused without it.
    window->shared->alive = true;
    window->on_download();
    EXPECT_EQ(loaded, fake.confs());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].second,
              vorpel_helpers::i_conf_manager::serialize_conf(sample_set()[0].second));
    EXPECT_EQ(captions().back(), "Success!");
    EXPECT_EQ(config::zelvo_i_version, 5);
}

// A form-5 upload names the output modules whose filter rules the set cannot hold, once and
// before the question; the upload then goes on as the user answers.
TEST_F(ServiceLinkTest, FormFiveUploadNamesOutputModulesWhoseRulesStayOut) {
    config::zelvo_i_version = 5;
    window->add_module(consts::MOD_OUTPUT, "out1");
    // The cast to a reference throws if the page is not an output panel, so a wrong page ends the
    // test here and not in a later call.
    auto& output = dynamic_cast<modules::output::OutputPanel&>(
        shared_ui::require_window<wxWindow>(&modules(), "out1"));
    shared_ui::require_window<wxTextCtrl>(&output, consts::FILTER_ENTRY).SetValue("anpr");
    output.add_rule();
    window->documents.create_toml = [] { return sample_set(); };
    window->shared->alive = true;
    // One answer for each box in the order they open: OK for the notice, then No for the question.
    // Nothing is sent, so the same upload can be tried again below.
    dialogs->answers = {wxOK, wxNO};
    window->on_upload();
    EXPECT_EQ(captions(), (std::vector<wxString>{"Filter rules left out", "Warning!"}));
    EXPECT_EQ(texts()[0],
              "A configuration set holds no filter rules, so the filter rules of these output "
              "modules are left out of the upload:\n\nout1");
    EXPECT_TRUE(fake.connections().empty());

    // With no answers scripted both boxes let the upload through. The notice comes again, so it is
    // given per upload and not once per window.
    dialogs->messages.clear();
    window->on_upload();
    ASSERT_TRUE(fake.wait_for("conf", 1));
    EXPECT_EQ(captions(), (std::vector<wxString>{"Filter rules left out", "Warning!"}));

    // Form 4 holds the rules: nothing to tell of them (only that the form-5 page is written in
    // form 4).
    config::zelvo_i_version = 4;
    dialogs->messages.clear();
    dialogs->answers = {wxOK, wxNO};
    window->on_upload();
    EXPECT_EQ(captions(), (std::vector<wxString>{"Configuration form changes", "Warning!"}));
}

TEST_F(ServiceLinkTest, FormFourUploadThenDownloadGivesTheSameConfiguration) {
    add_page("rcv1");
    config::zelvo_i_version = 4;
    // Kept on one line without blanks between elements, because the raw message and the text read
    // back are compared with it character by character.
    const std::string conf =
        "<conf><update_channel>stable</update_channel><modules><module "
        "type=\"rcv\"><name>rcv1</name></module></modules></conf>";
    int builds = 0;
    window->documents.create_xml = [&]() -> xml::ElementTree {
        // Counts how often the document is built. A second build for sending could differ from the
        // one that was checked, so the number has to stay at one.
        ++builds;
        return xml::ElementTree::parse_text(conf);
    };
    // The alive flag has not been set in this test, so an upload does not depend on it. The
    // download further down does, and sets it first.
    window->on_upload();
    ASSERT_TRUE(fake.wait_for("conf", 1));
    EXPECT_EQ(builds, 1);  // the checked build is the one sent
    EXPECT_EQ(fake.connections_of("conf")[0].raw,
              "<i-message type=\"conf\">" + conf + "</i-message>");
    EXPECT_FALSE(toggle().IsEnabled());
    EXPECT_GE(logged("Uploading conf with update channel stable"), 0);
    // The form-4 line has no full stop at its end while the form-5 line has one. The check above
    // would match both, so this one rules out the form-5 wording.
    EXPECT_LT(logged("Uploading conf with update channel stable."), 0);

    std::string loaded;
    window->documents.parse_xml = [&](const xml::Element& c) {
        loaded = c.to_string();
        return true;
    };
    fake.set_form(4);
    window->shared->alive = true;
    window->on_download();
    EXPECT_EQ(loaded, conf);
    EXPECT_EQ(captions().back(), "Success!");

    // With the real pages: the graph's warnings on links to modules that have no page come
    // before the completion box, not over it.
    window->documents = window->own_config_documents();
    fake.load_sample_configuration();
    dialogs->messages.clear();
    window->on_download();
    pump_events();
    ASSERT_GE(dialogs->messages.size(), 2u);
    EXPECT_EQ(captions().front(), "Downstream module missing");
    EXPECT_EQ(captions().back(), "Success!");
    EXPECT_EQ(texts().back(), "Download complete!");
}

TEST_F(ServiceLinkTest, UploadFailuresKeepWhatWasNotSent) {
    add_page("cam1");
    config::zelvo_i_version = 5;
    window->documents.create_toml = [] { return sample_set(); };
    window->deleted_modules = {{"cam", "cam2"}};
    window->shared->alive = true;
    // With the port closed the connection is refused at once. Nothing was sent, so the deletions
    // must wait for the next upload and the service is not marked as gone.
    fake.set_listening(Fake::Port::communication, false);
    window->on_upload();
    EXPECT_EQ(captions().back(), "Upload failed!");
    EXPECT_EQ(texts().back(),
              "Could not upload to 127.0.0.1:" + fake.port_text() +
                  ". Make sure ZeLVO-I is running on that IP and listening on correct port.");
    EXPECT_EQ(window->deleted_modules.size(), 1u);
    EXPECT_TRUE(window->shared->alive);

    // A conf name that cannot be an element: the general failure, nothing sent or lost.
    fake.set_listening(Fake::Port::communication, true);
    window->documents.create_toml = [] {
        auto set = sample_set();
        // A blank is not allowed in an XML element name, so the message cannot be built even
        // though the service is listening again.
        set.emplace_back("bad name", vorpel_helpers::aliases::TOMLDocument());
        return set;
    };
    window->on_upload();
    EXPECT_EQ(texts().back(),
              "Upload failed because of a problem with connection. Consult ovu.log for details.");
    EXPECT_EQ(window->deleted_modules.size(), 1u);

    // A connection that times out is not a refusal: the general failure, deletions kept.
    window->documents.create_toml = [] { return sample_set(); };
    // A connection to this port is neither accepted nor refused, so the attempt ends by the
    // one-second time-out of the fixture.
    shared->update_status(
        [&](ovu::StatusDict& s) { s.communication = std::to_string(fake.blackhole_port()); });
    window->on_upload();
    EXPECT_EQ(texts().back(),
              "Upload failed because of a problem with connection. Consult ovu.log for details.");
    EXPECT_EQ(window->deleted_modules.size(), 1u);
    EXPECT_TRUE(window->shared->alive);

    // Form 4, refused: its own text, the toggle stays as it was.
    config::zelvo_i_version = 4;
    window->documents.create_xml = []() -> xml::ElementTree {
        return xml::ElementTree::parse_text("<conf><update_channel>x</update_channel></conf>");
    };
    fake.set_listening(Fake::Port::communication, false);
    // The previous case left the address on the silent port. Without pointing it back, this case
    // would time out and the log would not say that the connection was refused.
    shared->update_status([&](ovu::StatusDict& s) { s.communication = fake.port_text(); });
    // No poll runs here, so the toggle is switched on by hand. A form-4 upload that succeeds
    // switches it off, and the check below shows that a refused one does not.
    toggle().Enable();
    window->on_upload();
    EXPECT_EQ(texts().back(),
              "Upload failed because of a problem with connection. Consult ovu's log for details.");
    EXPECT_GE(logged("on_upload: Connection refused"), 0);
    EXPECT_TRUE(toggle().IsEnabled());

    // Form 4 without the configuration documents: the general form-4 failure.
    config::zelvo_i_version = 4;
    window->documents = ovu::default_config_documents();
    EXPECT_ANY_THROW(window->on_upload());
}

// ------------------------------------------------------------------ download

TEST_F(ServiceLinkTest, DownloadOutcomesTable) {
    const std::string resetting =
        "Could not download due to I resetting. Try again in a few seconds.";
    // A configuration the service keeps but no reader reads (a retry would get it again). The
    // client reads it in pieces of 2,048 bytes, as it reads every reply.
    const std::string refused_reply = "<reply><status>OK</status><conf><modules>" +
                                      element_past_the_bounds("lane") + "</modules></conf></reply>";
    // The expected text is the start of the message, because what follows can hold a port that
    // differs from run to run. Later fragments go into the last field, which is empty for rows
    // that need none.
    const struct {
        const char* name;
        std::function<void(Fake&)> arrange;
        std::string caption;
        std::string text;                     // start of the last box's text
        std::vector<std::string> holds = {};  // what the text holds further on
    } cases[] = {
        {"success", [](Fake&) {}, "Success!", "Download complete!"},
        {"refused", [](Fake& f) { f.set_listening(Fake::Port::communication, false); },
         "Download failed!", "Could not download conf due to connection error!"},
        {"connect time-out", [](Fake&) {}, "Download failed!",
         "Could not download conf due to connection error!"},
        {"stall", [](Fake& f) { f.misbehave("conf_request", Mis::never_answer, 1); },
         "Download failed!", resetting},
        {"close early", [](Fake& f) { f.misbehave("conf_request", Mis::close_without_reply, 1); },
         "Download failed!", resetting},
        {"reset", [](Fake& f) { f.misbehave("conf_request", Mis::reset_mid_reply, 1); },
         "Download failed!", resetting},
        {"garbage", [](Fake& f) { f.misbehave("conf_request", Mis::garbage, 1); },
         "Download failed!", resetting},
        {"oversize", [](Fake& f) { f.misbehave("conf_request", Fake::oversize(2 << 20), 1); },
         "Download failed!", "The reply of ZeLVO-I is larger than 1 MiB"},
        {"refused by a bound",
         [&](Fake& f) { f.misbehave("conf_request", Fake::reply_bytes(refused_reply), 1); },
         "Download failed!",
         "The configuration sent by ZeLVO-I at 127.0.0.1:",
         {" was not read. ", std::string(PAST_THE_BOUND), " The module pages were not changed."}},
        {"in pieces",
         [](Fake& f) {
             // The reply arrives in pieces of uneven size, one of them exactly as large as the
             // client's own read. The client has to join them and may not take a short read for
             // the end.
             f.misbehave("conf_request", Fake::pieces({1, 2, 2048, 5}), 1);
         },
         "Success!", "Download complete!"},
        {"ERROR",
         [](Fake& f) {
             f.set_status("conf_request", {"ERROR", "busy"}, 1);
         },
         "Download failed!", "ZeLVO-I answered with status \"ERROR\": busy."},
        {"ok",
         [](Fake& f) {
             // The status is compared with its case: "ok" is not "OK" and counts as a failure,
             // with the received text quoted in the message.
             f.set_status("conf_request", {"ok", std::nullopt}, 1);
         },
         "Download failed!", "ZeLVO-I answered with status \"ok\"."},
        {"empty",
         [](Fake& f) {
             f.set_status("conf_request", {"", std::nullopt}, 1);
         },
         "Download failed!", "ZeLVO-I answered with status \"\"."},
        {"missing",
         [](Fake& f) {
             // An absent status element has a wording of its own, so it can be told from the empty
             // one in the row before.
             f.set_status("conf_request", {std::nullopt, std::nullopt}, 1);
         },
         "Download failed!", "ZeLVO-I answered without a status."},
        {"no conf", [](Fake& f) { f.omit_conf(true); }, "Download failed!",
         "ZeLVO-I answered without a configuration."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each row, so a closed port or a leftover misbehaviour cannot reach the
        // next one.
        Fake local;
        c.arrange(local);
        // The silent port exists only once the service does, so the row cannot hold it and is
        // picked out by its name. The name is turned into a string first, since comparing two
        // character pointers would compare addresses.
        const std::string port = std::string(c.name) == "connect time-out"
                                     ? std::to_string(local.blackhole_port())
                                     : local.port_text();
        window->shared->update_status([&](ovu::StatusDict& s) { s.communication = port; });
        int loads = 0;
        // Counts the loads and returns true, because the incremented count is at least 1. The
        // check below then wants one load for a success and none for a failure: a failed download
        // must not touch the pages.
        window->documents.parse_toml = [&](const xml::Element&) { return ++loads > 0; };
        window->shared->alive = true;
        window->on_download();
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().caption, c.caption);
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(dialogs->messages.back().message.rfind(c.text, 0), 0u)
            << dialogs->messages.back().message;
        for (const auto& part : c.holds)
            EXPECT_NE(dialogs->messages.back().message.find(part), wxString::npos)
                << dialogs->messages.back().message;
        EXPECT_EQ(loads, c.caption == "Success!" ? 1 : 0);
        dialogs->messages.clear();
    }
}

TEST_F(ServiceLinkTest, FormFourDownloadDumpsTheReplyOnlyAtDebugLevel) {
    TempDir work;
    // The dump goes to the working directory, which is moved into a temporary folder. The guard is
    // declared after the folder and so is destroyed before it, while the folder still exists.
    ScopedCwd cwd(work.path());
    fake.set_form(4);
    // Used by both downloads: at the first one the level is not 10 and the file must be absent, at
    // the second one it is 10 and the file must already be there.
    window->documents.parse_xml = [&](const xml::Element&) {
        // The dump is written before the pages are rebuilt.
        EXPECT_EQ(std::filesystem::exists(work / "i_conf.xml"), window->command_line_level == 10);
        return true;
    };
    window->shared->alive = true;
    window->on_download();
    EXPECT_FALSE(std::filesystem::exists(work / "i_conf.xml"));

    window->command_line_level = 10;
    // An older file is put in the way, so the second download has to replace its content and also
    // narrow the permissions it was created with to reading and writing by the owner.
    write_file(work / "i_conf.xml", "older");
    window->on_download();
    const std::string dump = read_file(work / "i_conf.xml");
    // The dump starts with the configuration element, with no XML declaration and nothing of the
    // surrounding reply, and the next check wants it on a single line.
    EXPECT_EQ(dump.rfind("<conf><sites_path>C:\\sites</sites_path>", 0), 0u) << dump.substr(0, 80);
    EXPECT_EQ(dump.find('\n'), std::string::npos);
    EXPECT_EQ(std::filesystem::status(work / "i_conf.xml").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ServiceLinkTest, DownloadNeedsAliveAndReportsOnlyReplacedPages) {
    window->on_download();
    EXPECT_EQ(captions(), std::vector<wxString>{"Download failed!"});
    EXPECT_TRUE(fake.connections().empty());

    // A set without global: the reader shows its own box and no success follows.
    fake.omit_global(true);
    window->documents.parse_toml = [](const xml::Element& confs) {
        return bool(confs.find("global"));
    };
    window->shared->alive = true;
    window->on_download();
    EXPECT_EQ(captions().size(), 1u);
}

TEST_F(ServiceLinkTest, CancelEndsAStalledDownloadAtOnce) {
    // The time-out is far beyond the 3 s allowed below, so only the cancel can end the wait in
    // time.
    window->shared->link_times.short_timeout = 30s;
    fake.misbehave("conf_request", Mis::never_answer);
    // The probe is asked during the wait and told how long it has lasted. Returning true acts as a
    // press on Cancel, here after 300 ms, when the request is waiting for its reply.
    shared_ui::blocking_task::set_cancel_probe(
        [](std::chrono::milliseconds waited) { return waited > 300ms; });
    window->shared->alive = true;
    const auto at = std::chrono::steady_clock::now();
    window->on_download();
    EXPECT_LT(std::chrono::steady_clock::now() - at, 3s);
    // The user's Cancel is no fault of the service.
    EXPECT_EQ(captions(), std::vector<wxString>{"Download cancelled"});
    EXPECT_EQ(texts().back(), "The download was cancelled. The configuration was not loaded.");

    // Also while connecting to an address that does not answer.
    shared->update_status(
        [&](ovu::StatusDict& s) { s.communication = std::to_string(fake.blackhole_port()); });
    window->on_download();
    EXPECT_EQ(captions().back(), "Download cancelled");
    // A cancel is not written to the log as a failed download either.
    EXPECT_LT(logged("Could not download conf."), 0);
}

TEST_F(ServiceLinkTest, CancelPressedAfterTheLastByteIsHonoured) {
    // Download: the reply is whole and read (step 2) when Cancel is pressed.
    add_page("kept");
    window->shared->alive = true;
    // A download counts its steps as connecting (1) and receiving the reply (2). Cancelling as
    // step 2 ends leaves a complete reply in hand, which must still be thrown away.
    cancel_as_step_ends(2);
    window->on_download();
    EXPECT_EQ(fake.connections_of("conf_request").size(), 1u);
    EXPECT_EQ(captions(), std::vector<wxString>{"Download cancelled"});
    EXPECT_EQ(texts().back(), "The download was cancelled. The configuration was not loaded.");
    // The page from before is still the only one, so the received configuration did not reach the
    // notebook.
    ASSERT_EQ(modules().GetPageCount(), 1u);
    EXPECT_EQ(modules().GetPage(0)->GetName(), "kept");

    // Upload: Cancel as the connection is made (step 1): nothing goes out and the service is
    // not taken for gone.
    dialogs->messages.clear();
    config::zelvo_i_version = 5;
    window->documents.create_toml = [] { return sample_set(); };
    window->deleted_modules = {{"cam", "cam2"}};
    cancel_as_step_ends(1);
    window->on_upload();
    EXPECT_TRUE(fake.connections_of("conf").empty());
    EXPECT_EQ(window->deleted_modules.size(), 1u);
    EXPECT_TRUE(window->shared->alive);
}

// Cancel pressed once the last byte of an upload is out, before the wait has seen its worker
// end: the service has the configuration, so the upload ends as a sent one, with what its build
// changed kept, and the user learns that Cancel came too late.
TEST_F(ServiceLinkTest, AnUploadCancelledAfterItsLastByteEndsAsSent) {
    add_page("cam1");
    int keeps = 0;
    // The result carries a function that is to run once the upload counts as sent. Counting its
    // calls shows whether a late cancel is treated as sent, where the function runs, or as
    // cancelled, where it does not.
    window->documents.create_toml = [&] {
        return ovu::Built<ovu::ConfigDocuments::ConfigurationSet>(sample_set(), [&] { ++keeps; });
    };
    window->documents.create_xml = [] {
        return xml::ElementTree::parse_text(
            "<conf><update_channel>stable</update_channel><modules/></conf>");
    };
    for (const int form : {5, 4}) {
        SCOPED_TRACE("form " + std::to_string(form));
        config::zelvo_i_version = form;
        // Both forms use the same service, so the positions count from here. Form 5 starts at 0
        // and makes messages 0 and 1; form 4 starts at 2 and makes messages 2 and 3.
        const std::size_t before = fake.connections_of("conf").size();
        // What a plain upload sends and keeps.
        no_cancel();
        window->deleted_modules = {{"cam", "cam2"}};
        window->shared->alive = true;
        toggle().Enable();
        window->on_upload();
        ASSERT_TRUE(fake.wait_for("conf", before + 1));
        // The plain upload is the yardstick: the cancelled one must deliver exactly these bytes,
        // which shows that the cancel did not cut the message short.
        const std::string whole = fake.connections_of("conf")[before].raw;
        const int kept = keeps;

        dialogs->messages.clear();
        capture->clear();
        // The plain form-5 upload has emptied the list and dropped the alive flag, so both are set
        // again to start the cancelled upload from the same state.
        window->deleted_modules = {{"cam", "cam2"}};
        window->shared->alive = true;
        toggle().Enable();
        cancel_as_step_ends(2);  // the send
        window->on_upload();
        ASSERT_TRUE(fake.wait_for("conf", before + 2));
        EXPECT_EQ(fake.connections_of("conf")[before + 1].raw, whole);
        ASSERT_EQ(captions(), (std::vector<wxString>{"Warning!", "Upload sent"}));
        EXPECT_EQ(texts().back(),
                  "Cancel came too late: the whole configuration had already been sent to "
                  "ZeLVO-I, so the upload was not cancelled.");
        EXPECT_GE(logged("Cancel came after the upload had been sent whole; the upload stands."),
                  0);
        EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 0);
        EXPECT_FALSE(window->shared->alive);
        if (form == 5) {
            // Compared with the count after the plain upload, so exactly one further call must
            // come from the cancelled one. The form-4 document above carries no such function.
            EXPECT_EQ(keeps, kept + 1);
            EXPECT_TRUE(window->deleted_modules.empty());
        } else {
            EXPECT_EQ(window->deleted_modules.size(), 1u);  // form 4 neither sends nor clears it
            EXPECT_FALSE(toggle().IsEnabled());
        }
    }
}

// The user's Cancel of a command that sends to the service, pressed before anything went out,
// is told as a cancel that sent nothing, never as a connection fault, and nothing of the command
// happens: neither what a sent upload keeps nor a reset's wait for the service.
TEST_F(ServiceLinkTest, ACancelBeforeAnythingIsSentIsToldAsACancel) {
    add_page("cam1");
    int keeps = 0;
    window->documents.create_toml = [&] {
        return ovu::Built<ovu::ConfigDocuments::ConfigurationSet>(sample_set(), [&] { ++keeps; });
    };
    window->documents.create_xml = [] {
        return xml::ElementTree::parse_text(
            "<conf><update_channel>stable</update_channel><modules/></conf>");
    };
    // Each row is run twice, so a command that needs a typed confirmation queues it inside its own
    // function. The download leaves the type empty, and the check on messages received is skipped
    // for it.
    const struct {
        std::string name;
        std::function<void()> command;
        std::string type;  // what the fake must not get
        wxString caption;
        wxString text;
    } rows[] = {
        {"upload, form 5",
         [&] {
             config::zelvo_i_version = 5;
             window->on_upload();
         },
         "conf", "Upload cancelled",
         "The upload was cancelled before anything was sent to ZeLVO-I."},
        {"upload, form 4",
         [&] {
             config::zelvo_i_version = 4;
             window->on_upload();
         },
         "conf", "Upload cancelled",
         "The upload was cancelled before anything was sent to ZeLVO-I."},
        {"reset", [&] { window->on_reset(); }, "i_reset", "Reset cancelled",
         "The reset was cancelled before anything was sent to ZeLVO-I."},
        {"reboot",
         [&] {
             dialogs->texts.push_back("REBOOT");
             window->on_reset("reboot");
         },
         "reboot", "Reboot cancelled",
         "The reboot was cancelled before anything was sent to ZeLVO-I."},
        {"hysteresis shutdown",
         [&] {
             dialogs->texts.push_back("REBOOT");
             window->on_shutdown_hist();
         },
         "hyst_shutdown", "Hysteresis shutdown cancelled",
         "The hysteresis shutdown was cancelled before anything was sent to ZeLVO-I."},
        {"download", [&] { window->on_download(); }, "", "Download cancelled",
         "The download was cancelled. The configuration was not loaded."},
    };
    const std::string listening = fake.port_text();
    const std::string blackhole = std::to_string(fake.blackhole_port());
    for (const auto& row : rows) {
        // Once connected, and while still connecting to an address that does not answer.
        for (const bool connecting : {false, true}) {
            SCOPED_TRACE(row.name + (connecting ? ", while connecting" : ", once connected"));
            shared->update_status(
                [&](ovu::StatusDict& s) { s.communication = connecting ? blackhole : listening; });
            // The two moments of cancelling: at once, while the connection to the silent port is
            // still pending, or at the end of step 1, when the connection stands but nothing has
            // been written.
            if (connecting)
                cancel_at_once();
            else
                cancel_as_step_ends(1);
            dialogs->messages.clear();
            capture->clear();
            // The state is laid out afresh for each run, so the checks below show what this
            // command left unchanged and not what an earlier one did.
            window->deleted_modules = {{"cam", "cam2"}};
            window->shared->alive = true;
            window->shared->resetting = false;
            toggle().Enable();
            row.command();
            pump_events();
            std::vector<wxString> expected = {row.caption};
            // An upload asks its question before it connects, so its runs show that box ahead of
            // the cancel notice. The other commands open no message box first.
            if (row.type == "conf") expected.insert(expected.begin(), "Warning!");
            ASSERT_EQ(captions(), expected);
            EXPECT_EQ(texts().back(), row.text);
            EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 0);
            // The text of the box is logged as well, though not as an error: the count of error
            // records just above is zero.
            EXPECT_GE(logged(shared_ui::from_wx(row.text)), 0);
            if (!row.type.empty()) {
                EXPECT_TRUE(fake.connections_of(row.type).empty());
            }
            // The counter is not reset between the runs, so one wrongly kept build in an early row
            // would also show in the later ones.
            EXPECT_EQ(keeps, 0);
            EXPECT_EQ(window->deleted_modules.size(), 1u);
            EXPECT_TRUE(window->shared->alive);
            EXPECT_FALSE(window->shared->resetting);
            EXPECT_FALSE(window->download_timer);
            EXPECT_TRUE(toggle().IsEnabled());
        }
    }
}

// ------------------------------------------------------------------ reset, reboot, shutdown

// The handlers of timer ticks bound to the window.
std::size_t timer_handlers(wxEvtHandler& handler) {
    std::size_t count = 0;
    // The cookie is where the toolkit keeps its place in the handler table between the two calls,
    // so it has to be the same variable for the whole walk.
    std::size_t cookie = 0;
    for (auto* entry = handler.GetFirstDynamicEntry(cookie); entry != nullptr;
         entry = handler.GetNextDynamicEntry(cookie))
        count += entry->m_eventType == wxEVT_TIMER;
    return count;
}

TEST_F(ServiceLinkTest, ResetDownloadsOnceTheServiceAnswersAgain) {
    // Taken before the first reset, so that the last check measures what the resets added and does
    // not depend on handlers the window has anyway.
    const std::size_t handlers = timer_handlers(*window);
    start_alive();
    // The poll has connected, and now the port closes: the reset command cannot be delivered, yet
    // the window must still start waiting for the service to come back.
    fake.set_listening(Fake::Port::communication, false);
    window->on_reset();
    // The poll runs at the same time and may already have noticed the closed port, so a logged
    // disconnect is accepted in place of the flag.
    EXPECT_TRUE(window->shared->resetting || logged("Disconnected") >= 0);
    EXPECT_EQ(led(), led_width(consts::LED_RED));
    EXPECT_FALSE(toggle().IsEnabled());
    ASSERT_TRUE(window->download_timer);
    EXPECT_GE(logged("An error has occurred while attempting to send message i_reset:"), 0);
    EXPECT_EQ(captions(), std::vector<wxString>{"Command failed"});

    // A second reset while the first timer waits replaces it.
    fake.set_listening(Fake::Port::communication, true);
    // A reset does nothing while the service counts as gone, so the flag is set by hand and does
    // not have to wait for the next poll.
    window->shared->alive = true;
    // The timers are told apart by id and not by address, because a new timer could be given the
    // memory of the one just freed.
    const int first = window->download_timer->GetId();
    window->documents.parse_toml = [](const xml::Element&) { return true; };
    window->on_reset();
    ASSERT_TRUE(fake.wait_for("i_reset", 1));
    ASSERT_TRUE(window->download_timer);
    EXPECT_NE(window->download_timer->GetId(), first);
    // The timer goes away once it has found the service alive again. The running poll is what
    // reports that here.
    EXPECT_TRUE(until([&] { return !window->download_timer; }));
    EXPECT_GE(logged("Checking if reset completed to download log."), 0);
    EXPECT_TRUE(fake.wait_for("conf_request", 1));
    pump_events();
    // One request after the events have been handled: had the replaced timer still been ticking,
    // it would have started a second download.
    EXPECT_EQ(fake.connections_of("conf_request").size(), 1u);
    EXPECT_EQ(captions().back(), "Success!");
    // Two resets, one handler for the ticks of every reset timer.
    EXPECT_LE(timer_handlers(*window), handlers + 1);
}

// The user resets again while an earlier reset still waits for the service to come back: the
// earlier wait ends before the new command goes out, so its timer cannot start a download in the
// middle of a send that takes longer than its period.
TEST_F(ServiceLinkTest, AResetWhileAnEarlierOneWaitsDownloadsNothingDuringItsSend) {
    window->shared->alive = true;
    window->on_reset();
    ASSERT_TRUE(fake.wait_for("i_reset", 1));
    ASSERT_TRUE(window->download_timer);
    // Two things at once: it lets the second reset start, and it is the condition the earlier
    // timer waits for, so one tick during the send would begin the download this test forbids.
    window->shared->alive = true;
    // The attempt to connect lasts 400 ms while the timer's period is 100 ms, so a timer left
    // running would have about four chances to fire before the send gives up.
    shared->link_times.timeout = 400ms;  // four periods of the earlier timer
    shared->update_status(
        [&](ovu::StatusDict& s) { s.communication = std::to_string(fake.blackhole_port()); });
    window->on_reset();
    EXPECT_EQ(captions(), std::vector<wxString>{"Command failed"});
    EXPECT_LT(logged("Checking if reset completed to download log."), 0);
    // The failed reset still waits for the service, now with a timer of its own.
    EXPECT_TRUE(window->download_timer);
}

// A reset, reboot or hysteresis shutdown whose Cancel came once its last byte was out has been
// sent: it ends as a sent one (a reset's wait for the service included) and says Cancel came
// too late.
TEST_F(ServiceLinkTest, ACommandCancelledAfterItsLastByteEndsAsSent) {
    const struct {
        std::string type;
        std::function<void()> command;
        wxString caption;
        wxString text;
        bool waits;  // for the service to come back
    } rows[] = {
        {"i_reset", [&] { window->on_reset(); }, "Reset sent",
         "Cancel came too late: the whole reset command had already been sent to ZeLVO-I, so the "
         "reset was not cancelled.",
         true},
        {"reboot",
         [&] {
             dialogs->texts.push_back("REBOOT");
             window->on_reset("reboot");
         },
         "Reboot sent",
         "Cancel came too late: the whole reboot command had already been sent to ZeLVO-I, so the "
         "reboot was not cancelled.",
         true},
        {"hyst_shutdown",
         [&] {
             dialogs->texts.push_back("REBOOT");
             window->on_shutdown_hist();
         },
         "Hysteresis shutdown sent",
         "Cancel came too late: the whole hysteresis shutdown command had already been sent to "
         "ZeLVO-I, so the hysteresis shutdown was not cancelled.",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        dialogs->messages.clear();
        // Removes the timer an earlier row left behind. Otherwise the hysteresis row, which must
        // not wait, would see the timer of the reboot row.
        window->download_timer.reset();
        window->shared->alive = true;
        window->shared->resetting = false;
        cancel_as_step_ends(2);  // the send
        row.command();
        ASSERT_TRUE(fake.wait_for(row.type, 1));
        ASSERT_EQ(captions(), std::vector<wxString>{row.caption});
        EXPECT_EQ(texts().back(), row.text);
        // A reset and a reboot are followed by the wait for the service, so both the timer and the
        // flag must be set. The hysteresis shutdown starts no wait.
        EXPECT_EQ(bool(window->download_timer), row.waits);
        EXPECT_EQ(window->shared->resetting.load(), row.waits);
    }
}

// A reset cancelled before it went out leaves an earlier reset's wait for the service going: its
// download still comes once the service answers.
TEST_F(ServiceLinkTest, ACancelledResetLeavesAnEarlierResetsWaitGoing) {
    window->documents.parse_toml = [](const xml::Element&) { return true; };
    window->shared->alive = true;
    window->on_reset();
    ASSERT_TRUE(fake.wait_for("i_reset", 1));
    ASSERT_TRUE(window->download_timer);
    // Set after the first reset and with no poll running, this is the answer the first timer waits
    // for. It also lets the second reset get as far as connecting.
    window->shared->alive = true;
    cancel_as_step_ends(1);
    window->on_reset();
    // The download that the earlier timer starts passes through the same cancel probe, so the
    // probe has to go before the timer fires.
    no_cancel();
    EXPECT_EQ(captions(), std::vector<wxString>{"Reset cancelled"});
    // Still one command: the second reset had connected but sent nothing.
    EXPECT_EQ(fake.connections_of("i_reset").size(), 1u);
    EXPECT_TRUE(until([&] { return !window->download_timer; }));
    EXPECT_TRUE(fake.wait_for("conf_request", 1));
}

TEST_F(ServiceLinkTest, ResetAndRebootDoNothingWhileNotAlive) {
    // Both return without a word: no confirmation is asked for, no box opens and no timer starts.
    window->on_reset();
    window->on_reset("reboot");
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(window->download_timer);
    EXPECT_TRUE(fake.connections().empty());
}

TEST_F(ServiceLinkTest, RebootConfirmationTable) {
    // The typed word is compared without regard to case but otherwise exactly: "reboot" is
    // accepted, "RE BOOT" is not, and an empty entry counts as a refusal just as Cancel does.
    const struct {
        std::optional<wxString> typed;  // nullopt: Cancel
        bool sent;
    } cases[] = {
        {std::nullopt, false}, {"", false}, {"RE BOOT", false}, {"reboot", true}, {"REBOOT", true}};
    std::size_t sent = 0;
    for (const auto& c : cases) {
        // Set in each round, because without it the call would return before asking and the rows
        // that expect a refusal would find no box.
        window->shared->alive = true;
        dialogs->messages.clear();
        if (c.typed) dialogs->texts.push_back(*c.typed);
        window->on_reset("reboot");
        if (c.sent) {
            // The count rises before it is used: the first accepted row waits for one message in
            // total, the second for two.
            ASSERT_TRUE(fake.wait_for("reboot", ++sent));
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            ASSERT_EQ(captions(), std::vector<wxString>{"Reboot aborted"});
            EXPECT_EQ(dialogs->messages[0].message, "Remote machine was NOT rebooted.");
        }
    }
    EXPECT_EQ(fake.connections_of("reboot")[0].raw, "<i-message type=\"reboot\"></i-message>");
}

TEST_F(ServiceLinkTest, HysteresisShutdown) {
    // The alive flag is not set in this test, so unlike a reset this command does not depend on
    // it. With no typed text scripted, the prompt is answered as by Cancel.
    window->on_shutdown_hist();
    EXPECT_EQ(captions(), std::vector<wxString>{"Reboot aborted"});
    EXPECT_EQ(texts()[0], "Remote machine will NOT be rebooted.");

    dialogs->texts.push_back("Reboot");
    window->on_shutdown_hist();
    ASSERT_TRUE(fake.wait_for("hyst_shutdown", 1));
    // Still the box of the refused attempt: a command that was sent reports nothing.
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_FALSE(window->download_timer);

    fake.set_listening(Fake::Port::communication, false);
    dialogs->texts.push_back("REBOOT");
    window->on_shutdown_hist();
    EXPECT_EQ(captions().back(), "Failure!");
    EXPECT_EQ(texts().back(), "Could not send command. Please try again.");
    EXPECT_GE(logged("Could not send hysteresis shutdown command: Connection refused"), 0);

    // An address that does not answer at all: the same box after the time-out.
    shared->update_status(
        [&](ovu::StatusDict& st) { st.communication = std::to_string(fake.blackhole_port()); });
    dialogs->texts.push_back("REBOOT");
    window->on_shutdown_hist();
    EXPECT_EQ(texts().back(), "Could not send command. Please try again.");
    // The box reads the same for a refused and a silent address, so the log line is where the two
    // can be told apart.
    EXPECT_GE(logged("Could not send hysteresis shutdown command: timed out"), 0);
}

// ------------------------------------------------------------------ module log, statistics

TEST_F(ServiceLinkTest, ModuleLog) {
    wxCommandEvent click;
    window->on_download_log(click);
    EXPECT_EQ(captions(), std::vector<wxString>{"Error"});
    EXPECT_EQ(texts()[0], "No tab selected.");
    EXPECT_TRUE(fake.connections().empty());

    add_page("rcv1");
    // C3 A9 is valid UTF-8 and must come through unchanged. The single byte FF is not, and must
    // appear as U+FFFD (EF BF BD) without costing the rest of the log.
    fake.set_log("rcv1", "line \xC3\xA9\nbad \xff\n");
    window->on_download_log(click);
    // Waits for the job to end and for the text to arrive, since the download runs beside the
    // window and fills the pane later.
    ASSERT_TRUE(until([&] {
        return !window->shared->log_job && window->text_ctrl_config->GetValue().StartsWith("line");
    }));
    EXPECT_EQ(shared_ui::from_wx(window->text_ctrl_config->GetValue()),
              "line \xC3\xA9\nbad \xEF\xBF\xBD\n");
    EXPECT_EQ(fake.connections_of("download_log")[0].raw,
              "<i-message type=\"download_log\"><module_name>rcv1</module_name></i-message>");

    const struct {
        Fake::StatusOverride status;
        std::string text;
    } failures[] = {
        {{"ERROR", "no such module"}, "System responded with status ERROR: no such module"},
        {{"ERROR", std::nullopt}, "System responded with status ERROR: no message"}};
    for (const auto& f : failures) {
        // The override holds for one reply. The pane still has the previous log or the waiting
        // text when the failure arrives, and has to end up empty.
        fake.set_status("download_log", f.status, 1);
        dialogs->messages.clear();
        window->on_download_log(click);
        ASSERT_TRUE(until([&] { return !dialogs->messages.empty(); }));
        EXPECT_EQ(captions()[0], "Completed");
        EXPECT_EQ(texts()[0], f.text);
        EXPECT_TRUE(window->text_ctrl_config->IsEmpty());
    }

    // Failing after connecting: the pane stops saying the log is coming, a box says why.
    fake.misbehave("download_log", Mis::close_without_reply, 1);
    dialogs->messages.clear();
    window->on_download_log(click);
    ASSERT_TRUE(until([&] { return !dialogs->messages.empty(); }));
    EXPECT_EQ(captions()[0], "Download failed!");
    EXPECT_TRUE(window->text_ctrl_config->IsEmpty());

    fake.set_listening(Fake::Port::communication, false);
    dialogs->messages.clear();
    window->on_download_log(click);
    ASSERT_TRUE(until([&] { return !dialogs->messages.empty(); }));
    EXPECT_EQ(captions()[0], "Connection failed");
    EXPECT_EQ(texts()[0],
              "No ZeLVO-I detected at 127.0.0.1:" + fake.port_text() +
                  ". Make sure IP and port are correct and that ZeLVO-I is running at that IP.");
}

TEST_F(ServiceLinkTest, StatisticsTable) {
    auto& list = shared_ui::require_window<wxListCtrl>(window, consts::LIST_CTRL_ZLVSTAT);
    // The event carries the button's id and the button as its source, so it takes the path of a
    // real click through the window's handlers.
    wxCommandEvent click(wxEVT_BUTTON, window->zlvstat_button->GetId());
    click.SetEventObject(window->zlvstat_button);
    window->zlvstat_button->ProcessWindowEvent(click);
    ASSERT_TRUE(
        until([&] { return list.GetColumnCount() == 2 && window->zlvstat_button->IsEnabled(); }));
    // A group gives one row per entry, named by group and entry as in "cpu load", with the
    // attributes as the value; an entry without attributes shows "{}". A plain value such as
    // "uptime" gives a single row.
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "cpu load");
    EXPECT_EQ(list.GetItemText(0, 1), "{'min': '0', 'max': '12'}");
    EXPECT_EQ(list.GetItemText(1, 1), "{}");
    EXPECT_EQ(list.GetItemText(2, 0), "uptime");
    EXPECT_EQ(list.GetItemText(2, 1), "12");
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list.GetColumn(1, column);
    EXPECT_EQ(column.GetText(), "Value");

    fake.set_status("download_zlvstat", {"ERROR", std::nullopt}, 1);
    // Called directly with the shared state and no click, which shows that the outcome reaches the
    // window through that state.
    ovu::ZelvoOv::download_zlvstat(window->shared);
    ASSERT_TRUE(until([&] { return !dialogs->messages.empty(); }));
    EXPECT_EQ(captions()[0], "Failed");
    EXPECT_EQ(texts()[0], "Failed to obtain zlvstat.");
    // A failed report also takes away the columns of the earlier one, so old figures cannot pass
    // for new ones.
    EXPECT_EQ(list.GetColumnCount(), 0);
}

// A 1 MB value: its cell shows the display length of it and an ellipsis; the table's record of
// the row keeps the whole text.
TEST_F(ServiceLinkTest, AHugeStatisticsValueShowsItsDisplayLength) {
    // The value alone is 1,048,576 characters, which already fills the fixture's reply cap, and
    // the markup comes on top. Hence the larger cap below.
    const std::string value(1u << 20, 'v');
    fake.set_statistics("<zlvstat><big>" + value + "</big><small>1</small></zlvstat>");
    shared->link_times.max_reply_bytes = 64u << 20;  // the program's own cap
    auto& list = shared_ui::require_window<ovu::StatisticsList>(window, consts::LIST_CTRL_ZLVSTAT);
    shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).SetSelection(2);
    window->Show();
    wxCommandEvent click(wxEVT_BUTTON, window->zlvstat_button->GetId());
    click.SetEventObject(window->zlvstat_button);
    window->zlvstat_button->ProcessWindowEvent(click);
    ASSERT_TRUE(until([&] {
        return !window->shared->zlvstat_job && window->zlvstat_button->IsEnabled() &&
               list.GetItemCount() == 2;
    }));
    pump_events();
    EXPECT_EQ(shared_ui::from_wx(list.GetItemText(0, 1)),
              std::string(helpers::cell_text::CELL_DISPLAY_LENGTH, 'v') + "\u2026");
    // The control gives back the shortened text while the table's own record has the full value,
    // so code that needs the value has to read it here.
    EXPECT_EQ(list.cell(0, 1), value);
    EXPECT_EQ(list.GetItemText(0, 0), "big");
    EXPECT_EQ(list.GetItemText(1, 1), "1");
}

TEST_F(ServiceLinkTest, ALargeStatisticsReportShowsEveryRowInNameOrder) {
    // Entries in a scrambled order, names that repeat, groups of items between single values.
    std::string report = "<zlvstat>";
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 20000; ++i) {
        // 7919 and 5000 share no factor, so the first 5,000 entries use each name once and 20,000
        // entries use each four times. Entry 1 becomes s2919 and entry 2 becomes s838, so
        // neighbours are far apart in the sorted order.
        const std::string name = "s" + std::to_string(i * 7919 % 5000);
        // Every ninth entry is a group of two and gives two rows. There are 2,223 of them among
        // 20,000 entries, so the table has to show 22,223 rows.
        if (i % 9 == 0) {
            report +=
                "<" + name + "><item n=\"" + std::to_string(i) + "\"/><other/></" + name + ">";
            expected.emplace_back(name + " item", "{'n': '" + std::to_string(i) + "'}");
            expected.emplace_back(name + " other", "{}");
        } else {
            report += "<" + name + ">" + std::to_string(i) + "</" + name + ">";
            expected.emplace_back(name, std::to_string(i));
        }
    }
    report += "</zlvstat>";
    // By name in character order; rows of one name keep their order in the report.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        // The key is the name up to the first blank: "s838 item" and "s838 other" both sort as
        // "s838", and a name without a blank is taken whole. Including the second word would tear
        // rows of equal names out of report order.
        return a.first.substr(0, a.first.find(' ')) < b.first.substr(0, b.first.find(' '));
    });
    fake.set_statistics(report);

    auto& list = shared_ui::require_window<wxListCtrl>(window, consts::LIST_CTRL_ZLVSTAT);
    // The row count alone would not do for the second report, since the old rows may still be
    // there. The end of the job and the button coming back mark the finished update.
    const auto download = [&] {
        wxCommandEvent click(wxEVT_BUTTON, window->zlvstat_button->GetId());
        click.SetEventObject(window->zlvstat_button);
        window->zlvstat_button->ProcessWindowEvent(click);
        return until([&] {
            return !window->shared->zlvstat_job && window->zlvstat_button->IsEnabled() &&
                   list.GetItemCount() > 0;
        });
    };
    shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).SetSelection(2);
    window->Show();
    ASSERT_TRUE(download());
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(expected.size()));
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const long item = static_cast<long>(row);
        ASSERT_EQ(shared_ui::from_wx(list.GetItemText(item, 0)), expected[row].first) << row;
        ASSERT_EQ(shared_ui::from_wx(list.GetItemText(item, 1)), expected[row].second) << row;
    }
    ASSERT_EQ(list.GetColumnCount(), 2);
    for (const auto& [column, title, width] :
         {std::tuple{0, "Tag", 140}, std::tuple{1, "Value", 500}}) {
        wxListItem info;
        info.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        list.GetColumn(column, info);
        EXPECT_EQ(info.GetText(), title);
        EXPECT_EQ(info.GetWidth(), width);
    }
    // The rows the window draws are the same: the last row, scrolled into view.
    list.EnsureVisible(list.GetItemCount() - 1);
    pump_events();
    EXPECT_EQ(shared_ui::from_wx(list.GetItemText(list.GetItemCount() - 1, 0)),
              expected.back().first);

    // The next report replaces every row.
    fake.set_statistics("<zlvstat><b>2</b><a>1</a></zlvstat>");
    ASSERT_TRUE(download());
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), "a");
    EXPECT_EQ(list.GetItemText(1, 1), "2");
}

TEST_F(ServiceLinkTest, ALargeModuleLogShowsWholeAndTheWindowTakesItInSteps) {
    std::string log;
    // Each third line holds a two-byte character and ends in CR LF, so cutting the log into steps
    // may split neither, and the CR has to survive in the pane.
    for (int i = 0; log.size() < 3'000'000; ++i)
        log += "line " + std::to_string(i) + (i % 3 ? " ok\n" : " caf\xC3\xA9\r\n");
    fake.set_log("rcv1", log);
    shared->link_times.max_reply_bytes = 64u << 20;
    add_page("rcv1");
    shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).SetSelection(1);
    window->Show();
    wxCommandEvent click;
    window->on_download_log(click);
    // Counted in characters, as the pane counts its positions. The size in bytes would be larger,
    // because each accented letter takes two bytes, and the wait would not end.
    const long whole = static_cast<long>(wxString::FromUTF8(log).length());
    // What the pane holds while the log arrives: it is taken in steps, with the window's other
    // events served in between, not in one.
    std::set<long> seen;
    ASSERT_TRUE(until(
        [&] {
            // Records the length after each round of events. The set keeps distinct lengths, so a
            // log delivered in one piece would leave nothing between the waiting text and the
            // whole.
            seen.insert(window->text_ctrl_config->GetLastPosition());
            return !window->shared->log_job && window->text_ctrl_config->GetLastPosition() == whole;
        },
        20s))
        << window->text_ctrl_config->GetLastPosition() << " of " << whole;
    pump_events();
    EXPECT_EQ(shared_ui::from_wx(window->text_ctrl_config->GetValue()), log);
    EXPECT_EQ(window->text_ctrl_config->GetInsertionPoint(), 0);  // as after setting the text
    const long receiving =
        static_cast<long>(std::strlen("Receiving log data. This may take a minute."));
    // Proof of the steps is a length that is not the empty pane, not the 43 characters of the
    // waiting text, and still short of the whole log.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](long length) {
        return length != 0 && length != receiving && length < whole;
    }));
}

// A NUL would end the pane's text where it stands (and with it the slice it is in): it shows
// as U+FFFD, and every line is there; the other control characters show as they are.
TEST_F(ServiceLinkTest, AModuleLogWithNulShowsEveryLine) {
    using namespace std::string_literals;
    std::string controls;
    // The characters 1 to 31, with tab, line feed and carriage return among them. NUL is left out
    // because it is the one that gets replaced.
    for (char c = 1; c < 0x20; ++c) controls += c;
    controls += "\x7f\n";
    std::string large;
    for (int i = 0; large.size() < 1'000'000; ++i) {
        large += "cycle " + std::to_string(i) + "\n";
        // The string suffix keeps the length of the literal. Without it the text would end at its
        // own NUL and the case would test nothing.
        if (i == 60'000) large += "a NUL \0 in a later slice\n"s;  // about 700 kB in
    }
    const struct {
        const char* name;
        std::string log;
    } cases[] = {
        {"line 2", "line 1\nline\0 2\n"s + controls + "line 4\n"},
        {"later slice", large},
    };
    shared->link_times.max_reply_bytes = 64u << 20;
    add_page("rcv1");
    wxCommandEvent click;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        // The expected text is built byte by byte: a NUL becomes the three bytes of U+FFFD and
        // each other byte stays as it is, so multi-byte characters are not disturbed.
        for (const char ch : c.log) shown += ch == '\0' ? "\xEF\xBF\xBD"s : std::string(1, ch);
        fake.set_log("rcv1", c.log);
        // Empties the pane so that text left by the previous case cannot be taken for the new log.
        window->text_ctrl_config->Clear();
        window->on_download_log(click);
        const long whole = static_cast<long>(wxString::FromUTF8(shown).length());
        ASSERT_TRUE(until(
            [&] {
                return !shared->log_job && window->text_ctrl_config->GetLastPosition() == whole;
            },
            20s))
            << window->text_ctrl_config->GetLastPosition() << " of " << whole;
        pump_events();
        EXPECT_EQ(shared_ui::from_wx(window->text_ctrl_config->GetValue()), shown);
    }
}

TEST_F(ServiceLinkTest, OneStatisticsJobAtATime) {
    // Only the first request is left unanswered. A second job, had one started, would get a normal
    // reply and not add a second failure, but the button must refuse it anyway.
    fake.misbehave("download_zlvstat", Mis::never_answer, 1);
    wxCommandEvent click(wxEVT_BUTTON, window->zlvstat_button->GetId());
    click.SetEventObject(window->zlvstat_button);
    window->zlvstat_button->ProcessWindowEvent(click);
    EXPECT_FALSE(window->zlvstat_button->IsEnabled());
    // Sent straight to the handlers, this event arrives although the button is disabled, so the
    // refusal cannot rest on the disabled button alone.
    window->zlvstat_button->ProcessWindowEvent(click);  // refused while the first one waits
    ASSERT_TRUE(until([&] { return window->zlvstat_button->IsEnabled(); }));
    pump_events();
    EXPECT_EQ(captions(), std::vector<wxString>{"Failed"});  // one job, one answer
}

TEST_F(ServiceLinkTest, StatisticsAndLogFailuresTable) {
    // A reply, or the report in it, that no reader reads: its bound is named, not a fault of the
    // connection.
    const std::string refused_reply =
        "<reply><status>OK</status>" + element_past_the_bounds("content") + "</reply>";
    // The refused element sits inside the report and not in the reply around it, so the reply
    // itself is readable and the report is what gets turned down.
    const std::string refused_report =
        "<zlvstat><cpu>" + element_past_the_bounds("load") + "</cpu></zlvstat>";
    const std::string statistics_refused = "The statistics report sent by ZeLVO-I at 127.0.0.1:";
    const std::vector<std::string> not_read = {" was not read. ", std::string(PAST_THE_BOUND)};
    // The texts are compared by their start, as for the configuration download. Where the reply
    // cannot be read, the cause follows the colon; a status other than OK gives the plain sentence
    // ending in a full stop.
    const struct {
        const char* name;
        std::function<void(Fake&)> arrange;
        std::string caption;
        std::string text;                     // start of the box's text
        std::vector<std::string> holds = {};  // what the text holds further on
    } cases[] = {
        {"refused", [](Fake& f) { f.set_listening(Fake::Port::communication, false); },
         "Connection failed", "No ZeLVO-I detected at 127.0.0.1:"},
        {"connect time-out", [](Fake&) {}, "Connection failed",
         "No ZeLVO-I detected at 127.0.0.1:"},
        {"stall", [](Fake& f) { f.misbehave("download_zlvstat", Mis::never_answer); }, "Failed",
         "Failed to obtain zlvstat: timed out"},
        {"close early", [](Fake& f) { f.misbehave("download_zlvstat", Mis::close_without_reply); },
         "Failed", "Failed to obtain zlvstat: Document is empty"},
        {"reset", [](Fake& f) { f.misbehave("download_zlvstat", Mis::reset_before_reply); },
         "Failed", "Failed to obtain zlvstat: Connection reset by peer"},
        {"garbage", [](Fake& f) { f.misbehave("download_zlvstat", Mis::garbage); }, "Failed",
         "Failed to obtain zlvstat: Start tag expected, '<' not found"},
        {"oversize", [](Fake& f) { f.misbehave("download_zlvstat", Fake::oversize(2 << 20)); },
         "Failed", "Failed to obtain zlvstat: The reply is larger than"},
        {"no content", [](Fake& f) { f.set_statistics(""); }, "Failed",
         "Failed to obtain zlvstat: The reply has no content."},
        {"report not XML", [](Fake& f) { f.set_statistics("<a>"); }, "Failed",
         "Failed to obtain zlvstat: Premature end of data in tag a"},
        {"reply refused by a bound",
         [&](Fake& f) { f.misbehave("download_zlvstat", Fake::reply_bytes(refused_reply)); },
         "Failed", statistics_refused, not_read},
        {"report refused by a bound", [&](Fake& f) { f.set_statistics(refused_report); }, "Failed",
         statistics_refused, not_read},
        {"ok",
         [](Fake& f) {
             f.set_status("download_zlvstat", {"ok", std::nullopt});
         },
         "Failed", "Failed to obtain zlvstat."},
        {"empty",
         [](Fake& f) {
             f.set_status("download_zlvstat", {"", std::nullopt});
         },
         "Failed", "Failed to obtain zlvstat."},
        {"missing",
         [](Fake& f) {
             f.set_status("download_zlvstat", {std::nullopt, std::nullopt});
         },
         "Failed", "Failed to obtain zlvstat."},
    };
    auto& list = shared_ui::require_window<wxListCtrl>(window, consts::LIST_CTRL_ZLVSTAT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The misbehaviours in this table have no count, so they last as long as the service does.
        // A new one for each row keeps them apart.
        Fake local;
        c.arrange(local);
        const std::string port = std::string(c.name) == "connect time-out"
                                     ? std::to_string(local.blackhole_port())
                                     : local.port_text();
        shared->update_status([&](ovu::StatusDict& s) { s.communication = port; });
        dialogs->messages.clear();
        // Started without the button, so each row begins a job of its own. The box that the loop
        // then waits for is the sign that the result has reached the window.
        ovu::ZelvoOv::download_zlvstat(shared);
        ASSERT_TRUE(until([&] { return !dialogs->messages.empty(); }));
        EXPECT_EQ(captions()[0], c.caption);
        EXPECT_EQ(texts()[0].rfind(c.text, 0), 0u) << texts()[0];
        for (const auto& part : c.holds)
            EXPECT_NE(texts()[0].find(part), wxString::npos) << texts()[0];
        // No row may leave columns behind, whether the failure came while connecting, while
        // reading or from the status.
        EXPECT_EQ(list.GetColumnCount(), 0);
    }

    // The module log fails the same ways after connecting: the pane no longer says it waits.
    add_page("rcv1");
    fake.misbehave("download_log", Mis::never_answer, 1);
    shared->update_status([&](ovu::StatusDict& s) { s.communication = fake.port_text(); });
    dialogs->messages.clear();
    wxCommandEvent click;
    window->on_download_log(click);
    // The silent service leaves the waiting text in place until the one-second time-out, which is
    // the span in which this check has to see it.
    EXPECT_TRUE(until([&] {
        return window->text_ctrl_config->GetValue() ==
               "Receiving log data. This may take a minute.";
    }));
    ASSERT_TRUE(until([&] { return !dialogs->messages.empty(); }));
    EXPECT_EQ(texts()[0], "The module log could not be downloaded: timed out");
    EXPECT_TRUE(window->text_ctrl_config->IsEmpty());

    // A log reply that no reader reads: its bound is named.
    fake.misbehave("download_log", Fake::reply_bytes(refused_reply), 1);
    dialogs->messages.clear();
    window->on_download_log(click);
    // Also waits for the job to end, so that the pane is checked after the download has finished
    // with it and not just when the box opens.
    ASSERT_TRUE(until([&] { return !dialogs->messages.empty() && !shared->log_job; }));
    pump_events();
    EXPECT_EQ(captions()[0], "Download failed!");
    EXPECT_EQ(texts()[0].rfind("The module log sent by ZeLVO-I at 127.0.0.1:" + fake.port_text() +
                                   " was not read. ",
                               0),
              0u)
        << texts()[0];
    EXPECT_NE(texts()[0].find(std::string(PAST_THE_BOUND)), wxString::npos) << texts()[0];
    EXPECT_TRUE(window->text_ctrl_config->IsEmpty());
}

}  // namespace
