#pragma once
// The user's Cancel of "Please wait" at a chosen point of a command, through the wait's own
// seams: no timing decides where it lands.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "shared_ui/blocking_task.h"

namespace ovu_test {

// Cancel pressed once a step's worker has come through and before the wait has seen it end:
// the worker of step `held` (1 for a command's first network step) waits on its way out until
// the Cancel has been pressed.
inline void cancel_as_step_ends(int held) {
    struct Press {
        std::atomic<int> steps{0};
        std::atomic<bool> through{false};
        std::atomic<bool> pressed{false};
    };
    auto press = std::make_shared<Press>();
    shared_ui::blocking_task::set_work_end_probe([press, held] {
        if (++press->steps != held) return;
        press->through = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!press->pressed && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    shared_ui::blocking_task::set_cancel_probe([press](std::chrono::milliseconds) {
        if (!press->through) return false;
        press->pressed = true;
        return true;
    });
}

// Cancel pressed at the first look of the wait: a step that has not ended by then (a connect
// to an address that does not answer) is cancelled in its middle.
inline void cancel_at_once() {
    shared_ui::blocking_task::set_work_end_probe(nullptr);
    shared_ui::blocking_task::set_cancel_probe([](std::chrono::milliseconds) { return true; });
}

inline void no_cancel() {
    shared_ui::blocking_task::set_cancel_probe(nullptr);
    shared_ui::blocking_task::set_work_end_probe(nullptr);
}

}  // namespace ovu_test
