// Line formats, handlers and the file writers shared by every handler on one path.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <stdexcept>
#include <system_error>

#include "vorpel_helpers/log.h"

namespace vorpel_helpers::log {

namespace fs = std::filesystem;

// Turns records into text lines and writes them to a stream or a log file. A handler locks itself,
// filters by level, formats the record and passes the line to its emit. File handlers pass it on
// to a writer shared by the handlers on the same normalized path, which opens the file, rotates it
// by size and flushes after the line. The daily handler switches to another path when the local
// date changes. Locks are taken from handler to writer, and neither mutex is recursive, so code
// running inside emit must not take its own handler's lock again.
std::string level_name(int level) {
    switch (level) {
        case DEBUG:
            return "DEBUG";
        case INFO:
            return "INFO";
        case WARNING:
            return "WARNING";
        case ERROR:
            return "ERROR";
        case CRITICAL:
            return "CRITICAL";
        case NOTSET:
            return "NOTSET";
        default:
            return "Level " + std::to_string(level);
    }
}

namespace {

// A failing log must never fail the code that logged: the fault goes to standard error.
void report_error(std::string_view what) {
    std::cerr << "--- Logging error ---\n" << what << '\n' << std::flush;
}

std::tm local_tm(std::chrono::system_clock::time_point tp) {
    const std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm out{};
    // localtime_r fills the caller's struct; plain localtime uses a shared buffer that handlers on
    // other threads could overwrite.
    localtime_r(&t, &out);
    return out;
}

std::string format_time(std::chrono::system_clock::time_point tp, const std::string& time_format) {
    if (time_format.empty()) return {};
    const std::tm tm = local_tm(tp);
    // The 17-character default time format starts with 64 + 17 * 4 = 132 bytes, ample for its
    // 19-character result.
    std::string buf(64 + time_format.size() * 4, '\0');
    for (;;) {
        const std::size_t n = std::strftime(buf.data(), buf.size(), time_format.c_str(), &tm);
        // strftime gives 0 both for "too small" and for a legitimately empty result.
        if (n > 0 || buf.size() > 4096) {
            buf.resize(n);
            return buf;
        }
        // Doubling ends once the size passes 4096, so a format whose result is truly empty returns
        // an empty string and does not loop forever.
        buf.resize(buf.size() * 2);
    }
}

bool is_numeric_field(std::string_view field) { return field == "lineno" || field == "levelno"; }

// A field added here also needs a branch in LineFormat::format, whose last else treats what is
// left as the message.
bool is_known_field(std::string_view field) {
    return field == "name" || field == "asctime" || field == "levelname" || field == "filename" ||
           field == "message" || is_numeric_field(field);
}

}  // namespace

// ---------------------------------------------------------------- LineFormat

LineFormat::LineFormat(std::string_view format) {
    // This helper always throws, so the code after a failed check does not run and may rely on the
    // condition it tested.
    auto fail = [&](std::string_view why) {
        throw std::invalid_argument("The log line format \"" + std::string(format) + "\" " +
                                    std::string(why) + ".");
    };
    std::string literal;
    std::size_t i = 0;
    // The scan collects plain text until a field starts. "%(name)-9s x%%" becomes a left-aligned
    // field "name" of width 9, followed by the literal " x%".
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            literal += '%';
            i += 2;
            continue;
        }
        if (i + 1 >= format.size() || format[i + 1] != '(')
            fail("has a percent sign without a field");
        const std::size_t close = format.find(')', i + 2);
        if (close == std::string_view::npos) fail("has an unclosed field name");
        Piece piece;
        piece.field = std::string(format.substr(i + 2, close - i - 2));
        if (!is_known_field(piece.field)) fail("names the unknown field \"" + piece.field + "\"");
        std::size_t j = close + 1;
        // A minus sign asks for padding on the right; without it the value is pushed to the right
        // edge of its column.
        if (j < format.size() && format[j] == '-') {
            piece.left = true;
            ++j;
        }
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            piece.width = piece.width * 10 + (format[j] - '0');
            // Testing after each digit stops a long run of digits before the int can overflow.
            if (piece.width > 1000) fail("has a field width that is too large");
            ++j;
        }
        if (j >= format.size() || (format[j] != 's' && format[j] != 'd'))
            fail("has a field without the conversion letter s or d");
        // The reverse is allowed: a numeric field may use s, and both letters give the same text,
        // since the letter is not stored.
        if (format[j] == 'd' && !is_numeric_field(piece.field))
            fail("converts the text field \"" + piece.field + "\" as a number");
        // Text gathered before the field is stored first, which keeps the pieces in output order.
        if (!literal.empty()) pieces_.push_back(Piece{std::move(literal), {}, 0, false});
        // A moved-from string has an unspecified value, so it is cleared before it collects text
        // again.
        literal.clear();
        pieces_.push_back(std::move(piece));
        i = j + 1;
    }
    // Text after the last field, or a format with no fields at all, is stored here.
    if (!literal.empty()) pieces_.push_back(Piece{std::move(literal), {}, 0, false});
}

std::string LineFormat::format(const Record& record, const std::string& time_format) const {
    std::string out;
    for (const Piece& p : pieces_) {
        if (p.field.empty()) {
            out += p.literal;
            continue;
        }
        std::string value;
        if (p.field == "name")
            value = record.name;
        else if (p.field == "asctime")
            value = format_time(record.created, time_format);
        else if (p.field == "levelname")
            value = level_name(record.level);
        else if (p.field == "levelno")
            value = std::to_string(record.level);
        else if (p.field == "filename")
            value = record.filename;
        else if (p.field == "lineno")
            value = std::to_string(record.lineno);
        else
            value = record.message;
        const std::size_t width = static_cast<std::size_t>(p.width);
        // The width is a minimum counted in bytes, and longer values are not cut. "INFO" in
        // "%(levelname)-8s" gets four spaces after it, while "CRITICAL" fills the column exactly.
        if (value.size() < width) {
            const std::string pad(width - value.size(), ' ');
            value = p.left ? value + pad : pad + value;
        }
        out += value;
    }
    return out;
}

// ---------------------------------------------------------------- Handler

Handler::Handler(int level) : level_(level), format_("%(message)s") {}
Handler::~Handler() = default;

int Handler::level() const {
    std::lock_guard guard(mutex_);
    return level_;
}

void Handler::set_level(int level) {
    std::lock_guard guard(mutex_);
    level_ = level;
}

void Handler::set_format(std::string_view line_format, std::string_view time_format) {
    LineFormat parsed(line_format);  // parse before taking the lock; throws on a bad format
    std::lock_guard guard(mutex_);
    format_ = std::move(parsed);
    time_format_ = std::string(time_format);
}

void Handler::handle(const Record& record) {
    // The lock is held through emit, so lines of one handler are written one at a time and a
    // format change cannot land in the middle of a record.
    std::lock_guard guard(mutex_);
    if (record.level < level_) return;
    std::string line = format_.format(record, time_format_);
    if (!record.traceback.empty()) {
        std::string_view tb = record.traceback;
        // One final line break is dropped because the output step adds its own; otherwise a blank
        // line would follow the traceback.
        if (tb.back() == '\n') tb.remove_suffix(1);
        line += '\n';
        line += tb;
    }
    emit(line, record);
}

// ---------------------------------------------------------------- ConsoleHandler

ConsoleHandler::ConsoleHandler(int level) : ConsoleHandler(std::cerr, level) {}
ConsoleHandler::ConsoleHandler(std::ostream& stream, int level)
    : Handler(level), stream_(&stream) {}

void ConsoleHandler::emit(const std::string& line, const Record&) {
    // One write per line: handlers of other loggers may share the stream.
    const std::string text = line + '\n';
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream is flushed directly because the handler's own flush() would lock the mutex that
    // handle() already holds.
    stream_->flush();
}

void ConsoleHandler::flush() {
    std::lock_guard guard(lock());
    stream_->flush();
}

// ---------------------------------------------------------------- FileWriter

// The one open file of a log path. Every handler on the path writes through it, so the size
// test and the rotation happen once, under one lock, for all of them.
class FileWriter {
  public:
    explicit FileWriter(fs::path path) : path_(std::move(path)) {}
    ~FileWriter() { close_file(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void open() {
        std::lock_guard guard(mutex_);
        std::string error;
        // Opening on request throws, so a caller that wants the file at once learns of the
        // failure. write() reports the same failure and returns, because it runs inside a log
        // call.
        if (!ensure_open(error)) throw std::runtime_error(error);
    }

    void write(const std::string& line, std::uintmax_t max_bytes, int backup_count) {
        std::lock_guard guard(mutex_);
        std::string error;
        if (!ensure_open(error)) {
            report_error(error);
            return;
        }
        // The extra byte is the line break written after the text.
        const std::uintmax_t needed = line.size() + 1;
        // With a limit of 2097152 and 2097100 bytes in the file, a 51-byte line needs 52, reaches
        // the limit exactly and goes to a new file. A zero limit or backup count turns rotation
        // off, as the daily handler does.
        if (max_bytes > 0 && backup_count > 0 && current_size() + needed >= max_bytes &&
            is_regular(path_)) {
            if (!rotate(backup_count, error) || !ensure_open(error)) {
                report_error(error);
                return;
            }
        }
        // Flushing after the line hands it to the operating system at once, so it is not left in
        // the process buffer if the program crashes.
        const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                        std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
        if (!ok) {
            report_error("Could not write the log file " + path_.string() + ": " +
                         std::strerror(errno) + ".");
            close_file();  // the next record opens the file anew
        }
    }

    void flush() {
        std::lock_guard guard(mutex_);
        if (file_) std::fflush(file_);
    }

  private:
    static bool is_regular(const fs::path& p) {
        std::error_code ec;
        // An existing path such as /dev/null must not be renamed as a backup. A missing path
        // passes, since rotate() checks for existence before renaming.
        return !fs::exists(p, ec) || fs::is_regular_file(p, ec);
    }

    bool ensure_open(std::string& error) {
        // Later lines reuse the open file. After a rotation or a write error file_ is null, and
        // the next call opens the path again.
        if (file_) return true;
        // "e": the descriptor is not inherited by programs the client starts.
        file_ = std::fopen(path_.c_str(), "abe");
        if (file_) return true;
        error = "Could not open the log file " + path_.string() + ": " + std::strerror(errno) + ".";
        return false;
    }

    std::uintmax_t current_size() {
        // The position of a freshly opened append stream need not be at the end, so it is moved
        // there before being read as the size. A failure counts as size 0.
        if (std::fseek(file_, 0, SEEK_END) != 0) return 0;
        const long pos = std::ftell(file_);
        return pos < 0 ? 0 : static_cast<std::uintmax_t>(pos);
    }

    void close_file() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    static fs::path numbered(const fs::path& p, int n) {
        return fs::path(p.string() + "." + std::to_string(n));
    }

    bool rotate(int backup_count, std::string& error) {
        // The stream must be closed before the rename; if kept open it would go on writing into
        // the backup.
        close_file();
        std::error_code ec;
        // Backups move from the highest number down, so none is overwritten before it has moved.
        // With a count of 3, ".2" becomes ".3", ".1" becomes ".2", and the current file then
        // becomes ".1". With a count of 1 the loop does not run.
        for (int i = backup_count - 1; i >= 1; --i) {
            if (fs::exists(numbered(path_, i), ec)) {
                fs::remove(numbered(path_, i + 1), ec);
                fs::rename(numbered(path_, i), numbered(path_, i + 1), ec);
                if (ec) break;
            }
        }
        // An error while shifting skips these two steps, so ".1" is not deleted when it could not
        // be moved on.
        if (!ec) fs::remove(numbered(path_, 1), ec);
        if (!ec && fs::exists(path_, ec)) fs::rename(path_, numbered(path_, 1), ec);
        if (ec) {
            error = "Could not rotate the log file " + path_.string() + ": " + ec.message() + ".";
            return false;
        }
        return true;
    }

    std::mutex mutex_;
    fs::path path_;
    std::FILE* file_ = nullptr;
};

namespace {

std::shared_ptr<FileWriter> acquire_writer(const fs::path& absolute_path) {
    static std::mutex mutex;
    // Weak pointers let the file close when the last handler drops its writer; a shared pointer
    // here would keep it open until the program ends.
    static std::map<std::string, std::weak_ptr<FileWriter>> writers;
    // The lock covers both lookup and creation, so two threads cannot make two writers for one
    // path.
    std::lock_guard guard(mutex);
    std::erase_if(writers, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = writers[absolute_path.string()];
    if (auto existing = slot.lock()) return existing;
    auto made = std::make_shared<FileWriter>(absolute_path);
    slot = made;
    return made;
}

// Relative and absolute spellings of a path give the same key, and "logs/../logs/a.log" matches
// "logs/a.log". Symbolic links are not resolved, so a linked path gets its own writer.
fs::path absolute_normal(const fs::path& p) { return fs::absolute(p).lexically_normal(); }

}  // namespace

// ---------------------------------------------------------------- RotatingFileHandler

RotatingFileHandler::RotatingFileHandler(const fs::path& file, std::uintmax_t max_bytes,
                                         int backup_count, bool delay, int level)
    : Handler(level),
      base_filename_(absolute_normal(file)),
      max_bytes_(max_bytes),
      backup_count_(backup_count) {
    // With delay set, no file is created until the first record passes the handler's level.
    if (!delay) open_now();
}

RotatingFileHandler::~RotatingFileHandler() = default;

void RotatingFileHandler::open_now() {
    std::lock_guard guard(lock());
    if (!writer_) writer_ = acquire_writer(base_filename_);
    writer_->open();
}

void RotatingFileHandler::set_base_filename(const fs::path& file) {
    // No lock is taken here, because a date switch calls this from inside emit, where handle()
    // already holds it.
    base_filename_ = absolute_normal(file);
}

void RotatingFileHandler::emit(const std::string& line, const Record& record) {
    // A date switch has already updated base_filename_ when it returns true, so dropping the old
    // writer makes the next line acquire one for the new path.
    if (should_switch_file(record)) writer_.reset();
    if (!writer_) writer_ = acquire_writer(base_filename_);
    writer_->write(line, max_bytes_, backup_count_);
}

void RotatingFileHandler::flush() {
    std::lock_guard guard(lock());
    if (writer_) writer_->flush();
}

void RotatingFileHandler::close() {
    std::lock_guard guard(lock());
    if (writer_) writer_->flush();
    // This only detaches the handler; emit would acquire a writer again for a later record.
    writer_.reset();  // the file closes when no other handler on the path holds it
}

// ---------------------------------------------------------------- DailyRotatingFileHandler

namespace {
DailyRotatingFileHandler::Clock clock_or_system(DailyRotatingFileHandler::Clock clock) {
    // An empty std::function tests as false, and calling it would throw, so the system clock takes
    // its place.
    if (clock) return clock;
    return [] { return std::chrono::system_clock::now(); };
}
}  // namespace

// The base class is built before clock_ and folder_ exist, so it gets a provisional path and must
// not open it; the body then sets the dated path. The two zeros turn off rotation by size. The
// base also reads name before the member initializer moves it away.
DailyRotatingFileHandler::DailyRotatingFileHandler(std::string name, const fs::path& folder,
                                                   bool delay, Clock clock)
    : RotatingFileHandler(folder / (name + ".log"), 0, 0, /*delay=*/true),
      handler_name_(std::move(name)),
      folder_(folder),
      clock_(clock_or_system(std::move(clock))) {
    set_base_filename(getFileName());
    if (!delay) open_now();
}

std::chrono::year_month_day DailyRotatingFileHandler::local_today() const {
    const std::tm tm = local_tm(clock_());
    // The tm struct counts years from 1900 and months from 0: tm_year 124, tm_mon 0 and tm_mday 5
    // give 2024-01-05.
    return std::chrono::year_month_day{std::chrono::year{tm.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

std::string DailyRotatingFileHandler::getFileName() {
    // This changes today_, the date shouldRollover compares with, so the returned path has to go
    // to set_base_filename, as both callers here do.
    today_ = local_today();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(today_.year()),
                  static_cast<unsigned>(today_.month()), static_cast<unsigned>(today_.day()));
    return (folder_ / (std::string(date) + "_" + handler_name_ + ".log")).string();
}

int DailyRotatingFileHandler::shouldRollover(const Record&) {
    // The test is for a different date, not a later one. Once the switch is made today_ matches,
    // so further records that day stay in the same file.
    if (local_today() == today_) return 0;
    set_base_filename(getFileName());
    return 1;
}

}  // namespace vorpel_helpers::log
