#pragma once
// A 10 ms timer on the GUI thread that keeps the longest gap between its ticks: how long the
// event loop was kept from running, which is how long a user's click would wait.
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace ovu_bench {

class TimerGaps {
  public:
    using Clock = std::chrono::steady_clock;

    // `on_tick` (optional) sees each gap as it ends.
    explicit TimerGaps(std::function<void(Clock::duration)> on_tick = {})
        : on_tick_(std::move(on_tick)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = Clock::now();
            const auto gap = now - last_tick_;
            longest_ = std::max(longest_, gap);
            if (on_tick_) on_tick_(gap);
            last_tick_ = now;
        });
    }

    void start() {
        last_tick_ = Clock::now();
        timer_.Start(10);
    }
    void stop() { timer_.Stop(); }
    // The longest gap that has ended.
    Clock::duration longest() const { return longest_; }
    // The gap since the last tick, still open.
    Clock::duration open_gap() const { return Clock::now() - last_tick_; }
    // Forgets the gaps that have ended.
    void forget_longest() { longest_ = Clock::duration{0}; }

    static double ms(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }

  private:
    wxTimer timer_;
    std::function<void(Clock::duration)> on_tick_;
    Clock::time_point last_tick_ = Clock::now();
    Clock::duration longest_{0};
};

}  // namespace ovu_bench
