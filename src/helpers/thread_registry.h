#pragma once
// Every worker thread of the program starts here: it gets a name, a catch-all around its body
// (an exception leaving a std::thread would end the whole process), and a place in the list of
// running threads, so the close handler can name the ones still running and the end of the
// program can wait for them, but not without limit.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace helpers::thread_registry {

class ThreadRegistry {
  public:
    ThreadRegistry();
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    // Starts `body` on a new thread named `name` and returns its identity (never 0). An
    // exception that leaves the body is logged at ERROR with the thread's name.
    std::uint64_t start(const std::string& name, std::function<void()> body);

    // As start, for a body that needs its own identity: `before_start` gets it on the calling
    // thread before the new thread runs (so a shared "current thread" record is in place before
    // the body first tests it), and the body gets it as its argument.
    std::uint64_t start_with_id(const std::string& name, std::function<void(std::uint64_t)> body,
                                const std::function<void(std::uint64_t)>& before_start = {});

    // Names of the threads still running, in start order.
    std::vector<std::string> running() const;

    // Waits until every thread has ended or `limit` has passed; true when none is left.
    bool join_all(std::chrono::milliseconds limit);

  private:
    // Shared with the threads, so a thread that ends after the registry is gone is harmless.
    struct State;
    std::shared_ptr<State> state_;
};

// The program's registry.
ThreadRegistry& registry();

// The name the registry gave the calling thread; "MainThread" for any thread it did not start.
std::string current_thread_name();

}  // namespace helpers::thread_registry
