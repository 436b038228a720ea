// The "Help" item against a fake documentation server.
#include "ovu/help.h"

#include "fakes/simple_http_server.h"
#include "main_window_fixture.h"

namespace {

using namespace ovu_test;

// Each test gets its own server, because GoogleTest makes a new fixture object for each test and
// the server is a member.
class HelpTest : public MainWindowFixture {
  protected:
    // The base set-up has to run first: it assigns a fresh help source, which would wipe out the
    // three values set below it.
    void SetUp() override {
        MainWindowFixture::SetUp();
        write_file(folder / "manual.pdf", "%PDF");
        ovu::help::source().remote = server.base_url() + "/ovu_manual.pdf";
        ovu::help::source().local = folder / "manual.pdf";
        // Keeps the stalled case short: a server that does not finish its answer has to be given
        // up before the local copy is tried.
        ovu::help::source().timeout = std::chrono::milliseconds(1000);
    }
    // Members are built before SetUp runs, so base_url() can already be asked for there.
    SimpleHttpServer server;
};

TEST_F(HelpTest, RemoteOrLocalManual) {
    const std::string remote = server.base_url() + "/ovu_manual.pdf";
    const std::string local = (folder / "manual.pdf").string();
    struct Case {
        const char* what;
        std::optional<SimpleHttpServer::Answer> answer;  // none: nobody listens
        wxString opened;
        int warnings;
    };
    // Any answer that shows the manual is there opens the remote address. A redirect counts as
    // such, and the address launched is still the one asked for, not /elsewhere.pdf. A 404 and a
    // stalled answer both lead to the local file and one warning.
    const Case cases[] = {
        {"200", SimpleHttpServer::Answer{200, "%PDF", "application/pdf"}, remote, 0},
        {"302", SimpleHttpServer::Answer{302, "", "text/plain", "/elsewhere.pdf"}, remote, 0},
        {"404", SimpleHttpServer::Answer{404, "no", "text/plain"}, local, 1},
        {"stalled", SimpleHttpServer::Answer::stalled(), local, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.set("/ovu_manual.pdf", *c.answer);
        // The recorder and the log capture outlive the loop pass. Without both clears the second
        // case would find two launches instead of one, and warnings would add up from case to
        // case.
        dialogs->launched.clear();
        capture->clear();
        ovu::open_help();
        EXPECT_EQ(dialogs->launched, std::vector<wxString>{c.opened});
        EXPECT_EQ(count_logged(vorpel_helpers::log::WARNING), c.warnings);
        // The warning has to name the remote address that failed. The check takes a result of 0 or
        // more as found.
        if (c.warnings > 0) {
            EXPECT_GE(
                logged("Failed to open remote documentation at " + remote + ". Trying local copy."),
                0);
        }
        // Falling back to the local copy is told in the log alone and must not stop the user with
        // a box.
        EXPECT_TRUE(dialogs->messages.empty());
    }
    // A refused connection.
    int port = 0;
    {
        // The server lives just long enough to give a port number that was free. It is gone at the
        // closing brace, before open_help tries that port.
        SimpleHttpServer gone;
        port = gone.port();
    }
    ovu::help::source().remote = "http://127.0.0.1:" + std::to_string(port) + "/m.pdf";
    dialogs->launched.clear();
    capture->clear();
    ovu::open_help();
    EXPECT_EQ(dialogs->launched, std::vector<wxString>{local});
    EXPECT_EQ(count_logged(vorpel_helpers::log::WARNING), 1);
}

// Notes how many ERROR records the log held when each box was shown.
class OrderedDialogs : public ScriptedDialogs {
  public:
    explicit OrderedDialogs(std::function<int()> errors) : errors_(std::move(errors)) {}
    int message_box(const wxString& message, const wxString& caption, long style,
                    wxWindow* parent) override {
        // The count is taken before the base class handles the box, so it shows what the log held
        // at that moment and not afterwards.
        errors_at_box.push_back(errors_());
        return ScriptedDialogs::message_box(message, caption, style, parent);
    }
    // One entry for each box, in the order shown, so its size also tells how many boxes there
    // were.
    std::vector<int> errors_at_box;

  private:
    std::function<int()> errors_;
};

TEST_F(HelpTest, NoManualAnywhereIsOneBoxThenOneError) {
    server.set("/ovu_manual.pdf", {404, "no", "text/plain"});
    std::filesystem::remove(folder / "manual.pdf");
    auto ordered = std::make_unique<OrderedDialogs>(
        [this] { return count_logged(vorpel_helpers::log::ERROR); });
    // The raw pointers are taken before the move, which leaves ordered null. The fixture's dialogs
    // is pointed at the new recorder so that the checks below read the box and launches it noted.
    dialogs = ordered.get();
    auto* order = ordered.get();
    shared_ui::set_dialogs(std::move(ordered));
    ovu::open_help();
    // One entry of 0 means one box, shown while no error had been logged. Together with the count
    // of 1 checked further down, this proves that the error came after the box.
    EXPECT_EQ(order->errors_at_box, std::vector<int>{0});  // the box comes first
    EXPECT_TRUE(dialogs->launched.empty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Documentation not found!");
    EXPECT_EQ(dialogs->messages[0].message,
              "Could not open help, because remote location is unreachable and local file does "
              "not exist. Consult log for more information.");
    EXPECT_TRUE(dialogs->messages[0].style & wxICON_ERROR);
    EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 1);
    EXPECT_GE(logged("Manual found neither remotely (" + server.base_url() +
                     "/ovu_manual.pdf) nor locally (" + (folder / "manual.pdf").string() + ")."),
              0);
}

// Notes the attempt like a normal recorder but reports failure, as a desktop without a program for
// the file would.
class FailingLaunch : public ScriptedDialogs {
  public:
    bool launch_default(const wxString& file_or_url) override {
        launched.push_back(file_or_url);
        return false;
    }
};

TEST_F(HelpTest, ALocalManualThatCannotBeOpenedIsLoggedAndShown) {
    server.set("/ovu_manual.pdf", {404, "no", "text/plain"});
    auto failing = std::make_unique<FailingLaunch>();
    auto* seen = failing.get();
    shared_ui::set_dialogs(std::move(failing));
    ovu::open_help();
    // The 404 rules out the remote address, so the single launch is the local file, and its
    // failure is not followed by another try.
    EXPECT_EQ(seen->launched.size(), 1u);
    ASSERT_EQ(seen->messages.size(), 1u);
    EXPECT_NE(seen->messages[0].message.find("could not be opened"), wxString::npos);
    EXPECT_GE(logged("could not be opened"), 0);
}

}  // namespace
