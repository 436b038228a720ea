#pragma once
// What the whole-client benchmark cases share: turning the event loop, the process's resident
// memory, a dialogs stand-in that prints instead of asking, and the monitor toggle's press.
#include <unistd.h>
#include <wx/app.h>
#include <wx/tglbtn.h>

#include <cstdio>
#include <fstream>

#include "helpers/consts.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"

namespace ovu_bench {

// Lets the GUI thread handle what is queued for it, as its loop would.
inline void pump() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}

// The process's resident memory now, in MiB.
inline double rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Message boxes print their text and answer OK, so no case waits on a window.
class SilentDialogs : public shared_ui::Dialogs {
  public:
    int message_box(const wxString& message, const wxString&, long, wxWindow*) override {
        std::printf("message box: %s\n", message.utf8_str().data());
        return wxOK;
    }
};

// Presses the main window's monitor toggle as a click does.
inline void press_monitor(wxWindow* window) {
    auto& toggle = shared_ui::require_window<wxToggleButton>(window, helpers::consts::BTN_MONITOR);
    toggle.Enable();
    toggle.SetValue(true);
    wxCommandEvent press(wxEVT_TOGGLEBUTTON, toggle.GetId());
    press.SetEventObject(&toggle);
    toggle.ProcessWindowEvent(press);
}

}  // namespace ovu_bench
