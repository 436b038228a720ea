#pragma once
// The program's command line: `-d`/`--debug` with an optional integer level, and `-h`/`--help`.
// A parser of our own: the usual ones cannot take an optional value from the next argument
// ("-d 5"), and this one runs before the toolkit starts, so help needs no display.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpers::cmdline {

inline constexpr int LEVEL_ABSENT = 30;    // no -d: WARNING
inline constexpr int LEVEL_NO_VALUE = 10;  // -d alone: DEBUG

// The parsed command line.
struct Args {
    int debug = LEVEL_ABSENT;  // the command-line level
};

// What the caller does with a command line.
struct ParseResult {
    enum class Action { run, help, refuse };
    Action action = Action::run;
    Args args;
    // Help: the text for standard output. Refuse: the usage and the reason, for standard error.
    std::string text;
    int exit_status() const { return action == Action::refuse ? 2 : 0; }
};

// `argv` without the program's own path. `prog` names the program in usage lines.
ParseResult parse_args(const std::vector<std::string>& argv, std::string_view prog = "ovu");

std::string usage(std::string_view prog);

// The level of the main log and its console: the command-line level, but never above INFO.
int main_level(int command_line_level);

// A start through a path whose text after the last dot is DEV_MARKER is a development run, which
// never installs an update. Only the start path counts; a path without a dot is never one.
inline constexpr char DEV_MARKER[] = "dev";
bool is_development_run(std::string_view start_path);

}  // namespace helpers::cmdline
