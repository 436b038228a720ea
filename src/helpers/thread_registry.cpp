/*
 * Runs jobs on detached threads and tracks them in a State block that the registry and its threads
 * own together. start_with_id enters a job in the list under the mutex before its thread exists,
 * and the thread calls finished as its last step, which takes the entry out and wakes join_all. No
 * thread handle is kept, so an empty list is the one sign that all jobs are through.
 */
#include "helpers/thread_registry.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "vorpel_helpers/log.h"

namespace helpers::thread_registry {

namespace {

// Set once at the start of each registry thread; empty elsewhere, which current_thread_name turns
// into "MainThread".
thread_local std::string t_thread_name;

}  // namespace

struct ThreadRegistry::State {
    struct Entry {
        std::uint64_t id;
        std::string name;
    };
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<Entry> running;
    std::uint64_t next_id = 1;

    void finished(std::uint64_t id) {
        std::lock_guard lock(mutex);
        std::erase_if(running, [id](const Entry& e) { return e.id == id; });
        ended.notify_all();
    }
};

ThreadRegistry::ThreadRegistry() : state_(std::make_shared<State>()) {}

std::uint64_t ThreadRegistry::start(const std::string& name, std::function<void()> body) {
    return start_with_id(name, [body = std::move(body)](std::uint64_t) { body(); });
}

std::uint64_t ThreadRegistry::start_with_id(const std::string& name,
                                            std::function<void(std::uint64_t)> body,
                                            const std::function<void(std::uint64_t)>& before_start) {
    std::uint64_t id = 0;
    {
        // The entry must exist before the thread does: otherwise a join_all right after start
        // could find the list empty while the job is still about to begin.
        std::lock_guard lock(state_->mutex);
        id = state_->next_id++;
        state_->running.push_back({id, name});
    }
    try {
        if (before_start) before_start(id);
        // Detached: the thread reports its end through the shared state, which is what the
        // end of the program waits on.
        std::thread([state = state_, id, name, body = std::move(body)]() mutable {
            t_thread_name = name;
            try {
                body(id);
            } catch (const std::exception& e) {
                vorpel_helpers::log::get_logger().error("Thread " + name +
                                                        " ended with an error: " + e.what());
            } catch (...) {
                vorpel_helpers::log::get_logger().error("Thread " + name +
                                                        " ended with an unknown error.");
            }
            // What the job holds goes before its end is reported: once the end of the program
            // has seen every job finish, no job's objects may still be torn down beside it.
            body = nullptr;
            state->finished(id);
        }).detach();
    } catch (...) {
        // Reached when before_start throws or no thread can be created. Without this the dead
        // entry would stay and join_all would always run into its limit.
        state_->finished(id);
        throw;
    }
    return id;
}

std::vector<std::string> ThreadRegistry::running() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
    for (const auto& e : state_->running) names.push_back(e.name);
    return names;
}

bool ThreadRegistry::join_all(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    // The list is tested before the first wait and after every wake-up, so an empty list returns
    // true at once, and a limit of zero merely asks.
    return state_->ended.wait_for(lock, limit, [this] { return state_->running.empty(); });
}

ThreadRegistry& registry() {
    static ThreadRegistry instance;
    return instance;
}

std::string current_thread_name() {
    return t_thread_name.empty() ? std::string("MainThread") : t_thread_name;
}

}  // namespace helpers::thread_registry
