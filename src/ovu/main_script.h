#pragma once
// The program's start: command line, the main log and the photo log, the exception hook, the
// application object and its main loop, and the end.
#include <chrono>
#include <exception>
#include <source_location>

#include "helpers/cmdline.h"
#include "vorpel_helpers/log.h"

namespace ovu {

// Runs the program and returns the process's exit status: 0 after a normal end or the help
// text, 2 for a refused command line, 1 when start-up fails or an exception escapes.
int run_main(int argc, char** argv);

// The parsed command line (its `debug` is the command-line level).
const helpers::cmdline::Args& args();
// The main log (the root logger) and the photo log.
vorpel_helpers::log::Logger& logger();
vorpel_helpers::log::Logger& logger_photo();

// The program's end: waits at most `limit` for the worker threads and names those still running
// in the main log. True when none is left.
bool join_threads_at_exit(std::chrono::milliseconds limit);

// Sets up the main log and the photo log for a command-line level.
void setup_logs(int command_line_level);

// Writes one CRITICAL record about an uncaught exception to the main log, attributed to the
// code that handed it over.
void excepthook_override(const std::exception_ptr& error,
                         std::source_location where = std::source_location::current());

// For a catch block on the GUI thread: logs the exception being handled and answers true, so
// the main loop goes on with the next event.
bool handle_exception_in_main_loop(std::source_location where = std::source_location::current());

}  // namespace ovu
