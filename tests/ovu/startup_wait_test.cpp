// Start-up keeps a wait window painted while the update server is asked.
#include "fakes/simple_http_server.h"
#include "ovu/app.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"
#include "shared_ui/update.h"

namespace {

using namespace ovu_test;
using namespace std::chrono_literals;

// Records the wait windows opened and how often they pulsed.
class RecordingUi : public shared_ui::update::Ui {
  public:
    // What is known of one wait window; it stays in the list after the window itself is gone.
    struct Opened {
        std::string title, message;
        int pulses = 0;
        bool closed = false;
    };
    // Shared by this object, its windows and the fixture, because set_ui() takes the object over
    // and a test still reads the list afterwards.
    std::shared_ptr<std::vector<Opened>> opened = std::make_shared<std::vector<Opened>>();

    std::unique_ptr<shared_ui::update::Progress> open_progress(const std::string& title,
                                                               const std::string& message,
                                                               int) override {
        opened->push_back({title, message});
        // The window gets its index, not a pointer to its entry: a later push_back may move the
        // entries, while the index stays valid.
        return std::make_unique<Wait>(opened, opened->size() - 1);
    }

  private:
    class Wait : public shared_ui::update::Progress {
      public:
        Wait(std::shared_ptr<std::vector<Opened>> all, std::size_t at) : all_(all), at_(at) {}
        // A wait window closes by being destroyed, so this also records a close caused by an
        // exception.
        ~Wait() override { (*all_)[at_].closed = true; }
        void update(int, const std::string&) override {}
        void pulse() override { ++(*all_)[at_].pulses; }

      private:
        std::shared_ptr<std::vector<Opened>> all_;
        std::size_t at_;
    };
};

class StartupWaitTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        auto recording = std::make_unique<RecordingUi>();
        // Taken before the move below, after which recording is empty.
        opened = recording->opened;
        shared_ui::update::set_ui(std::move(recording));
    }
    void TearDown() override {
        // Removes the recording object before the base fixture is torn down.
        shared_ui::update::set_ui(nullptr);
        StartupFixture::TearDown();
    }
    std::shared_ptr<std::vector<RecordingUi::Opened>> opened;
};

TEST_F(StartupWaitTest, AStalledUpdateServerShowsTheWaitWindowAndTheMainWindowStillOpens) {
    SimpleHttpServer server;
    // The server accepts the connection but sends no answer, so it is the header limit, not the
    // connect limit, that ends the wait.
    server.set("/check.php", SimpleHttpServer::Answer::stalled());
    ovu::StartupSteps steps = ovu::default_startup_steps();
    steps.update_host = "127.0.0.1:" + std::to_string(server.port());
    // The real check, with limits short enough for a test.
    steps.check_for_updates = [](const std::string& ver_url, const std::string& file_name,
                                 const std::string& changelog_url, const std::string& version,
                                 const std::string& icon_file) {
        shared_ui::update::UpdateSettings settings;
        settings.query_limits.connect_timeout = 1s;
        settings.query_limits.header_timeout = 1s;
        // Sends the request through the function that opens and pulses the wait window; the
        // recorded pulses come from there.
        settings.run_request = ovu::run_with_wait_window;
        return shared_ui::update::check_for_updates(ver_url, file_name, changelog_url, version,
                                                    icon_file, settings);
    };
    const auto result = ovu::initialise(steps, "/opt/ovu/ovu", 30);
    EXPECT_TRUE(result.run_loop);
    // The checks that follow would use a null pointer if start-up had returned no window.
    ASSERT_NE(result.window, nullptr);
    EXPECT_TRUE(result.window->IsShown());
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ((*opened)[0].message, "Checking for updates\u2026");
    // One second at 50 ms gives about 20 pulses; asking for only 5 leaves room for a slow machine.
    EXPECT_GE((*opened)[0].pulses, 5);  // about a second of waiting, pulsed every 50 ms
    EXPECT_TRUE((*opened)[0].closed);
    // The timed-out request is not tried a second time.
    EXPECT_EQ(server.requests().size(), 1u);
    // The silence counts as a failed check: logged and shown, and the start goes on.
    EXPECT_EQ(captions(), std::vector<wxString>{"Update failed!"});
}

// Two calls in turn: one whose function throws, then one that succeeds, which shows that the
// failure leaves nothing behind to block the next.
TEST_F(StartupWaitTest, AFailingRequestIsThrownAgainOnTheCallingThread) {
    EXPECT_THROW(ovu::run_with_wait_window([] { throw std::runtime_error("no"); }),
                 std::runtime_error);
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_TRUE((*opened)[0].closed);
    int value = 0;
    ovu::run_with_wait_window([&] { value = 7; });
    // The function has finished by the time the call returns, so its result can be read at once.
    EXPECT_EQ(value, 7);
}

TEST_F(StartupWaitTest, NoUpdateHostAsksNothing) {
    ovu::StartupSteps steps = ovu::default_startup_steps();
    steps.update_host.clear();
    // The devel channel makes start-up want the newest channel as well, so both questions to the
    // server come up and both must be skipped.
    write_file(conf(), "[General]\nupdate_channel = devel\n");
    const auto result = ovu::initialise(steps, "/opt/ovu/ovu", 30);
    EXPECT_TRUE(result.run_loop);
    EXPECT_TRUE(opened->empty());
    EXPECT_GE(logged("No update host is set; the newest update channel is not asked for."), 0);
    EXPECT_GE(logged("No update host is set; checking for updates skipped."), 0);
    // A missing host is not a failed check: it is only logged, whereas the stalled server above
    // leads to an "Update failed!" box.
    EXPECT_TRUE(dialogs->messages.empty());
}

}  // namespace
