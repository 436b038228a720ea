/*
 * Runs i_alive on a thread of its own against a fake service and checks what each cycle reports,
 * what is logged and how a stop ends the poll. The fixture's start fills PollParams with callbacks
 * that lead back into the fixture: keep_going reads the number of collected cycles, on_cycle adds
 * to them, and so the poll ends itself once enough have arrived. State used by both threads sits
 * behind the mutex or is atomic. Tests call join or stop before they read the cycles, which is why
 * they can do so without the lock.
 */
#include "helpers/i_alive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "config.h"
#include "fakes/fake_service.h"
#include "vorpel_helpers/log.h"

namespace {

using namespace helpers::i_alive;
using namespace std::chrono_literals;
using Fake = ovu_test::FakeService;
namespace log = vorpel_helpers::log;

// Keeps log records in memory as text for the tests to search. It has its own mutex because
// records are emitted on the polling thread while the test thread may ask for the lines.
class Capture : public log::Handler {
  public:
    // Returns a copy made under the lock, so the caller can walk it while further records arrive.
    std::vector<std::string> lines() {
        std::lock_guard lock(m);
        return seen;
    }

  protected:
    void emit(const std::string&, const log::Record& record) override {
        std::lock_guard lock(m);
        // Level and message are joined by one blank, which gives lines such as "INFO Starting for
        // ip 127.0.0.1."; the expected texts in the tests rely on that form.
        seen.push_back(log::level_name(record.level) + " " + record.message);
    }

  private:
    std::mutex m;
    std::vector<std::string> seen;
};

// Runs a poll against the fake until `cycles` cycles have been seen.
class Poll : public ::testing::Test {
  protected:
    // The configuration and the "alive" logger outlive a single test, so each test starts from
    // reset values and with its own handler.
    void SetUp() override {
        config::reset();
        auto& logger = log::get_logger("alive");
        logger.set_level(log::DEBUG);
        logger.add_handler(capture);
    }
    // The thread has to end first: its callbacks hold a pointer to this fixture, and destroying a
    // std::thread that is still joinable would terminate the program. Only then are the handler
    // and the configuration taken back.
    void TearDown() override {
        stop();
        log::get_logger("alive").remove_handler(capture);
        config::reset();
    }

    // Starts a poll that ends after the wanted number of cycles. An empty port stands for the
    // fixture's own fake; the table test passes the port of a local one instead.
    void start(std::size_t cycles_wanted, std::string port = {}) {
        if (port.empty()) port = fake.port_text();
        PollParams p;
        p.ip = "127.0.0.1";
        p.endpoint = [port] { return helpers::communication::Endpoint{"127.0.0.1", port}; };
        // Counts finished cycles, not attempts. With start(1) the size is 0 at first and 0 < 1
        // lets a cycle run; after on_cycle has pushed it, 1 < 1 is false and the poll ends.
        p.keep_going = [this, cycles_wanted] {
            std::lock_guard lock(mutex);
            return !stopping && cycles.size() < cycles_wanted;
        };
        // Reads and clears the flag in one atomic step, so a request made between a separate read
        // and write cannot be lost and one request is taken once.
        p.take_resetting = [this] { return resetting.exchange(false); };
        // Returns true when a stop is wanted and false when the period has run out. The wake-up
        // from on_cycle only makes the predicate run again; it does not shorten the wait.
        p.wait = [this](std::chrono::milliseconds period) {
            std::unique_lock lock(mutex);
            return woken.wait_for(lock, period, [this] { return stopping; });
        };
        p.on_cycle = [this](const Cycle& c) {
            std::lock_guard lock(mutex);
            cycles.push_back(c);
            woken.notify_all();
        };
        p.on_end = [this] { ended = true; };
        p.canceller = canceller;
        p.message = "<i-message type=\"i_alive\"></i-message>";
        p.app_title = "ZeLVO-OV 1.0";
        p.period = 20ms;
        p.timeout = 500ms;
        // The thread works on its own copy of the parameters, so start may return at once. The
        // copy still reaches the fixture through the captured pointer and shares the canceller.
        thread = std::thread([p] { i_alive(p); });
    }
    void join() {
        if (thread.joinable()) thread.join();
    }
    // Ends a poll wherever it is: the flag and the notification reach a thread in the wait, the
    // abort reaches one blocked on the connection. The flag is set under the mutex so that a
    // waiter cannot miss it between its check and its sleep. The join comes after the lock is
    // released, because keep_going and on_cycle need the same mutex and would otherwise deadlock.
    // A second call, as from TearDown, finds nothing left to join.
    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            woken.notify_all();
        }
        canceller->abort();
        join();
    }
    // Looks for a part of a line, so an expected text may stop early, as "ERROR Stopping ..." does
    // when the reason after it is not of interest.
    bool logged(const std::string& text) {
        for (const auto& line : capture->lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    Fake fake;
    std::shared_ptr<Capture> capture = std::make_shared<Capture>();
    std::shared_ptr<helpers::tcp_client::Canceller> canceller =
        std::make_shared<helpers::tcp_client::Canceller>();
    std::mutex mutex;
    std::condition_variable woken;
    bool stopping = false;
    std::vector<Cycle> cycles;
    std::atomic<bool> resetting{false};
    std::atomic<bool> ended{false};
    std::thread thread;
};

TEST_F(Poll, FormFiveReplyHandsSiteFactsTitleAndFormOver) {
    fake.set_version("5.3");
    // Differs on purpose from the 5 that the reply leads to, so a write from the polling thread
    // would show up in the check further down.
    config::zelvo_i_version = 4;
    start(1);
    join();
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_TRUE(cycles[0].parsed);
    EXPECT_TRUE(cycles[0].alive);
    EXPECT_EQ(cycles[0].form, 5);
    EXPECT_EQ(cycles[0].title, "ZeLVO-OV 1.0 connected to site S1 at 127.0.0.1 running ZeLVO-I v5");
    // The form and the site facts go to the window with the cycle, never straight from this
    // thread: commands read them on the GUI thread while they build a document.
    EXPECT_EQ(config::zelvo_i_version, 4);
    EXPECT_EQ(config::site_name(), "generic");
    EXPECT_EQ(config::device_id(), "undefined");
    EXPECT_EQ(config::site_ip(), std::nullopt);
    ASSERT_TRUE(cycles[0].site);
    // This call is what moves the facts from the cycle into the configuration; the checks before
    // it see the reset values, the checks after it those of the reply.
    record_site(cycles[0]);
    EXPECT_EQ(config::site_name(), "S1");
    EXPECT_EQ(config::device_id(), "D1");
    EXPECT_EQ(config::site_ip(), "127.0.0.1");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(logged("INFO Starting for ip 127.0.0.1."));
    EXPECT_TRUE(logged("INFO Stopping for ip 127.0.0.1."));
    // The request is the 38 bytes and ends without the client closing.
    ASSERT_TRUE(fake.wait_for("i_alive", 1));
    EXPECT_EQ(fake.connections_of("i_alive")[0].raw, "<i-message type=\"i_alive\"></i-message>");
}

// A form 4 reply leaves the title as the plain application title, and recording its cycle must not
// overwrite anything. The device id was never set here, so it still has its reset value.
TEST_F(Poll, FormFourKeepsTheSiteFacts) {
    fake.set_form(4);
    start(1);
    join();
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].form, 4);
    EXPECT_EQ(cycles[0].title, "ZeLVO-OV 1.0");
    // What an earlier form-5 reply recorded stays.
    config::set_site_name("north");
    config::set_site_ip("10.0.0.7");
    record_site(cycles[0]);
    EXPECT_EQ(config::site_name(), "north");
    EXPECT_EQ(config::device_id(), "undefined");
    EXPECT_EQ(config::site_ip(), "10.0.0.7");
}

// Each row spoils one thing about the exchange. A reply with a wrong status is still parsed but
// does not count as alive, while a missing status, a broken reply or a failed connection leaves
// parsed false as well. Each row still yields exactly one cycle, so a failure is reported and not
// swallowed.
TEST_F(Poll, FailedCyclesTable) {
    const struct {
        const char* name;
        std::function<void(Fake&)> arrange;
        bool parsed;
        const char* line;
    } cases[] = {
        {"status ERROR",
         [](Fake& f) {
             f.set_status("i_alive", {"ERROR", std::nullopt});
         },
         true, "WARNING Server responded with \"ERROR\" instead of \"OK\"."},
        {"status ok",
         [](Fake& f) {
             // The status is compared with regard to case: "ok" is refused just like "ERROR".
             f.set_status("i_alive", {"ok", std::nullopt});
         },
         true, "WARNING Server responded with \"ok\" instead of \"OK\"."},
        {"no status",
         [](Fake& f) {
             f.set_status("i_alive", {std::nullopt, std::nullopt});
         },
         false, "ERROR Stopping ..."},
        {"closed", [](Fake& f) { f.misbehave("i_alive", Fake::Misbehaviour::close_without_reply); },
         false, "ERROR Stopping ..."},
        {"garbage", [](Fake& f) { f.misbehave("i_alive", Fake::Misbehaviour::garbage); }, false,
         "ERROR Stopping ... The reply is not UTF-8"},
        {"over 2048", [](Fake& f) { f.misbehave("i_alive", Fake::Misbehaviour::alive_oversize); },
         false, "ERROR Stopping ..."},
        {"two writes", [](Fake& f) { f.misbehave("i_alive", Fake::two_writes(100ms)); }, false,
         "ERROR Stopping ..."},
        {"reset", [](Fake& f) { f.misbehave("i_alive", Fake::Misbehaviour::reset_before_reply); },
         false, "WARNING Connection reset by peer"},
        {"silent", [](Fake& f) { f.misbehave("i_alive", Fake::Misbehaviour::never_answer); }, false,
         "WARNING timed out"},
        {"empty version", [](Fake& f) { f.set_version(""); }, false,
         "ERROR Stopping ... invalid literal"},
        {"refused", [](Fake& f) { f.set_listening(Fake::Port::communication, false); }, false,
         "WARNING Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Fake local;
            c.arrange(local);
            // keep_going compares the size with the wanted number, so a cycle left from the
            // previous row would make 1 < 1 false and end the poll before it began. No lock is
            // needed, as the previous thread has been joined.
            cycles.clear();
            {
                std::lock_guard lock(mutex);
                stopping = false;
            }
            start(1, local.port_text());
            join();
        }
        ASSERT_EQ(cycles.size(), 1u);
        EXPECT_FALSE(cycles[0].alive);
        EXPECT_EQ(cycles[0].parsed, c.parsed);
        EXPECT_TRUE(logged(c.line));
    }
}

// The flag is raised before the thread starts, so it is there for the poll to take. Two cycles are
// wanted to show that polling goes on after the request has been consumed.
TEST_F(Poll, ResettingGivesACycleAtOnceAndIsCleared) {
    resetting = true;
    start(2);
    join();
    EXPECT_FALSE(resetting);
    EXPECT_EQ(cycles.size(), 2u);
    EXPECT_TRUE(fake.wait_for("i_alive", 2));
}

// The service never answers, so after 100 ms the thread should still be inside a receive with its
// 500 ms timeout. A hundred cycles like that would far outlast the one second allowed, so only the
// stop can end the poll in time.
TEST_F(Poll, StopWakesTheWaitAndAWaitingReceive) {
    fake.misbehave("i_alive", Fake::Misbehaviour::never_answer);
    PollParams dummy;
    start(100);
    std::this_thread::sleep_for(100ms);
    const auto at = std::chrono::steady_clock::now();
    stop();
    EXPECT_LT(std::chrono::steady_clock::now() - at, 1s);
    EXPECT_TRUE(ended);
}

}  // namespace
