/*
 * Runs check_for_updates against a fake HTTP server on the local machine and checks what the user
 * sees, what gets logged, what remains on disk and whether the installer really ran. The fixture
 * swaps the message boxes and the Update dialog for scripted doubles, then a test publishes a
 * reply with offer, spoils part of it if need be, queues an answer and calls check. Installers are
 * tiny shell scripts that write a file named marker into the working directory, which the fixture
 * points at its own temporary folder. The doubles belong to the shared_ui globals, so the
 * fixture's raw pointers to them hold only until they are replaced.
 */
#include "shared_ui/update.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <deque>

#include "fakes/update_server.h"
#include "helpers/update_http.h"
#include "helpers/update_install.h"
#include "shared_ui/find_window.h"
#include "support/gui_test.h"
#include "support/shown_text.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
namespace log = vorpel_helpers::log;
using ovu_test::FakeUpdateServer;
using shared_ui::update::check_for_updates;

// The relative path matters: marker lands in whatever directory the process runs in, so the tests
// look for it in the fixture's dir, where cwd has put them.
const std::string INSTALLER = "#!/bin/sh\necho installed > marker\n";

// Answers the Update dialog from a script and records what it and the progress showed.
class ScriptedUi : public shared_ui::update::Ui {
  public:
    // Values are copied out of the dialog, so a test can examine them after check has returned and
    // the dialog has been destroyed.
    struct Shown {
        wxString name, title, text, link_url;
    };
    // Used up from the front, one per dialog. An empty queue answers No, so a test that only cares
    // about the question needs no script.
    std::deque<int> answers;
    std::vector<Shown> shown;
    std::vector<std::pair<int, std::string>> progress;  // value, message; first is the opening
    // Stays -1 until a progress window is opened, and is then the upper bound for each reported
    // value.
    int maximum = -1;
    // Called from the destructor of the progress object, which lets a test look at the state at
    // the very moment the window goes away.
    std::function<void()> on_progress_closed;

    // Never enters a modal loop: it reads the dialog's controls, stores them and returns the next
    // answer at once. Only direct children are searched for the text, and with several static
    // texts the last one would win.
    int show_modal(wxDialog& dialog) override {
        Shown s{dialog.GetName(), dialog.GetTitle(), {}, {}};
        for (wxWindow* child : dialog.GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                s.text = ovu_test::shown_text(*text);
        }
        if (auto* link = shared_ui::find_typed<wxHyperlinkCtrl>(&dialog, "changelog"))
            s.link_url = link->GetURL();
        shown.push_back(s);
        const int answer = answers.empty() ? wxID_NO : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    std::unique_ptr<shared_ui::update::Progress> open_progress(const std::string& title,
                                                               const std::string& message,
                                                               int max) override {
        EXPECT_EQ(title, "Downloading");
        maximum = max;
        progress.emplace_back(0, message);
        // Holds a reference to the ScriptedUi, which must therefore outlive it; it does, since the
        // progress object comes and goes inside check and the Ui is replaced only between calls.
        struct Recorder : shared_ui::update::Progress {
            explicit Recorder(ScriptedUi& ui) : ui(ui) {}
            ~Recorder() override {
                if (ui.on_progress_closed) ui.on_progress_closed();
            }
            void update(int value, const std::string& message) override {
                EXPECT_LE(value, ui.maximum);
                ui.progress.emplace_back(value, message);
            }
            ScriptedUi& ui;
        };
        return std::make_unique<Recorder>(*this);
    }
};

// Scripted message boxes; installers really start, so their marker file tells.
class StartingDialogs : public ovu_test::ScriptedDialogs {
  public:
    // Runs on the installer's path just before it is started.
    std::function<void(const fs::path&)> before_start;

    // The request is recorded first, so started also lists launches that then fail; a test that
    // needs to know whether the program ran must look for marker. The qualified call at the end
    // reaches the real implementation, past the scripted one, and its result is what the updater
    // sees.
    bool launch_detached(const std::vector<std::string>& argv) override {
        ScriptedDialogs::launch_detached(argv);
        if (before_start) before_start(argv.at(0));
        return shared_ui::Dialogs::launch_detached(argv);
    }
};

class UpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto d = std::make_unique<StartingDialogs>();
        // The raw pointer has to be taken before the move, which leaves d empty. The same goes for
        // u below.
        dialogs = d.get();
        shared_ui::set_dialogs(std::move(d));
        auto u = std::make_unique<ScriptedUi>();
        ui = u.get();
        shared_ui::update::set_ui(std::move(u));
        signer.write_public_key(dir / "signer.pem");
        // Downloads get a folder of their own, apart from the key, marker and tmp.bin, so that a
        // test can demand that it be empty.
        fs::create_directory(dir / "downloads");
        settings.signer_key = dir / "signer.pem";
        settings.download_parent = dir / "downloads";
        // Much shorter than the total limit of 5 s, so a server that goes silent is noticed after
        // half a second and the stalled case stays quick.
        settings.download_limits.stall_timeout = std::chrono::milliseconds(500);
        settings.download_limits.total_timeout = std::chrono::seconds(5);
        settings.query_limits.total_timeout = std::chrono::seconds(5);
        settings.query_limits.header_timeout = std::chrono::seconds(5);
        settings.download_limits.header_timeout = std::chrono::seconds(5);
    }
    void TearDown() override {
        // wxWidgets puts off deleting top-level windows until events are processed, so this lets
        // them go while the doubles are still installed. After the two calls below, dialogs and ui
        // must not be used.
        ovu_test::pump_events();
        shared_ui::set_dialogs(nullptr);
        shared_ui::update::set_ui(nullptr);
    }

    // The server offers `ver` on `channel` with a good installer, digest and signature.
    void offer(const std::string& ver, const std::string& installer = INSTALLER,
               const std::string& channel = "stable") {
        // Digest, installer and signature are made from the same bytes, so they agree. A test that
        // wants a mismatch calls offer first and then overwrites one of the three; the other order
        // would undo the damage.
        server.set_check(
            channel, {200, ovu_test::update_ini(ver, server.installer_loc(), md5_of(installer))});
        server.set_installer(installer);
        server.set_signature(signer.sign(installer));
    }
    std::string md5_of(const std::string& bytes) {
        // The scratch file lies beside downloads, not in it, so computing a digest never upsets
        // the checks for leftovers.
        ovu_test::write_file(dir / "tmp.bin", bytes);
        return helpers::update_install::md5_file(dir / "tmp.bin");
    }
    bool check(const std::string& current = "1.0", const std::string& channel = "stable") {
        // Channel and version are pasted into the query as they are, so a channel with special
        // characters must already be encoded by the caller.
        const std::string url = server.query_url() + "&ch=" + channel + "&cur=" + current;
        return check_for_updates(url, "ovu_installer.exe", "http://example.org/changelog", current,
                                 (ovu_test::build_dir() / "res" / "icon.png").string(), settings);
    }
    std::vector<fs::path> downloaded() const {
        std::vector<fs::path> out;
        // Expects the layout downloads/folder/file, one level deep. A plain file directly in
        // downloads would make the inner iterator throw.
        for (const auto& folder : fs::directory_iterator(dir / "downloads")) {
            for (const auto& f : fs::directory_iterator(folder)) out.push_back(f.path());
        }
        return out;
    }
    bool installer_requested() const {
        for (const auto& r : server.requests()) {
            if (r.starts_with("/files/")) return true;
        }
        return false;
    }

    // The order of these members counts: cwd is built from dir, so dir must come first, and
    // destruction runs backwards, so cwd ends before the folder it points into.
    ovu_test::TempDir dir;
    ovu_test::ScopedCwd cwd{dir.path()};
    FakeUpdateServer server;
    ovu_test::TestSigner signer;
    shared_ui::update::UpdateSettings settings;
    StartingDialogs* dialogs = nullptr;
    ScriptedUi* ui = nullptr;
    ovu_test::LogCapture log_capture;
};

TEST_F(UpdateTest, AcceptedSignedInstallerIsStartedFromAPrivateFolder) {
    // The suffix makes the difference here: 2.0.0+hotfix1 has to count as newer than the installed
    // 2.0.0.
    offer("2.0.0+hotfix1");
    ui->answers = {wxID_YES};
    bool signature_fetched_under_progress = false;
    // Runs while the progress window is closing. If the signature were fetched only afterwards, no
    // .sig request would be on the server's list yet and the flag would stay false.
    ui->on_progress_closed = [&] {
        for (const auto& r : server.requests()) {
            if (r.ends_with(".sig")) signature_fetched_under_progress = true;
        }
    };
    EXPECT_TRUE(check("2.0.0"));
    EXPECT_TRUE(signature_fetched_under_progress) << "no network wait without a window";
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].name, "update");
    EXPECT_EQ(ui->shown[0].title, "Update");
    EXPECT_EQ(ui->shown[0].text,
              "New version (2.0.0+hotfix1) is available. Do you wish to update?");
    EXPECT_EQ(ui->shown[0].link_url, "http://example.org/changelog");
    ASSERT_EQ(dialogs->started.size(), 1u);
    const fs::path started = dialogs->started[0].at(0);
    EXPECT_TRUE(started.is_absolute());
    EXPECT_EQ(started.filename(), "ovu_installer.exe");
    // The mode must be exactly 0700, so other users can neither read the folder nor swap the
    // installer between its check and its start.
    EXPECT_EQ(fs::status(started.parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    // The installer runs detached, so marker may appear some time after check has returned; a
    // plain exists test here would be a race.
    EXPECT_TRUE(ovu_test::wait_for_file(dir / "marker"));
    EXPECT_TRUE(fs::exists(started)) << "a started installer keeps its file";
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(log_capture.messages(log::INFO),
              std::vector<std::string>{"Latest release: 2.0.0+hotfix1, Current: 2.0.0"});
    EXPECT_EQ(log_capture.messages(log::DEBUG).back(), "Update successful!");
    // The dialog may still be waiting for its delayed deletion, so events are run before asking
    // whether it is gone.
    ovu_test::pump_events();
    EXPECT_EQ(shared_ui::find_top_level_by_name("update"), nullptr);
}

TEST_F(UpdateTest, InstallerThatFailsItsChecksIsNeverStarted) {
    const std::string hash_text =
        "Could not validate installer hash. File likely corrupted. Update aborted. If the problem "
        "persist contact application maintainer.";
    const std::string signature_text =
        "Could not verify the installer's signature. Update aborted. If the problem persist "
        "contact application maintainer.";
    // Has a key pair of its own, so its signatures are well formed but do not match the public key
    // in settings.
    ovu_test::TestSigner stranger;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"upper-case digest",
         [&] {
             // The digest is right apart from its case, which shows that the comparison is exact
             // and does not fold letters.
             std::string md5 = md5_of(INSTALLER);
             // The cast to unsigned char is needed because toupper is undefined for negative
             // values other than EOF.
             for (auto& c : md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             server.set_check("stable",
                              {200, ovu_test::update_ini("2.0", server.installer_loc(), md5)});
         },
         hash_text},
        {"other installer with its own digest",
         [&] {
             // Here the digest fits the replaced file, so the hash check passes; the signature on
             // the server is still the one for INSTALLER, and only that check can stop the update.
             const std::string evil = "#!/bin/sh\necho evil > marker\n";
             server.set_installer(evil);
             server.set_check("stable", {200, ovu_test::update_ini("2.0", server.installer_loc(),
                                                                   md5_of(evil))});
         },
         signature_text},
        {"signed by someone else", [&] { server.set_signature(stranger.sign(INSTALLER)); },
         signature_text},
        {"no signature", [&] { server.set_signature(std::nullopt); }, signature_text},
        {"garbled signature", [&] { server.set_signature("not a signature"); }, signature_text},
        {"error page as installer",
         [&] { server.set_installer("<html>404</html>", FakeUpdateServer::Delivery::Sized, 404); },
         hash_text},
    };
    for (const auto& c : cases) {
        // Restores a valid offer before each case, so only the damage done by spoil is in play and
        // the cases do not build on each other.
        offer("2.0");
        c.spoil();
        dialogs->messages.clear();
        ui->answers = {wxID_YES};
        EXPECT_FALSE(check()) << c.name;
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs->messages[0].message, c.message) << c.name;
        EXPECT_EQ(dialogs->messages[0].caption, "Update failed!") << c.name;
        EXPECT_TRUE(dialogs->messages[0].style & wxICON_WARNING) << c.name;
    }
    // Checked once after the loop, because started and the disk gather the traces of all the
    // cases.
    EXPECT_TRUE(dialogs->started.empty());
    EXPECT_FALSE(fs::exists(dir / "marker"));
    EXPECT_TRUE(fs::is_empty(dir / "downloads")) << "a refused download leaves nothing behind";
    const auto errors = log_capture.messages(log::ERROR);
    ASSERT_FALSE(errors.empty());
    // The log also runs over the whole loop, so the first entry belongs to the first case, the
    // upper-case digest.
    EXPECT_EQ(errors[0], "Installer hash didn't match. File may be corrupted. Update aborted.");
}

// An installer that passed its checks but cannot be started is a failure like any other: the
// program must not end for an update that never runs, and the download goes.
TEST_F(UpdateTest, InstallerThatCannotBeStartedAbortsAndLeavesNothingBehind) {
    // An ASSERT that fails in here leaves only this lambda, so the remaining cases still run.
    const auto expect_aborted = [&](const std::string& name, const ovu_test::LogCapture& log) {
        EXPECT_FALSE(check()) << name;
        ASSERT_EQ(dialogs->messages.size(), 1u) << name;
        const wxString shown = dialogs->messages[0].message;
        EXPECT_TRUE(shown.StartsWith("An error has occurred: ")) << name << ": " << shown;
        EXPECT_TRUE(shown.EndsWith(". Update aborted.")) << name << ": " << shown;
        EXPECT_EQ(dialogs->messages[0].caption, "Update failed!") << name;
        const auto warnings = log.messages(log::WARNING);
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_TRUE(warnings[0].starts_with(
            "An exception occurred while trying to update. Update aborted.\n"))
            << name << ": " << warnings[0];
        const auto debug = log.messages(log::DEBUG);
        EXPECT_EQ(std::count(debug.begin(), debug.end(), "Update successful!"), 0) << name;
        EXPECT_TRUE(fs::is_empty(dir / "downloads")) << name << ": the download is gone";
        EXPECT_FALSE(fs::exists(dir / "marker")) << name;
    };
    const struct {
        const char* name;
        std::string installer;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"no execute permission", INSTALLER,
         [](const fs::path& file) {
             // Replaces the mode with 0600. This happens after the checks have passed and just
             // before the start, so the start itself is what fails.
             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                             fs::perm_options::replace);
         }},
        {"missing", INSTALLER, [](const fs::path& file) { fs::remove(file); }},
        // Signed and intact, but no program: it must not be handed to a shell instead.
        {"text without an interpreter line", "echo installed > marker\n", nullptr},
    };
    for (const auto& c : cases) {
        offer("2.0", c.installer);
        dialogs->messages.clear();
        // A null spoil leaves the hook empty, and launch_detached then skips it.
        dialogs->before_start = c.spoil;
        ui->answers = {wxID_YES};
        // Made afresh for each case, so that exactly one warning can be demanded; the fixture's
        // log would hold those of the earlier cases too.
        const ovu_test::LogCapture one_check;
        expect_aborted(c.name, one_check);
    }
}

// The common hardening of the temporary folder: mounted so that nothing on it can run.
TEST_F(UpdateTest, InstallerInANoexecTemporaryFolderAbortsAndLeavesNothingBehind) {
    // A local of the test body, so it is destroyed before the fixture's dir, in which the mount
    // lies.
    const ovu_test::NoexecMount noexec(dir / "noexec");
    if (!noexec.mounted()) GTEST_SKIP() << "no noexec file system can be mounted here";
    // From here on downloads go to the mount, which is why the check for leftovers looks there and
    // not in downloads.
    settings.download_parent = noexec.path();
    offer("2.0");
    ui->answers = {wxID_YES};
    EXPECT_FALSE(check());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const wxString shown = dialogs->messages[0].message;
    EXPECT_TRUE(shown.StartsWith("An error has occurred: ")) << shown;
    EXPECT_TRUE(shown.EndsWith(". Update aborted.")) << shown;
    const auto warnings = log_capture.messages(log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(
        warnings[0].starts_with("An exception occurred while trying to update. Update aborted.\n"))
        << warnings[0];
    EXPECT_TRUE(fs::is_empty(noexec.path())) << "the private folder is gone";
    EXPECT_FALSE(fs::exists(dir / "marker"));
}

TEST_F(UpdateTest, DecliningDownloadsNothing) {
    offer("2.0");
    // One answer for each of the two calls: the No button and a cancelled dialog must both count
    // as a refusal.
    ui->answers = {wxID_NO, wxID_CANCEL};
    EXPECT_FALSE(check());
    EXPECT_FALSE(check());
    EXPECT_EQ(ui->shown.size(), 2u);
    EXPECT_TRUE(downloaded().empty());
    EXPECT_TRUE(ui->progress.empty());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(dialogs->started.empty());
}

TEST_F(UpdateTest, NothingToOfferEndsQuietly) {
    // 1.2 and 1.2.0 must compare as equal, a missing part counting as zero. The digest can be a
    // dummy because no installer is fetched.
    server.set_check("beta", {200, ovu_test::update_ini("1.2", server.installer_loc(), "x")});
    EXPECT_FALSE(check("1.2.0", "beta"));  // same version
    EXPECT_TRUE(log_capture.messages(log::INFO).empty());
    // No reply was set for this channel, so the server answers 404. That gives a warning in the
    // log but no message box, unlike the failures in the tests further down.
    EXPECT_FALSE(check("1.2.0", "none"));  // 404
    EXPECT_EQ(log_capture.messages(log::WARNING),
              std::vector<std::string>{"Update check failed! Error code 404"});
    EXPECT_FALSE(installer_requested());
    EXPECT_TRUE(ui->shown.empty());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The question shows the channel as the user typed it: "&" is no mnemonic there.
TEST_F(UpdateTest, OlderVersionOffersARollbackOnTheChannel) {
    // Sent without encoding, a&cur=0 would be cut off at the ampersand and add a second cur to the
    // query. In a static text a single ampersand marks a shortcut letter and a double one shows as
    // one, so both must be escaped for display.
    for (const std::string channel : {"stable", "a&cur=0", "&&", "R&D & more"}) {
        SCOPED_TRACE(channel);
        offer("2.0.0", INSTALLER, channel);
        ui->shown.clear();
        // The server knows the channel by its plain name while the URL carries the encoded one, so
        // the question shows the right name only if the updater decodes it. With no answer queued
        // the dialog gets a No, hence false.
        EXPECT_FALSE(check("2.1.0", helpers::update_http::encode_query_value(channel)));
        ASSERT_EQ(ui->shown.size(), 1u);
        EXPECT_EQ(ui->shown[0].text,
                  "You are using version 2.1.0 while 2.0.0 is the latest on chosen update channel "
                  "(" +
                      channel + "). Do you wish to rollback?");
    }
}

TEST_F(UpdateTest, FailuresEndInOneMessageAndFalse) {
    struct Case {
        const char* name;
        std::function<bool()> run;
        std::string message_start;
        // Tells on which side of the question the failure falls: false means that the user must
        // not be asked about an update that already cannot work.
        bool dialog_shown;
    };
    const std::string prefix = "An error has occurred: ";
    const Case cases[] = {
        {"rollback without channel",
         [&] {
             // The query has no ch, so the server uses its reply for the empty channel. 1.0 is
             // older than 2.0, which calls for a rollback, and that question has to name a
             // channel; the stable under the key x must not be taken for one.
             offer("1.0");
             server.set_check("", {200, ovu_test::update_ini("1.0", server.installer_loc(), "x")});
             return check_for_updates(server.query_url() + "&cur=2.0&x=stable", "i", "c", "2.0", "",
                                      settings);
         },
         prefix, false},
        {"no Content-Length",
         [&] {
             offer("2.0");
             // A chunked reply carries no Content-Length, so the size for the progress window and
             // the end check is unknown.
             server.set_installer(INSTALLER, FakeUpdateServer::Delivery::Chunked);
             return check();
         },
         prefix + "The installer reply has no Content-Length header. Update aborted.", true},
        {"cut short",
         [&] {
             offer("2.0", std::string(5000, 'x'));
             server.set_installer(std::string(5000, 'x'), FakeUpdateServer::Delivery::CutShort);
             return check();
         },
         prefix, true},
        {"stalled",
         [&] {
             offer("2.0", std::string(5000, 'x'));
             // Should end through the stall limit of 500 ms, well before the total limit of 5 s.
             server.set_installer(std::string(5000, 'x'), FakeUpdateServer::Delivery::Stalled);
             return check();
         },
         prefix, true},
        {"installer host unreachable",
         [&] {
             // The temporary server is gone at the end of this statement, which leaves a port
             // number on which nothing should be listening.
             const int port = FakeUpdateServer().port();
             server.set_check("stable",
                              {200, ovu_test::update_ini(
                                        "2.0", "127.0.0.1:" + std::to_string(port) + "/x", "abc")});
             return check();
         },
         prefix, false},
        {"version is a word",
         [&] {
             // This reply has no loc either, just like the one in the no loc case, so the message
             // also shows that the version is examined first.
             server.set_check("stable", {200, ovu_test::update_ini("latest")});
             return check();
         },
         prefix + "Invalid version: 'latest'. Update aborted.", false},
        {"version is a huge word",
         [&] {
             // The message quotes the version, so half a million letters would fill the box many
             // times over; the size check in the loop below demands that the quote be cut.
             server.set_check("stable", {200, ovu_test::update_ini(std::string(500'000, 'w'))});
             return check();
         },
         prefix + "Invalid version: 'www", false},
        {"no loc",
         [&] {
             server.set_check("stable", {200, ovu_test::update_ini("3.0")});
             return check();
         },
         prefix + "The update reply has no key \"loc\". Update aborted.", false},
        {"update server unreachable",
         [&] {
             const int port = FakeUpdateServer().port();
             return check_for_updates("http://127.0.0.1:" + std::to_string(port) +
                                          "/check.php?sw=zelvo-ovu&ch=stable&cur=1.0",
                                      "i", "c", "1.0", "", settings);
         },
         prefix, false},
    };
    for (const auto& c : cases) {
        dialogs->messages.clear();
        ui->shown.clear();
        // Assigned, not appended: cases that fail before the question leave their answer unused,
        // and it must not pile up for the next one.
        ui->answers = {wxID_YES};
        // Compared after the run for the case without a size, where the updater must give up
        // before it creates a file.
        const std::size_t files_before = downloaded().size();
        EXPECT_FALSE(c.run()) << c.name;
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.name;
        EXPECT_TRUE(dialogs->messages[0].message.StartsWith(c.message_start))
            << c.name << ": " << dialogs->messages[0].message;
        EXPECT_TRUE(dialogs->messages[0].message.EndsWith(". Update aborted.")) << c.name;
        EXPECT_EQ(dialogs->messages[0].caption, "Update failed!");
        EXPECT_LT(dialogs->messages[0].message.size(), 500u) << c.name << ": fits on a screen";
        EXPECT_EQ(ui->shown.size(), c.dialog_shown ? 1u : 0u) << c.name;
        if (std::string(c.name) == "no Content-Length") {
            EXPECT_EQ(downloaded().size(), files_before) << "no file without a size";
        }
    }
    EXPECT_TRUE(dialogs->started.empty());
    EXPECT_TRUE(fs::is_empty(dir / "downloads")) << "a broken-off download leaves nothing behind";
    const auto warnings = log_capture.messages(log::WARNING);
    ASSERT_FALSE(warnings.empty());
    EXPECT_TRUE(
        warnings[0].starts_with("An exception occurred while trying to update. Update aborted.\n"));
}

TEST_F(UpdateTest, FailureQuotingACutCharacterStillShowsItsMessage) {
    // The quoted version is cut at a byte count that falls inside a three-byte character.
    std::string word;
    // Builds 3000 bytes out of 1000 euro signs, each three bytes long in UTF-8.
    for (int i = 0; i < 1000; ++i) word += "\xE2\x82\xAC";
    server.set_check("stable", {200, ovu_test::update_ini(word)});
    EXPECT_FALSE(check());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // A string cut in the middle of a character is invalid UTF-8, and wxString turns such input
    // into an empty string, so without care the whole message would be lost.
    const std::string shown = shared_ui::from_wx(dialogs->messages[0].message);
    EXPECT_TRUE(shown.starts_with("An error has occurred: Invalid version: '\xE2\x82\xAC"))
        << shown;
    // A complete character must stand right before the closing sentence, so the broken one has
    // been dropped entirely.
    EXPECT_TRUE(shown.ends_with("\xE2\x82\xAC. Update aborted.")) << shown;
}

// A kilobyte is 1024 bytes and a started one counts as whole: 2049 bytes are 2 * 1024 + 1 and make
// 3 kB, while 2048 make exactly 2. An empty file shows 0 kB, yet the window's maximum is 1, so its
// range is never empty.
TEST_F(UpdateTest, ProgressCountsWholeKilobytes) {
    const struct {
        std::size_t bytes;
        std::vector<std::string> messages;
        int maximum;
    } cases[] = {
        {2049, {"0 kB / 3 kB", "1 kB / 3 kB", "2 kB / 3 kB", "3 kB / 3 kB"}, 3},
        {2048, {"0 kB / 2 kB", "1 kB / 2 kB", "2 kB / 2 kB"}, 2},
        {0, {"0 kB / 0 kB"}, 1},
    };
    for (const auto& c : cases) {
        // The script header is 11 characters long, so the string is always longer than needed and
        // substr can trim it to exactly c.bytes, even to 0.
        const std::string installer = "#!/bin/sh\n#" + std::string(c.bytes, 'x');
        offer("2.0", installer.substr(0, c.bytes));
        server.set_signature(std::nullopt);  // counted, then never started
        ui->progress.clear();
        ui->answers = {wxID_YES};
        check();
        std::vector<std::string> messages;
        for (std::size_t i = 0; i < ui->progress.size(); ++i) {
            messages.push_back(ui->progress[i].second);
            // Entry 0 is the opening of the window and each later one must be a step of one
            // kilobyte, so index and value agree: no step is skipped or reported twice.
            EXPECT_EQ(ui->progress[i].first, static_cast<int>(i)) << c.bytes;
        }
        EXPECT_EQ(messages, c.messages) << c.bytes;
        EXPECT_EQ(ui->maximum, c.maximum) << c.bytes;
    }
}

// The real Update and progress dialogs, driven through their controls from a timer while the
// modal loop runs.
TEST_F(UpdateTest, RealDialogsAnswerWithTheirButtonsAndKeys) {
    // Brings back the real dialogs, after which ui must not be touched. The scripted message boxes
    // stay, so the installer is still started through StartingDialogs.
    shared_ui::update::set_ui(nullptr);
    offer("2.0");
    // Acts once on the modal Update dialog; a dialog that is still modal after the deadline
    // (the act did not end it) is ended here, so the test fails instead of hanging.
    const auto drive = [](std::function<void(wxDialog&)> act) {
        // The caller holds the timer; its handler, which the timer owns, only points at it.
        auto owned = std::make_unique<wxTimer>();
        wxTimer* timer = owned.get();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Shared pointers, because the handler needs this state from one tick to the next and its
        // captured copies are const.
        auto acted = std::make_shared<bool>(false);
        // A weak reference turns null when the dialog is destroyed, so a later tick can tell
        // without touching freed memory.
        auto acted_on = std::make_shared<wxWeakRef<wxDialog>>();
        timer->Bind(wxEVT_TIMER, [timer, act, deadline, acted, acted_on](wxTimerEvent&) {
            const bool past = std::chrono::steady_clock::now() > deadline;
            // Once it has acted, the timer only waits for its own dialog to end. That keeps a
            // timer left over from an earlier check away from the dialog of the next one.
            if (*acted) {
                wxDialog* done = acted_on->get();
                if (done == nullptr || !done->IsModal()) {
                    timer->Stop();
                } else if (past) {
                    timer->Stop();
                    ADD_FAILURE() << "the Update dialog did not end";
                    done->EndModal(wxID_ABORT);
                }
                return;
            }
            auto* dlg = dynamic_cast<wxDialog*>(shared_ui::find_top_level_by_name("update"));
            // The dialog can be found before its modal loop runs, and ending it at that point
            // would be too early, so the timer waits for IsModal.
            if (dlg != nullptr && dlg->IsModal()) {
                *acted = true;
                *acted_on = dlg;
                // Both flags are set before this call, since act may let other events through and
                // a tick arriving then must not act again.
                act(*dlg);
            } else if (past) {
                // No dialog ever came up, so there is nothing to end; the assertions after check
                // have to report it.
                timer->Stop();
            }
        });
        timer->Start(20);
        return owned;
    };
    // Escape answers No.
    auto t1 = drive([](wxDialog& dlg) {
        // wxDialog handles Escape through this event. Sending it straight to the handler works
        // without keyboard focus, which a test display may not give.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&dlg);
        dlg.GetEventHandler()->ProcessEvent(key);
    });
    // Blocks in the dialog's modal loop, and it is that loop which delivers the timer ticks; t1
    // must stay alive until it returns.
    EXPECT_FALSE(check());
    EXPECT_TRUE(downloaded().empty());
    // The close box answers No as well.
    auto t2 = drive([](wxDialog& dlg) { dlg.Close(); });
    EXPECT_FALSE(check());
    EXPECT_TRUE(downloaded().empty());
    // Yes updates, with the real progress dialog.
    auto t3 = drive([](wxDialog& dlg) {
        auto* yes = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_YES));
        // On failure this leaves only the lambda. The dialog then stays open until the deadline,
        // when the timer ends it.
        ASSERT_NE(yes, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, wxID_YES);
        press.SetEventObject(yes);
        yes->GetEventHandler()->ProcessEvent(press);
    });
    EXPECT_TRUE(check());
    EXPECT_TRUE(ovu_test::wait_for_file(dir / "marker"));
}

// Needs no dialogs or server and so does without the fixture. The warning must name the file that
// called init, which is this one, so that whoever still uses it can be found from the log.
TEST(UpdateDeprecated, InitOnlyWarnsForItsCaller) {
    ovu_test::LogCapture log_capture;
    shared_ui::update::init("a", "b");
    const auto records = log_capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::WARNING);
    EXPECT_EQ(records[0].filename, "update_test.cpp");
}

}  // namespace
