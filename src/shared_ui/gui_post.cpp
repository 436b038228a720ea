#include "shared_ui/gui_post.h"

#include <wx/app.h>

#include <mutex>

#include "helpers/consts.h"
#include "shared_ui/find_window.h"

namespace shared_ui::gui_post {

namespace {

// Guards the count and every hand-over: a frame cannot go away in the middle of one.
std::mutex g_mutex;
int g_frames = 0;

}  // namespace

void post_to_frame(std::function<void(wxWindow& frame)> job) {
    std::lock_guard lock(g_mutex);
    if (g_frames == 0 || wxTheApp == nullptr) return;
    wxTheApp->CallAfter([job = std::move(job)] {
        wxWindow* frame = find_top_level_by_name(helpers::consts::APP_WINDOW_NAME);
        if (frame == nullptr || frame->IsBeingDeleted()) return;
        job(*frame);
    });
}

FrameGate::FrameGate() {
    std::lock_guard lock(g_mutex);
    ++g_frames;
}

FrameGate::~FrameGate() {
    std::lock_guard lock(g_mutex);
    --g_frames;
}

}  // namespace shared_ui::gui_post
