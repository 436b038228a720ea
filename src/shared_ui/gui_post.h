#pragma once
// The one way a worker hands work to the GUI thread: the job runs there with the main window
// ("zelvo_ov"), found by name when the job runs, and not at all when the window is gone or
// closing. Jobs posted by one thread run in the order posted.
#include <wx/window.h>

#include <functional>

namespace shared_ui::gui_post {

// Posts `job`; it is dropped when no main window lives (the toolkit may be ending).
void post_to_frame(std::function<void(wxWindow& frame)> job);

// Held by the main window for its lifetime: while one exists, posting reaches the toolkit.
class FrameGate {
  public:
    FrameGate();
    ~FrameGate();
    FrameGate(const FrameGate&) = delete;
    FrameGate& operator=(const FrameGate&) = delete;
};

}  // namespace shared_ui::gui_post
