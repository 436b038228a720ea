#include "ovu/app.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

#include "helpers/cmdline.h"
#include "helpers/conf.h"
#include "helpers/consts.h"
#include "helpers/exception_report.h"
#include "helpers/thread_registry.h"
#include "helpers/update_http.h"
#include "ovu/main_script.h"
#include "ovu/window_tree_frame.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "shared_ui/update.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace {

constexpr char CHANNEL_DEVEL[] = "devel";
constexpr char CHANNEL_TESTING[] = "testing";
constexpr char CHANNEL_STABLE[] = "stable";
constexpr char INSTALLER_FILE[] = "ovu_installer.exe";
constexpr char UPDATE_FAILED[] = "Update failed";

vorpel_helpers::log::Logger& main_log() { return vorpel_helpers::log::get_logger(); }

void warn_box(const std::string& text, const std::string& caption) {
    shared_ui::dialogs().message_box(to_wx(text), to_wx(caption), wxOK | wxICON_WARNING, nullptr);
}

// The update channel of ovu.conf; "stable" without one.
std::string read_channel(const helpers::conf::SettingsDocument& conf) {
    if (conf.has_option("General", "update_channel"))
        return conf.get("General", "update_channel").value_or("");
    return CHANNEL_STABLE;
}

// The devel channel updates from whichever of devel and testing is newer. Failures of the
// question are logged and shown; start-up goes on without an update then. Returns the channel
// to update from, or nothing when the update is skipped.
std::optional<std::string> newest_channel(const StartupSteps& steps) {
    namespace http = helpers::update_http;
    if (steps.update_host.empty()) {
        main_log().info("No update host is set; the newest update channel is not asked for.");
        return CHANNEL_DEVEL;
    }
    try {
        helpers::update_query::NewestChannel answer;
        run_with_wait_window([&] {
            answer = steps.get_newest_channel(update_query_url(steps.update_host),
                                              {CHANNEL_DEVEL, CHANNEL_TESTING});
        });
        const std::string channel = answer.channel.value_or(CHANNEL_DEVEL);
        if (channel != CHANNEL_DEVEL) {
            main_log().info("Channel " + channel +
                            " has a newer version of the software; updating from that channel.");
        }
        return channel;
    } catch (const helpers::update_query::MissingSectionHeaderError&) {
        main_log().error("No versions available on update server.");
    } catch (const http::ProxyError& e) {
        main_log().error(std::string("Checking for updates skipped: ") + e.what() + ".");
        warn_box(
            "Checking for updates skipped due to misconfigured proxy. Contact your network "
            "administrator.",
            UPDATE_FAILED);
    } catch (const http::ConnectionError&) {
        const std::string text =
            "Could not connect to " + steps.update_host + "! Checking for updates skipped.";
        main_log().error(text);
        warn_box(text, UPDATE_FAILED);
    } catch (const std::exception& e) {
        // An unreadable reply must not end the program: the user learns why no update came.
        const std::string text = std::string("Checking for updates skipped: ") + e.what();
        main_log().error(text);
        warn_box(text, UPDATE_FAILED);
    }
    return std::nullopt;
}

// Start-up cannot go on: `logged` goes to the main log, `shown` into the box, and the program
// ends with status 1.
StartupResult failed_start(const std::string& logged, const std::string& shown) {
    main_log().critical(logged);
    shared_ui::dialogs().message_box(to_wx(shown), "Application failed to start!",
                                     wxOK | wxICON_ERROR, nullptr);
    StartupResult result;
    result.exit_status = 1;
    return result;
}

}  // namespace

void set_icon(wxTopLevelWindow& window) {
    const std::string file = consts::ICON().string();
    wxImage image;
    {
        wxLogNull quiet;  // the failure is logged below, not shown in a log window
        image.LoadFile(to_wx(file), wxBITMAP_TYPE_ANY);
    }
    wxIcon icon;
    if (image.IsOk()) icon.CopyFromBitmap(wxBitmap(image));
    if (!icon.IsOk()) {
        main_log().log_with_traceback(vorpel_helpers::log::WARNING,
                                      "Failed to load application icon!",
                                      "The image " + file + " could not be read.");
        return;
    }
    window.SetIcon(icon);
}

std::string update_query_url(const std::string& host) {
    return "http://" + host + "/check.php?sw=zelvo-ovu";
}

void run_with_wait_window(const std::function<void()>& request) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };
    const auto outcome = std::make_shared<Outcome>();
    auto wait =
        shared_ui::update::ui().open_progress("ZeLVO-OV", "Checking for updates\u2026", 100);
    // The caller waits below, so the request and what it refers to outlive the worker's use.
    helpers::thread_registry::registry().start("update_check", [outcome, &request] {
        try {
            request();
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    });
    while (!outcome->done) {
        wait->pulse();  // also lets the toolkit paint
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    wait.reset();
    // Taken out of the shared outcome, so the worker never frees the exception read here.
    if (std::exception_ptr error = std::exchange(outcome->error, nullptr))
        std::rethrow_exception(error);
}

StartupSteps default_startup_steps() {
    StartupSteps steps;
    steps.update_host = consts::DEF_UPDATE_HOST();
    steps.get_newest_channel = [](const std::string& url,
                                  const std::vector<std::string>& channels) {
        return shared_ui::update::get_newest_channel(url, channels);
    };
    steps.check_for_updates = [](const std::string& ver_url, const std::string& file_name,
                                 const std::string& changelog_url, const std::string& curr_version,
                                 const std::string& icon_file) {
        shared_ui::update::UpdateSettings settings;
        settings.run_request = run_with_wait_window;
        return shared_ui::update::check_for_updates(ver_url, file_name, changelog_url, curr_version,
                                                    icon_file, settings);
    };
    return steps;
}

StartupResult initialise(const StartupSteps& steps, const std::string& start_path, int debug) {
    StartupResult result;
    std::string channel;
    try {
        channel = read_channel(helpers::conf::read_conf());
    } catch (const std::exception& e) {
        // Every later step would fail on the same file; say which file it is.
        const std::string text = "The settings file " + consts::CONF().string() +
                                 " cannot be read: " + e.what() +
                                 " Repair or remove it and start the program again.";
        return failed_start(text, text);
    }

    bool update = true;
    if (channel == CHANNEL_DEVEL) {
        const auto newest = newest_channel(steps);
        update = newest.has_value();
        if (newest) channel = *newest;
    }
    if (update && steps.update_host.empty()) {
        main_log().info("No update host is set; checking for updates skipped.");
        update = false;
    }
    if (update && !helpers::cmdline::is_development_run(start_path)) {
        // The channel comes from a file the user may edit: it must stay one query value.
        namespace http = helpers::update_http;
        const std::string ver_url = update_query_url(steps.update_host) +
                                    "&ch=" + http::encode_query_value(channel) +
                                    "&cur=" + http::encode_query_value(consts::VERSION());
        if (steps.check_for_updates(ver_url, INSTALLER_FILE, consts::CHANGELOG, consts::VERSION(),
                                    consts::ICON().string())) {
            result.exit_status = 0;  // the installer runs; this program makes way for it
            return result;
        }
    }

    ZelvoOv* window = nullptr;
    try {
        window = new ZelvoOv(nullptr, to_wx(consts::APP_WINDOW_TITLE()), consts::APP_WINDOW_NAME);
        set_icon(*window);
        wxTheApp->SetTopWindow(window);
        window->Show();
    } catch (const helpers::conf::SettingsError& e) {
        // A damaged systems.conf: the box names the file and the fault, not only the log.
        const std::string text =
            std::string(e.what()) + " Repair or remove the file and start the program again.";
        if (window != nullptr) window->Destroy();
        return failed_start(text, text);
    } catch (...) {
        const auto described = helpers::exception_report::describe(std::current_exception());
        if (window != nullptr) window->Destroy();
        return failed_start(helpers::exception_report::full_description(described),
                            "Fatal error occurred. Consult log for more information.");
    }

    if (debug <= vorpel_helpers::log::DEBUG) (new InspectionFrame(window))->Show();
    init_shape_canvas();
    result.run_loop = true;
    result.window = window;
    return result;
}

void log_failed_assertion(const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
    std::string text = "Toolkit assertion failed at " + shared_ui::from_wx(file) + ":" +
                       std::to_string(line) + " in " + shared_ui::from_wx(func) + ": " +
                       shared_ui::from_wx(cond);
    if (!msg.empty()) text += " (" + shared_ui::from_wx(msg) + ")";
    main_log().error(text);
}

wxAssertHandler_t install_assert_handler() { return wxSetAssertHandler(log_failed_assertion); }

App::App(StartupSteps steps, std::string start_path, int debug, StartupResult& outcome)
    : steps_(std::move(steps)),
      start_path_(std::move(start_path)),
      debug_(debug),
      outcome_(outcome) {}

bool App::OnInit() {
    // The toolkit is up: from here on its messages take its own default target again.
    delete wxLog::SetActiveTarget(nullptr);
    wxInitAllImageHandlers();
    outcome_ = initialise(steps_, start_path_, debug_);
    return outcome_.run_loop;
}

bool App::OnExceptionInMainLoop() { return handle_exception_in_main_loop(); }

void App::OnUnhandledException() { excepthook_override(std::current_exception()); }

void App::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                          const wxChar* msg) {
    log_failed_assertion(file, line, func, cond, msg);
}

void App::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
    try {
        wxApp::CallEventHandler(handler, functor, event);
    } catch (...) {
        handle_exception_in_main_loop();
    }
}

void App::ProcessPendingEvents() {
    // Each round takes the failed event off the queue, so the rest still get their turn.
    for (;;) {
        try {
            wxApp::ProcessPendingEvents();
            return;
        } catch (...) {
            handle_exception_in_main_loop();
        }
    }
}

}  // namespace ovu
