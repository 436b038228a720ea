#pragma once
// Named loggers with levels, propagation to the root logger and handlers with their own level,
// line format and time format. Our own small layer: the C++ logging libraries at hand have no
// logger hierarchy, name their backups differently and rotate on another boundary.
// One writer per log file path is shared by every handler on that path, so a file is rotated
// once for all of them.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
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

// The default file line and its time format.
inline constexpr std::string_view DEFAULT_FILE_FORMAT =
    "%(name)-9s %(asctime)s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s";
inline constexpr std::string_view DEFAULT_TIME_FORMAT = "%Y-%m-%d %H:%M:%S";
inline constexpr std::string_view CONSOLE_TIME_FORMAT = "%d.%m %H:%M:%S";
inline constexpr std::string_view DAILY_TIME_FORMAT = "%H:%M:%S";
inline constexpr std::uintmax_t MAX_LOG_BYTES = 2'097'152;

// One logged event, as the handlers see it.
struct Record {
    std::string name;  // "root" for the main logger
    int level = NOTSET;
    std::string message;
    std::string traceback;  // written on the lines after the message when not empty
    std::chrono::system_clock::time_point created;
    std::string filename;  // base name of the source file that logged
    int lineno = 0;
};

// A parsed line format: "%(field)s" / "%(field)-9s" / "%(field)d" placeholders and "%%".
// Fields: name, asctime, levelname, levelno, filename, lineno, message.
class LineFormat {
  public:
    // Throws std::invalid_argument for an unknown field or a malformed placeholder.
    explicit LineFormat(std::string_view format);
    std::string format(const Record& record, const std::string& time_format) const;

  private:
    struct Piece {
        std::string literal;  // used when field is empty
        std::string field;
        int width = 0;
        bool left = false;
    };
    std::vector<Piece> pieces_;
};

class Handler {
  public:
    explicit Handler(int level = NOTSET);
    virtual ~Handler();
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    int level() const;
    void set_level(int level);
    void set_format(std::string_view line_format, std::string_view time_format);

    // Writes the record when its level is at least the handler's level.
    void handle(const Record& record);
    virtual bool is_file_handler() const { return false; }
    virtual void flush() {}
    virtual void close() {}

  protected:
    // Called with the handler's lock held; `line` has no line break.
    virtual void emit(const std::string& line, const Record& record) = 0;
    std::mutex& lock() { return mutex_; }

  private:
    mutable std::mutex mutex_;
    int level_;
    LineFormat format_;
    std::string time_format_{DEFAULT_TIME_FORMAT};
};

// Writes each line to a stream, standard error unless a test gives another.
class ConsoleHandler : public Handler {
  public:
    explicit ConsoleHandler(int level = NOTSET);
    ConsoleHandler(std::ostream& stream, int level = NOTSET);
    void flush() override;

  protected:
    void emit(const std::string& line, const Record& record) override;

  private:
    std::ostream* stream_;
};

class FileWriter;

// Appends to a file; before each line, when the file's size plus the line (line break included)
// reaches `max_bytes`, the file becomes "<name>.1" and a new one starts. `max_bytes` 0 never
// rotates by size.
class RotatingFileHandler : public Handler {
  public:
    RotatingFileHandler(const std::filesystem::path& file, std::uintmax_t max_bytes,
                        int backup_count, bool delay, int level = NOTSET);
    ~RotatingFileHandler() override;
    bool is_file_handler() const override { return true; }
    void flush() override;
    void close() override;
    const std::filesystem::path& baseFilename() const { return base_filename_; }

  protected:
    void emit(const std::string& line, const Record& record) override;
    // Asked before each line; true closes the current file so the line goes to baseFilename().
    virtual bool should_switch_file(const Record&) { return false; }
    void set_base_filename(const std::filesystem::path& file);
    // Opens the file at once instead of at the first record.
    void open_now();

  private:
    std::filesystem::path base_filename_;
    std::uintmax_t max_bytes_;
    int backup_count_;
    std::shared_ptr<FileWriter> writer_;
};

// A file per calendar day: "<folder>/<YYYY-MM-DD>_<name>.log". The switch happens at the first
// record of a new day (or of an earlier one, when the clock was set back).
class DailyRotatingFileHandler : public RotatingFileHandler {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit DailyRotatingFileHandler(std::string name, const std::filesystem::path& folder = {},
                                      bool delay = false, Clock clock = {});
    // Sets today's date from the clock and returns the file path for it.
    std::string getFileName();
    int shouldRollover(const Record& record);
    const std::string& handler_name() const { return handler_name_; }

  protected:
    bool should_switch_file(const Record& record) override { return shouldRollover(record) != 0; }

  private:
    std::chrono::year_month_day local_today() const;

    std::string handler_name_;
    std::filesystem::path folder_;
    Clock clock_;
    std::chrono::year_month_day today_;
};

class Logger {
  public:
    explicit Logger(std::string name);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const std::string& name() const { return name_; }  // "" for the main logger
    int level() const;                                 // own level, NOTSET when not set
    void set_level(int level);
    int effective_level() const;
    bool is_enabled_for(int level) const { return level >= effective_level(); }
    bool propagate() const;
    void set_propagate(bool on);
    std::vector<std::shared_ptr<Handler>> handlers() const;
    void add_handler(std::shared_ptr<Handler> handler);
    void remove_handler(const std::shared_ptr<Handler>& handler);

    void log(int level, std::string_view message,
             std::source_location loc = std::source_location::current());
    void debug(std::string_view message,
               std::source_location loc = std::source_location::current());
    void info(std::string_view message, std::source_location loc = std::source_location::current());
    void warning(std::string_view message,
                 std::source_location loc = std::source_location::current());
    void error(std::string_view message,
               std::source_location loc = std::source_location::current());
    void critical(std::string_view message,
                  std::source_location loc = std::source_location::current());
    // Logs at `level` with a traceback text written on the lines after the message.
    void log_with_traceback(int level, std::string_view message, std::string_view traceback,
                            std::source_location loc = std::source_location::current());

  private:
    void emit(int level, std::string_view message, std::string_view traceback,
              const std::source_location& loc);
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
    std::optional<int> level;  // absent: the main logger's level at the time of the call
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
