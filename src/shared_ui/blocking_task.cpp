#include "shared_ui/blocking_task.h"

#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "helpers/thread_registry.h"

namespace shared_ui::blocking_task {

namespace {

using namespace std::chrono_literals;
constexpr auto SHOW_AFTER = 500ms;
constexpr auto STEP = 20ms;

std::function<bool(std::chrono::milliseconds)>& cancel_probe() {
    static std::function<bool(std::chrono::milliseconds)> probe;
    return probe;
}

std::function<void()>& work_end_probe() {
    static std::function<void()> probe;
    return probe;
}

struct Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
};

}  // namespace

void set_cancel_probe(std::function<bool(std::chrono::milliseconds)> probe) {
    cancel_probe() = std::move(probe);
}

void set_work_end_probe(std::function<void()> probe) { work_end_probe() = std::move(probe); }

void run(const std::string& name, const wxString& message,
         const std::shared_ptr<helpers::tcp_client::Canceller>& canceller,
         std::function<void()> work) {
    auto outcome = std::make_shared<Outcome>();
    helpers::thread_registry::registry().start(name, [outcome, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        if (work_end_probe()) work_end_probe()();
        // The error is handed over, not shared: the waiting thread alone holds it from here on,
        // so the exception is freed on the thread that reads it (the standard library counts
        // its references where a thread checker cannot see them).
        std::lock_guard lock(outcome->mutex);
        outcome->error = std::move(error);
        outcome->done = true;
        outcome->ended.notify_all();
    });

    // The user cannot start another command meanwhile; the windows still repaint.
    wxWindowDisabler disabled;
    std::unique_ptr<wxProgressDialog> progress;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(outcome->mutex);
            if (outcome->ended.wait_for(lock, STEP, [&] { return outcome->done; })) break;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        if (!progress && waited >= SHOW_AFTER)
            progress = std::make_unique<wxProgressDialog>(
                "Please wait", message, 100, nullptr,
                wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
        bool cancel = progress && !progress->Pulse();
        if (cancel_probe() && cancel_probe()(waited)) cancel = true;
        if (cancel) canceller->abort();
        if (!progress && wxTheApp != nullptr) wxTheApp->Yield(true);
    }
    progress.reset();
    std::exception_ptr error;
    {
        std::lock_guard lock(outcome->mutex);
        error = std::exchange(outcome->error, nullptr);
    }
    // A Cancel counts whatever the worker was doing when it was pressed: it may have come
    // through meanwhile (its last read was in, it was parsing) or failed otherwise.
    if (canceller->aborted())
        throw helpers::tcp_client::NetError(helpers::tcp_client::ErrorKind::aborted,
                                            "The connection was aborted.");
    if (error) std::rethrow_exception(error);
}

}  // namespace shared_ui::blocking_task
