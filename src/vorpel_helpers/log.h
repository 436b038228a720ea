#pragma once
// Named loggers with levels, propagation to the root logger and handlers with their own level,
// line format and time format. One writer per log file path is shared by every handler on that
// path, so a file is rotated once for all of them.
#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel_helpers::log {

inline constexpr int NOTSET = 0;
inline constexpr int DEBUG = 10;
inline constexpr int INFO = 20;
inline constexpr int WARNING = 30;
inline constexpr int ERROR = 40;
inline constexpr int CRITICAL = 50;

// Name printed for a level: "DEBUG" .. "CRITICAL", "Level N" for any other number.
std::string level_name(int level);

// Handlers and records are defined in the implementation's own header section below; code
// outside the logging layer only looks loggers up and logs through them.
class Handler;

class Logger {
public:
    explicit Logger(std::string name);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const std::string& name() const { return name_; }  // "" for the main logger
    int level() const;                                  // own level, NOTSET when not set
    void set_level(int level);
    int effective_level() const;
    bool propagate() const;
    void set_propagate(bool on);
    std::vector<std::shared_ptr<Handler>> handlers() const;
    void add_handler(std::shared_ptr<Handler> handler);
    void remove_handler(const std::shared_ptr<Handler>& handler);

    void log(int level, std::string_view message,
             std::source_location loc = std::source_location::current());
    void debug(std::string_view message, std::source_location loc = std::source_location::current());
    void info(std::string_view message, std::source_location loc = std::source_location::current());
    void warning(std::string_view message,
                 std::source_location loc = std::source_location::current());
    void error(std::string_view message, std::source_location loc = std::source_location::current());
    void critical(std::string_view message,
                  std::source_location loc = std::source_location::current());
    // Logs at `level` with a traceback text written on the lines after the message.
    void log_with_traceback(int level, std::string_view message, std::string_view traceback,
                            std::source_location loc = std::source_location::current());

private:
    std::string name_;
    struct State;
    std::unique_ptr<State> state_;
};

// The logger of `name`, made on first lookup; "" is the main logger.
Logger& get_logger(std::string_view name = "");

struct InitOptions {
    bool to_file = true;
    std::optional<std::filesystem::path> folder;  // absent: "logs" under the working folder
    std::optional<std::string> fmt;
    std::optional<int> level;
    std::optional<std::string> log_to;
    bool make_dir = true;
    bool no_date = false;
    bool to_console = false;
    std::optional<std::string> console_fmt;
    std::optional<int> console_level;
    int logger_padding = 12;
    bool add_line_number = false;
    bool exist_ok = false;
};

// The one way a logger gets its outputs.
Logger& init_logger(std::string_view name, const InitOptions& options = {},
                    std::source_location caller = std::source_location::current());

void remove_handlers(Logger& logger, bool file_only = false);
void change_level(Logger& logger, int level);

}  // namespace vorpel_helpers::log
