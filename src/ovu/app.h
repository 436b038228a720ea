#pragma once
// The application object and what it does before the main loop: update channel, self-update,
// the main window, the inspection tool.
#include <wx/app.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>
#include <vector>

#include "helpers/update_query.h"

namespace ovu {

class ZelvoOv;

// The steps of start-up that reach the update server; tests put in their own.
struct StartupSteps {
    std::function<helpers::update_query::NewestChannel(const std::string& url,
                                                       const std::vector<std::string>& channels)>
        get_newest_channel;
    std::function<bool(const std::string& ver_url, const std::string& file_name,
                       const std::string& changelog_url, const std::string& curr_version,
                       const std::string& icon_file)>
        check_for_updates;
    // The update server's host; empty: neither step is asked.
    std::string update_host;
};

// The real steps, against the update server.
StartupSteps default_startup_steps();

// Runs `request` on a worker thread while a pulsing wait window "Checking for updates…" stays
// painted, and returns when it is done; its failure is thrown again here. For the requests of
// start-up, which would otherwise leave nothing on screen while they wait.
void run_with_wait_window(const std::function<void()>& request);

struct StartupResult {
    bool run_loop = false;  // the main window is up; run the main loop
    int exit_status = 0;    // when not: 0 after an update started, 1 after a failure
    ZelvoOv* window = nullptr;
};

// Everything the application's initialisation does after the image handlers are registered.
// `start_path` is the program's first command-line element; `debug` the command-line level.
StartupResult initialise(const StartupSteps& steps, const std::string& start_path, int debug);

// Gives `window` the program's icon; an icon that cannot be loaded is logged as the warning
// "Failed to load application icon!" and the window goes without.
void set_icon(wxTopLevelWindow& window);

// The address of this program's update query at `host`, without the channel.
std::string update_query_url(const std::string& host);

// The program's handler of a failed toolkit assertion: it writes the assertion to the main log
// at ERROR, with the file, line, function, condition and message, and shows nothing, so the
// program goes on; a user never meets the toolkit's assertion dialog.
void log_failed_assertion(const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg);
// Makes log_failed_assertion the toolkit's assertion handler; returns the one it replaces.
wxAssertHandler_t install_assert_handler();

class App : public wxApp {
  public:
    // `outcome` receives the result of the initialisation, which outlives the application
    // object.
    App(StartupSteps steps, std::string start_path, int debug, StartupResult& outcome);
    bool OnInit() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    // Where the toolkit's default assertion handler would show its dialog.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;
    // An exception that leaves an event handler, a queued event or a CallAfter closure is
    // logged and the program goes on with the next event; the toolkit's own loop would
    // otherwise end the program for the ones it meets outside its dispatch.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                          wxEvent& event) const override;
    void ProcessPendingEvents() override;

  private:
    StartupSteps steps_;
    std::string start_path_;
    int debug_;
    StartupResult& outcome_;
};

}  // namespace ovu
