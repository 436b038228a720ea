// Start-up before the main loop: update channel, self-update, the main window, the inspection
// tool, and the failures that must not go unnoticed.
#include "ovu/app.h"

#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "fakes/update_server.h"
#include "helpers/update_http.h"
#include "helpers/update_install.h"
#include "helpers/update_query.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"
#include "shared_ui/update.h"
#include "vorpel_helpers/exceptions.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;
constexpr char TEST_HOST[] = "update.test";

// Runs ovu::initialise with steps that reach no server: both step functions store the URL they are
// given and answer from the members below, so a test sets the answers, calls start() and compares
// the recorded queries.
class AppInitTest : public StartupFixture {
  protected:
    // Steps that record their calls; the newest-channel answer is `newest`.
    ovu::StartupSteps steps() {
        // Both functions capture this and read the members when they are called, not when steps()
        // runs. A test can therefore change `newest` or `newest_error` between two starts, but the
        // steps must not outlive the fixture.
        ovu::StartupSteps s;
        s.update_host = TEST_HOST;
        s.get_newest_channel = [this](const std::string& url, const std::vector<std::string>& ch) {
            channel_queries.push_back(url);
            EXPECT_EQ(ch, (std::vector<std::string>{"devel", "testing"}));
            // The query is recorded before the throw, so a failing lookup still counts as asked.
            // The null check is needed because rethrowing an empty exception_ptr is undefined.
            if (newest_error) std::rethrow_exception(newest_error);
            return newest;
        };
        s.check_for_updates = [this](const std::string& ver_url, const std::string& file,
                                     const std::string&, const std::string& version,
                                     const std::string& icon) {
            // Only the version URL is kept for the tests. The changelog argument has no name here
            // because nothing checks it; the other arguments are compared on the spot.
            update_queries.push_back(ver_url);
            EXPECT_EQ(file, "ovu_installer.exe");
            EXPECT_EQ(version, consts::VERSION());
            EXPECT_EQ(icon, consts::ICON().string());
            return update_started;
        };
        return s;
    }
    // The defaults give an ordinary installed run: the path does not end in ".dev", and level 30
    // is above the 10 at which the inspection tool opens.
    ovu::StartupResult start(const std::string& path = "/opt/ovu/ovu", int debug = 30) {
        return ovu::initialise(steps(), path, debug);
    }
    static bool has_top_level(const char* name) {
        return shared_ui::find_top_level_by_name(name) != nullptr;
    }
    // The channel goes in as it stands, without encoding, so this helper fits only names that need
    // none, such as "stable" or "testing". The test with special characters takes the URL apart
    // instead.
    std::string query(const std::string& channel) const {
        return ovu::update_query_url(TEST_HOST) + "&ch=" + channel + "&cur=" + consts::VERSION();
    }

    helpers::update_query::NewestChannel newest;
    // Empty means that the newest-channel step answers with `newest`; when set, that step throws
    // this error instead.
    std::exception_ptr newest_error;
    // What the update step returns. True stands for an installer that has been started, after
    // which the program must end.
    bool update_started = false;
    std::vector<std::string> channel_queries;
    std::vector<std::string> update_queries;
};

TEST_F(AppInitTest, NormalStartChecksTheStableChannelAndShowsTheWindow) {
    const auto result = start();
    EXPECT_TRUE(result.run_loop);
    // The question for the newest channel belongs to the devel channel; a stable start goes
    // straight to the update check.
    EXPECT_TRUE(channel_queries.empty());
    EXPECT_EQ(update_queries, std::vector<std::string>{query("stable")});
    ASSERT_NE(result.window, nullptr);
    EXPECT_TRUE(result.window->IsShown());
    EXPECT_EQ(result.window->GetTitle(), consts::APP_WINDOW_TITLE());
    EXPECT_EQ(wxTheApp->GetTopWindow(), result.window);
    EXPECT_FALSE(result.window->GetIcons().IsEmpty());
    EXPECT_FALSE(has_top_level("inspection_tool"));
}

// The path ending in ".dev" makes the difference here: the settings and the answer are those that
// lead to an update from "testing" in the next test.
TEST_F(AppInitTest, DevelopmentRunNeverUpdatesButStillAsksForTheNewestChannel) {
    write_file(conf(), "[General]\nupdate_channel = devel\n");
    newest.channel = "testing";
    EXPECT_TRUE(start("/work/build/ovu.dev").run_loop);
    // This question goes to the bare query URL, without the "ch" and "cur" values that the update
    // check adds.
    EXPECT_EQ(channel_queries, std::vector<std::string>{ovu::update_query_url(TEST_HOST)});
    EXPECT_TRUE(update_queries.empty());
}

TEST_F(AppInitTest, DevelUpdatesFromTheNewerChannel) {
    write_file(conf(), "[General]\nupdate_channel = devel\n");
    newest.channel = "testing";
    start();
    EXPECT_EQ(update_queries, std::vector<std::string>{query("testing")});
    EXPECT_GE(logged("Channel testing has a newer version of the software; updating from that "
                     "channel."),
              0);

    // Second start, now with the user's own channel as the newest: the update stays on devel and
    // no change of channel is logged.
    newest.channel = "devel";
    update_queries.clear();
    // logged() gives the index of a matching record or -1. Without this clearing, the message of
    // the first start would still be found and the -1 below would fail.
    capture->clear();
    start();
    EXPECT_EQ(update_queries, std::vector<std::string>{query("devel")});
    EXPECT_EQ(logged("has a newer version"), -1);
}

// "Devel" is not "devel": the newest channel is not asked for, and the name is sent to the server
// with its capital letter unchanged.
TEST_F(AppInitTest, ChannelNamesMatchExactly) {
    write_file(conf(), "[General]\nupdate_channel = Devel\n");
    start();
    EXPECT_TRUE(channel_queries.empty());
    EXPECT_EQ(update_queries, std::vector<std::string>{query("Devel")});
}

TEST_F(AppInitTest, UpdateServerFailuresSkipTheUpdateAndOpenTheWindow) {
    struct Case {
        std::exception_ptr error;
        std::string log_text;
        // Whether the user sees an "Update failed" box. A server with no versions to offer is
        // logged without one; the other three failures show it.
        bool box;
    };
    const Case cases[] = {
        {std::make_exception_ptr(
             helpers::update_query::MissingSectionHeaderError("no section header")),
         "No versions available on update server.", false},
        {std::make_exception_ptr(helpers::update_http::ProxyError("proxy refused")),
         "Checking for updates skipped: proxy refused.", true},
        {std::make_exception_ptr(helpers::update_http::ConnectionError("timed out")),
         std::string("Could not connect to ") + TEST_HOST + "! Checking for updates skipped.",
         true},
        {std::make_exception_ptr(vorpel_helpers::exceptions::UpdateError("no version")),
         "Checking for updates skipped: no version", true},
    };
    write_file(conf(), "[General]\nupdate_channel = devel\n");
    // Each round starts with empty records, because the checks count exactly one ERROR and compare
    // the complete list of captions for that case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log_text);
        newest_error = c.error;
        dialogs->messages.clear();
        capture->clear();
        update_queries.clear();
        const auto result = start();
        EXPECT_TRUE(result.run_loop);
        EXPECT_TRUE(update_queries.empty());
        EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 1);
        EXPECT_GE(logged(c.log_text), 0);
        EXPECT_EQ(captions(),
                  c.box ? std::vector<wxString>{"Update failed"} : std::vector<wxString>{});
        // Destroy() on a top-level window only schedules the deletion. The events must run so that
        // the next round does not start with this window still there.
        result.window->Destroy();
        pump_events();
    }
}

// Level 10 is chosen on purpose: it would open the inspection tool if the start went on, so the
// tool's absence shows that the start ended before that point too.
TEST_F(AppInitTest, StartedUpdateEndsWithoutAWindow) {
    update_started = true;
    const auto result = start("/opt/ovu/ovu", 10);
    EXPECT_FALSE(result.run_loop);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_FALSE(has_top_level(consts::APP_WINDOW_NAME));
    EXPECT_FALSE(has_top_level("inspection_tool"));
}

// Whatever the settings file names as the channel, it reaches the server as the value of "ch"
// and nothing else: no key of its own, no fragment, no space.
TEST_F(AppInitTest, ChannelIsSentAsOneQueryValue) {
    // Put in raw, this text would end the value at "a", add a second "cur" key, and cut off the
    // rest at "#". The space and "+" test the encoding further, since "+" can be read as a space.
    const std::string channel = "a&cur=0 b#c+d";
    write_file(conf(), "[General]\nupdate_channel = " + channel + "\n");
    start();
    ASSERT_EQ(update_queries.size(), 1u);
    const std::string& url = update_queries[0];
    EXPECT_EQ(url.find_first_of(" #"), std::string::npos) << url;
    // Encoding a finished URL again must change nothing, which also shows that its percent signs
    // are not encoded twice.
    EXPECT_EQ(helpers::update_http::encode_url(url), url) << "nothing is left to encode";
    const std::string base = ovu::update_query_url(TEST_HOST);
    ASSERT_TRUE(url.starts_with(base + "&ch=")) << url;
    const std::string query = url.substr(url.find('?') + 1);
    // Two separators are the ones before "ch" and "cur"; a third would mean that the "&" inside
    // the channel name got through as it is.
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 2) << query;
    // The last key must be the program's own version, not the "cur=0" from inside the channel
    // name.
    EXPECT_EQ(query.substr(query.rfind('&')), "&cur=" + consts::VERSION()) << query;
    EXPECT_EQ(helpers::update_install::channel_of(url), channel) << "the roll-back text names it";
}

// An installer that cannot run leaves the program open instead of ending it for nothing.
TEST_F(AppInitTest, InstallerThatCannotBeStartedLeavesTheProgramOpen) {
    // Records the launch in `started` and then really tries it through the base class. The
    // qualified calls are needed, as a plain call would come back to this override without end.
    struct StartingDialogs : ScriptedDialogs {
        bool launch_detached(const std::vector<std::string>& argv) override {
            ScriptedDialogs::launch_detached(argv);
            return shared_ui::Dialogs::launch_detached(argv);
        }
    };
    // Answers yes to each dialog of the update and shows no progress window, so the update runs
    // through to the launch without a user.
    struct Yes : shared_ui::update::Ui {
        int show_modal(wxDialog&) override { return wxID_YES; }
        std::unique_ptr<shared_ui::update::Progress> open_progress(const std::string&,
                                                                   const std::string&,
                                                                   int) override {
            struct Quiet : shared_ui::update::Progress {
                void update(int, const std::string&) override {}
            };
            return std::make_unique<Quiet>();
        }
    };
    // The installer text writes to the relative path "marker". With the test folder as working
    // directory, a shell that ran the text would leave the file where the last check looks.
    const ScopedCwd cwd(folder.path());
    auto starting = std::make_unique<StartingDialogs>();
    // The raw pointer is taken before the move hands the object over, so the fixture's `dialogs`
    // points at the new recorder and not at the one being replaced.
    dialogs = starting.get();
    shared_ui::set_dialogs(std::move(starting));
    shared_ui::update::set_ui(std::make_unique<Yes>());

    // Signed and intact, but a text without an interpreter line: no program.
    const std::string installer = "echo installed > marker\n";
    FakeUpdateServer server;
    TestSigner signer;
    signer.write_public_key(folder / "signer.pem");
    write_file(folder / "installer", installer);
    // Version 9.0 is above the 1.0 sent in the query below, so an update is offered. The checksum
    // comes from a file with the same text that the server hands out, and so matches the download.
    server.set_check("stable",
                     {200, update_ini("9.0", server.installer_loc(),
                                      helpers::update_install::md5_file(folder / "installer"))});
    server.set_installer(installer);
    server.set_signature(signer.sign(installer));
    std::filesystem::create_directory(folder / "downloads");

    auto s = steps();
    // Replaces the recording step with the real update code. The URL from initialise is ignored
    // because it names the test host, not the local server.
    s.check_for_updates = [&](const std::string&, const std::string& file,
                              const std::string& changelog, const std::string& version,
                              const std::string& icon) {
        shared_ui::update::UpdateSettings settings;
        settings.signer_key = folder / "signer.pem";
        settings.download_parent = folder / "downloads";
        return shared_ui::update::check_for_updates(server.query_url() + "&ch=stable&cur=1.0", file,
                                                    changelog, version, icon, settings);
    };
    const auto result = ovu::initialise(s, "/opt/ovu/ovu", 30);
    // Done before the ASSERT below, which leaves the test when it fails and would otherwise keep
    // the yes-answering dialogs in place for later tests.
    shared_ui::update::set_ui(nullptr);
    EXPECT_TRUE(result.run_loop);
    ASSERT_NE(result.window, nullptr);
    EXPECT_TRUE(result.window->IsShown());
    EXPECT_EQ(dialogs->started.size(), 1u);
    EXPECT_EQ(captions(), std::vector<wxString>{"Update failed!"});
    EXPECT_EQ(logged("Update successful!"), -1);
    // The failed launch must also clear away what was downloaded.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "downloads"));
    EXPECT_FALSE(std::filesystem::exists(folder / "marker"));
}

TEST_F(AppInitTest, UnreadableSettingsFileIsNamedAndEndsTheStart) {
    write_file(conf(), "update_channel = devel\n");  // no section header
    const auto result = start();
    EXPECT_FALSE(result.run_loop);
    EXPECT_EQ(result.exit_status, 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_NE(dialogs->messages[0].message.find(conf().string()), wxString::npos);
    EXPECT_FALSE(has_top_level(consts::APP_WINDOW_NAME));
}

TEST_F(AppInitTest, DamagedSystemsConfIsNamedAndEndsTheStart) {
    write_file(folder / "systems.conf", "[Countries]\n4 = SI\n[Countries]\n");  // twice
    const auto result = start();
    EXPECT_FALSE(result.run_loop);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(captions(), std::vector<wxString>{"Application failed to start!"});
    EXPECT_NE(dialogs->messages[0].message.find((folder / "systems.conf").string()),
              wxString::npos);
    // A window given up during the failed start may still be waiting for its deletion, so the
    // events run before the check that none is left.
    pump_events();
    EXPECT_FALSE(has_top_level(consts::APP_WINDOW_NAME));
}

TEST_F(AppInitTest, MissingIconIsAWarningOnly) {
    // A program folder whose res/ has everything but the icon.
    std::filesystem::remove(folder / "res");
    // remove() takes away a link or an empty folder, not a full one. The resources are then
    // copied, so that deleting the icon touches this test's copy and not the build's own folder.
    std::filesystem::copy(build_dir() / "res", folder / "res",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder / "res" / "icon.png");
    const auto result = start();
    EXPECT_TRUE(result.run_loop);
    const int warning = logged("Failed to load application icon!");
    // `warning` is used as an index into the records next, so a -1 must stop the test here.
    ASSERT_GE(warning, 0);
    EXPECT_EQ(capture->records()[warning].level, vorpel_helpers::log::WARNING);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(AppInitTest, MissingResourcesAreLoggedAndTheWindowStillOpens) {
    std::filesystem::remove(folder / "res");  // no pictures, no sound at all
    std::filesystem::create_directory(folder / "res");
    const auto result = start();
    EXPECT_TRUE(result.run_loop);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(captions().empty());
    EXPECT_GE(logged("square_green.jpg cannot be read."), 0);
    EXPECT_GE(logged("Led gray could not be loaded."), 0);
    ASSERT_NE(result.window, nullptr);
    result.window->Destroy();
    pump_events();
}

TEST_F(AppInitTest, DebugLevelOpensTheInspectionTool) {
    // The two sides of the limit: 10 opens the tool, 11 does not.
    for (const int level : {10, 11}) {
        SCOPED_TRACE(level);
        const auto result = start("/opt/ovu/ovu", level);
        EXPECT_EQ(has_top_level("inspection_tool"), level <= 10);
        if (level <= 10) {
            // The tool lists the main window and the widgets under it.
            auto& tree = shared_ui::require_window<wxTreeCtrl>(
                shared_ui::find_top_level_by_name("inspection_tool"), "inspection_tree");
            wxTreeItemIdValue cookie;
            const wxTreeItemId first = tree.GetFirstChild(tree.GetRootItem(), cookie);
            ASSERT_TRUE(first.IsOk());
            EXPECT_NE(tree.GetItemText(first).find("\"zelvo_ov\""), wxString::npos);
            // The count takes in all levels below the main window, so it shows that the tool walks
            // down the tree and does not stop at the direct children.
            EXPECT_GT(tree.GetChildrenCount(first, true), 20u);
        }
        result.window->Destroy();  // the tool follows its window
        pump_events();
        EXPECT_FALSE(has_top_level("inspection_tool"));
    }

    // The user may close the tool first; the main window's end must not reach for it then.
    const auto result = start("/opt/ovu/ovu", 10);
    shared_ui::find_top_level_by_name("inspection_tool")->Close();
    pump_events();
    ASSERT_FALSE(has_top_level("inspection_tool"));
    result.window->Destroy();
    pump_events();
    EXPECT_FALSE(has_top_level(consts::APP_WINDOW_NAME));
}

}  // namespace

namespace {

// The program's own application object takes the place of the test's for one test.
class AppEventsTest : public ovu_test::StartupFixture {
  protected:
    // The program's object goes first, then the test's is made current again, so that the
    // fixture's own clean-up runs with the application it started with.
    void TearDown() override {
        app_.reset();
        wxApp::SetInstance(test_app_);
        StartupFixture::TearDown();
    }
    // The order of these members matters: creating app_ makes it the current application, so the
    // test's object must be saved before that. outcome_ must likewise exist before it is passed to
    // app_.
    wxAppConsole* const test_app_ = wxApp::GetInstance();
    ovu::StartupResult outcome_;
    std::unique_ptr<ovu::App> app_ =
        std::make_unique<ovu::App>(ovu::StartupSteps{}, "ovu.dev", 30, outcome_);
};

TEST_F(AppEventsTest, ExceptionsInHandlersQueuedEventsAndCallAfterAreLoggedAndSkipped) {
    ASSERT_EQ(wxApp::GetInstance(), app_.get());
    wxFrame frame(nullptr, wxID_ANY, "probe");
    constexpr int PROBE = 4242;
    frame.Bind(
        wxEVT_MENU, [](wxCommandEvent&) { throw std::out_of_range("in a handler"); }, PROBE);
    bool later_ran = false;
    wxCommandEvent event(wxEVT_MENU, PROBE);
    // Handled at once, inside this call: if the exception were not caught on the way, it would end
    // the test here.
    frame.ProcessWindowEvent(event);
    // QueueEvent takes ownership of its event and deletes it later, so it needs a copy on the heap
    // and not the local object.
    frame.GetEventHandler()->QueueEvent(event.Clone());
    frame.CallAfter([] { throw std::runtime_error("in a closure"); });
    // Queued behind the closure that throws; that it runs shows that one failure does not drop the
    // rest of the queue.
    frame.CallAfter([&] { later_ran = true; });
    app_->ProcessPendingEvents();

    EXPECT_TRUE(later_ran);
    // One each for the direct event, the queued copy and the throwing closure.
    EXPECT_EQ(count_logged(vorpel_helpers::log::CRITICAL), 3);
    EXPECT_GE(logged("Uncaught exception\nType: std::out_of_range\nValue: in a handler\n"
                     "Traceback:\n"),
              0);
    EXPECT_GE(logged("Value: in a closure"), 0);
}

// A toolkit assertion that fails in the program reaches no user: the program's handler writes
// it to the main log at ERROR, with where it failed and what, shows nothing, and the program
// goes on. (The tests' own handler, put back at the end, fails a test on any assertion.)
TEST_F(AppEventsTest, AFailedToolkitAssertionIsLoggedAndNothingIsShown) {
    // Counted before the assertion, so that a message window opened by it would show up as a
    // difference.
    const std::size_t windows = wxTopLevelWindows.size();
    const wxAssertHandler_t tests_handler = ovu::install_assert_handler();
    // The toolkit asserts on a style that names no icon, then answers with an icon of its own.
    const wxIcon icon = wxArtProvider::GetMessageBoxIcon(wxOK);
    // Put back before the checks, so that an assertion raised from here on fails the test again
    // instead of being logged.
    wxSetAssertHandler(tests_handler);

    EXPECT_TRUE(icon.IsOk()) << "the toolkit did not go on";
    EXPECT_EQ(wxTopLevelWindows.size(), windows) << "a window was shown";
    const int at = logged("incorrect message box icon flags");
    ASSERT_GE(at, 0) << "the assertion was not logged";
    const auto record = capture->records()[static_cast<std::size_t>(at)];
    EXPECT_EQ(record.level, vorpel_helpers::log::ERROR);
    EXPECT_NE(record.message.find("GetMessageBoxIconId"), std::string::npos) << record.message;
    // The toolkit's file and line.
    const std::size_t file = record.message.find("artprov.cpp:");
    ASSERT_NE(file, std::string::npos) << record.message;
    // "artprov.cpp:" has 12 characters, so this is the first character of the line number. If the
    // text ended there, it would be the closing null, which is no digit. The cast keeps negative
    // char values out of isdigit.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(record.message[file + 12])))
        << record.message;
    EXPECT_NE(record.message.find("Assert failure"), std::string::npos) << record.message;
}

}  // namespace
