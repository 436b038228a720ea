#include "ovu/main_script.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "helpers/consts.h"
#include "helpers/exception_report.h"
#include "helpers/thread_registry.h"
#include "ovu/app.h"

namespace ovu {

namespace log = vorpel_helpers::log;

namespace {

constexpr char PHOTO_FORMAT[] = "%(asctime)s %(levelname)-8s %(message)s";
// How long the end of the program waits for worker threads still running.
constexpr std::chrono::seconds THREAD_JOIN_LIMIT{5};

helpers::cmdline::Args g_args;

// A start without a terminal has no standard streams; console output then goes nowhere instead
// of into whatever file a later open() gets the free descriptor of.
void open_missing_std_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
}

void flush_logs() {
    for (log::Logger* logger : {&logger(), &logger_photo()})
        for (const auto& handler : logger->handlers()) handler->flush();
}

// The toolkit's own messages until the application object runs its initialisation: the one
// that matters is why the toolkit could not start (no display), and showing it in a message box,
// the toolkit's default, needs that very display and aborts the process instead.
class ToolkitStartLog : public wxLog {
  protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        const std::string text = msg.utf8_string();
        if (level <= wxLOG_Error)
            logger().error(text);
        else if (level == wxLOG_Warning)
            logger().warning(text);
        else
            logger().debug(text);
    }
};

// The last resort for an exception nothing caught (for example one leaving a destructor).
[[noreturn]] void on_terminate() {
    if (auto error = std::current_exception()) excepthook_override(error);
    flush_logs();
    std::_Exit(1);
}

}  // namespace

const helpers::cmdline::Args& args() { return g_args; }
log::Logger& logger() { return log::get_logger(); }
log::Logger& logger_photo() { return log::get_logger("photos"); }

void setup_logs(int command_line_level) {
    const int main_level = helpers::cmdline::main_level(command_line_level);
    log::InitOptions main;
    main.log_to = helpers::consts::LOG_MAIN;
    main.no_date = true;
    main.level = main_level;
    main.to_console = true;
    main.console_level = main_level;
    log::init_logger("", main);

    log::InitOptions photo;
    photo.level = command_line_level;
    photo.fmt = PHOTO_FORMAT;
    photo.no_date = true;
    log::init_logger("photos", photo);
}

void excepthook_override(const std::exception_ptr& error, std::source_location where) {
    namespace report = helpers::exception_report;
    logger().critical(report::uncaught_message(report::describe(error)), where);
}

bool handle_exception_in_main_loop(std::source_location where) {
    excepthook_override(std::current_exception(), where);
    return true;
}

bool join_threads_at_exit(std::chrono::milliseconds limit) {
    // Workers end on their own; wait for them, but not for ever.
    auto& threads = helpers::thread_registry::registry();
    if (threads.join_all(limit)) return true;
    std::string names;
    for (const auto& name : threads.running()) names += (names.empty() ? "" : ", ") + name;
    logger().warning("Threads still running at exit: " + names + ".");
    return false;
}

int run_main(int argc, char** argv) {
    open_missing_std_streams();
    helpers::consts::init();

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = helpers::cmdline::parse_args(arguments);
    switch (parsed.action) {
        case helpers::cmdline::ParseResult::Action::help:
            std::cout << parsed.text << std::flush;
            return parsed.exit_status();
        case helpers::cmdline::ParseResult::Action::refuse:
            std::cerr << parsed.text << std::flush;
            return parsed.exit_status();
        case helpers::cmdline::ParseResult::Action::run:
            break;
    }
    g_args = parsed.args;

    try {
        setup_logs(g_args.debug);
    } catch (const std::exception& e) {
        std::cerr << "The logs cannot be set up: " << e.what() << "\n";
        return 1;
    }
    logger().info("Application started v" + helpers::consts::VERSION_FULL());
    logger().debug("Running in debug mode.");
    std::set_terminate(on_terminate);

    int status = 0;
    try {
        const std::string start_path = argc > 0 ? argv[0] : "";
        StartupResult outcome;
        outcome.exit_status = 1;  // stays so when the toolkit cannot start at all
        // wxEntry owns the log target and hands it back once the toolkit is up (App::OnInit).
        wxLog::SetActiveTarget(new ToolkitStartLog);
        // From the toolkit's start on, a failed assertion goes to the main log, never to a
        // dialog that could end the program.
        install_assert_handler();
        // wxEntry owns the application object and deletes it at the end.
        wxApp::SetInstance(new App(default_startup_steps(), start_path, g_args.debug, outcome));
        const int loop_status = wxEntry(argc, argv);
        if (!outcome.run_loop) {
            flush_logs();
            return outcome.exit_status;
        }
        if (loop_status != 0) status = 1;  // an exception ended the main loop
    } catch (...) {
        excepthook_override(std::current_exception());
        status = 1;
    }
    if (status == 0) logger().info("Application exited normally.");

    if (!join_threads_at_exit(THREAD_JOIN_LIMIT)) {
        flush_logs();
        std::_Exit(status);  // static objects stay in place for the threads still running
    }
    flush_logs();
    return status;
}

}  // namespace ovu
