/*
 * Starts named threads through a ThreadRegistry and checks what it lists while they run and what
 * its time-limited join_all() guarantees afterwards. Promises and flags shared with the thread
 * bodies fix the order of events, so the checks do not depend on scheduling luck.
 */
#include "helpers/thread_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

using helpers::thread_registry::ThreadRegistry;
using namespace std::chrono_literals;

TEST(ThreadRegistryTest, ListsRunningThreadsByNameAndWaitsBoundedly) {
    ThreadRegistry registry;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::string> seen_name;
    registry.start("i_alive", [&, released] {
        seen_name.set_value(helpers::thread_registry::current_thread_name());
        released.wait();
    });
    // Waiting for the name proves that the body has started, so the list checked next must contain
    // it.
    EXPECT_EQ(seen_name.get_future().get(), "i_alive");
    EXPECT_EQ(registry.running(), std::vector<std::string>{"i_alive"});

    const auto before = std::chrono::steady_clock::now();
    // A false result leaves the thread registered, so the later join can still succeed.
    EXPECT_FALSE(registry.join_all(50ms));  // a thread that does not end is not waited for long
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);

    release.set_value();
    EXPECT_TRUE(registry.join_all(5s));
    EXPECT_TRUE(registry.running().empty());
    EXPECT_EQ(helpers::thread_registry::current_thread_name(), "MainThread");
}

TEST(ThreadRegistryTest, AJobsObjectsAreGoneWhenTheWaitEnds) {
    ThreadRegistry registry;
    std::atomic<bool> released{false};
    struct SlowToRelease {
        std::atomic<bool>* released;
        // The job's captured object takes 100 ms to die. If join_all() returned once the body had
        // ended, the flag would still be false.
        ~SlowToRelease() {
            std::this_thread::sleep_for(100ms);
            *released = true;
        }
    };
    registry.start("picture", [held = std::make_shared<SlowToRelease>(&released)] {});
    EXPECT_TRUE(registry.join_all(5s));
    EXPECT_TRUE(released);
}

// An exception leaving a std::thread's function terminates the process, so the registry has to
// stop it, even one not derived from std::exception, such as the 42.
TEST(ThreadRegistryTest, AnExceptionEndsOnlyItsThread) {
    ThreadRegistry registry;
    registry.start("zlvstat", [] { throw std::runtime_error("no answer"); });
    registry.start("other", [] { throw 42; });
    EXPECT_TRUE(registry.join_all(5s));
    EXPECT_TRUE(registry.running().empty());
}

TEST(ThreadRegistryTest, StartWithIdRecordsTheIdentityBeforeTheBodyRuns) {
    ThreadRegistry registry;
    std::atomic<std::uint64_t> current{0};
    std::promise<std::pair<std::uint64_t, std::uint64_t>> seen;
    // The second callback stores the identity, and the body reads it back: equality shows that it
    // ran first.
    const std::uint64_t id = registry.start_with_id(
        "monitoring_192.0.2.7",
        [&](std::uint64_t own) { seen.set_value({own, current.load()}); },
        [&](std::uint64_t own) { current = own; });
    const auto [own, recorded] = seen.get_future().get();
    EXPECT_EQ(own, id);
    EXPECT_EQ(recorded, id);
    EXPECT_TRUE(registry.join_all(2s));
}

}  // namespace
