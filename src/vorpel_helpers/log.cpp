// Logger registry, propagation and the logger factory.
#include "vorpel_helpers/log.h"

#include <atomic>
#include <iostream>
#include <map>
#include <stdexcept>

namespace vorpel_helpers::log {

namespace fs = std::filesystem;

// Keeps named loggers in one process-wide registry and routes their records to handlers. A log
// call checks the effective level, builds a record, gathers handlers from the logger up through
// its ancestors while propagation is on, and then writes outside the registry lock. The factory
// attaches console and file handlers to a logger, and the helpers after it detach handlers or
// change levels. The registry mutex is not recursive, so code that holds it must not call a method
// that takes it again.
struct Logger::State {
    std::atomic<int> level{NOTSET};
    std::atomic<bool> propagate{true};
    std::vector<std::shared_ptr<Handler>> handlers;  // guarded by the registry's lock
};

namespace {

// One process-wide lock guards the registry and every logger's handler list.
struct Registry {
    // The methods of this struct do not lock; their callers hold this mutex for the whole lookup
    // or walk.
    std::mutex mutex;
    // Loggers are held by pointer and are not erased here, so a reference from get_logger stays
    // valid as the map grows. std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;

    Logger& find_or_make(std::string_view name) {
        auto it = loggers.find(name);
        if (it == loggers.end())
            it = loggers.emplace(std::string(name), std::make_unique<Logger>(std::string(name)))
                     .first;
        return *it->second;
    }

    // The nearest existing ancestor by dot-separated name parts; the root for a top name.
    Logger* parent_of(const Logger& logger) {
        std::string_view name = logger.name();
        if (name.empty()) return nullptr;
        // For "a.b.c" this tries "a.b", then "a". Names that have no logger are skipped and not
        // created, so "a.b.c" can have "a" as its direct parent.
        for (auto dot = name.rfind('.'); dot != std::string_view::npos; dot = name.rfind('.')) {
            name = name.substr(0, dot);
            if (auto it = loggers.find(name); it != loggers.end()) return it->second.get();
        }
        // The root is made here if nobody has looked it up yet, so a walk from a named logger ends
        // at a logger that has a level.
        return &find_or_make("");
    }
};

Registry& registry() {
    // A function-local static is built on first use and its initialization is thread-safe, so
    // logging also works from other static initializers.
    static Registry instance;
    return instance;
}

std::string display_name(std::string_view name) {
    return name.empty() ? std::string("root") : std::string(name);
}

}  // namespace

// ---------------------------------------------------------------- Logger

Logger::Logger(std::string name) : name_(std::move(name)), state_(std::make_unique<State>()) {
    if (name_.empty()) state_->level = WARNING;  // the main logger always has a level
}

Logger::~Logger() = default;

int Logger::level() const { return state_->level; }
void Logger::set_level(int level) { state_->level = level; }

int Logger::effective_level() const {
    Registry& reg = registry();
    std::lock_guard guard(reg.mutex);
    // The first level that is set wins, starting with the logger's own. If "a.b" is NOTSET and "a"
    // is INFO, the result is INFO whatever the root says. Propagation plays no part in this walk.
    for (const Logger* l = this; l != nullptr; l = reg.parent_of(*l)) {
        const int own = l->state_->level;
        if (own != NOTSET) return own;
    }
    return NOTSET;
}

bool Logger::propagate() const { return state_->propagate; }
void Logger::set_propagate(bool on) { state_->propagate = on; }

std::vector<std::shared_ptr<Handler>> Logger::handlers() const {
    std::lock_guard guard(registry().mutex);
    // The result is a copy, so a caller can loop over it while handlers are added or removed, as
    // remove_handlers does.
    return state_->handlers;
}

void Logger::add_handler(std::shared_ptr<Handler> handler) {
    if (!handler) return;
    std::lock_guard guard(registry().mutex);
    // Adding the same handler object twice would write its lines twice, so a repeat is ignored.
    // Two separate handlers on the same file are not seen as equal.
    for (const auto& h : state_->handlers)
        if (h == handler) return;
    state_->handlers.push_back(std::move(handler));
}

void Logger::remove_handler(const std::shared_ptr<Handler>& handler) {
    std::lock_guard guard(registry().mutex);
    std::erase(state_->handlers, handler);
}

void Logger::emit(int level, std::string_view message, std::string_view traceback,
                  const std::source_location& loc) {
    // This check takes the registry lock itself, so it has to come before the locked block below.
    if (!is_enabled_for(level)) return;
    Record record;
    record.name = display_name(name_);
    record.level = level;
    record.message = std::string(message);
    record.traceback = std::string(traceback);
    record.created = std::chrono::system_clock::now();
    record.filename = fs::path(loc.file_name()).filename().string();
    record.lineno = static_cast<int>(loc.line());

    // Collect the handlers under the lock, write outside it: each handler has its own lock.
    std::vector<std::shared_ptr<Handler>> chain;
    {
        Registry& reg = registry();
        std::lock_guard guard(reg.mutex);
        // A logger with propagation off still contributes its own handlers, but the walk ends
        // there. Ancestor levels are not tested again; from here on just the handlers' own levels
        // filter.
        for (Logger* l = this; l != nullptr; l = l->propagate() ? reg.parent_of(*l) : nullptr)
            chain.insert(chain.end(), l->state_->handlers.begin(), l->state_->handlers.end());
    }
    // The chain shares ownership of the handlers, so one removed by another thread in the meantime
    // stays alive until this loop is done.
    for (const auto& handler : chain) handler->handle(record);
}

void Logger::log(int level, std::string_view message, std::source_location loc) {
    emit(level, message, {}, loc);
}
void Logger::debug(std::string_view m, std::source_location l) { emit(DEBUG, m, {}, l); }
void Logger::info(std::string_view m, std::source_location l) { emit(INFO, m, {}, l); }
void Logger::warning(std::string_view m, std::source_location l) { emit(WARNING, m, {}, l); }
void Logger::error(std::string_view m, std::source_location l) { emit(ERROR, m, {}, l); }
void Logger::critical(std::string_view m, std::source_location l) { emit(CRITICAL, m, {}, l); }
void Logger::log_with_traceback(int level, std::string_view m, std::string_view tb,
                                std::source_location l) {
    emit(level, m, tb, l);
}

Logger& get_logger(std::string_view name) {
    Registry& reg = registry();
    std::lock_guard guard(reg.mutex);
    return reg.find_or_make(name);
}

// ---------------------------------------------------------------- factory

namespace {

std::string console_format(const InitOptions& o) {
    if (o.console_fmt) return *o.console_fmt;
    std::string out = "%(asctime)s %(levelname)-8s ";
    // A padding of 12 gives "%(name)-12s "; a negative padding leaves the name column out.
    if (o.logger_padding >= 0) out += "%(name)-" + std::to_string(o.logger_padding) + "s ";
    if (o.add_line_number) out += "[%(filename)s: %(lineno)d] ";
    return out + "%(message)s";
}

// The log name becomes a file name inside the logs folder and must not lead out of it.
void check_log_name(const std::string& log_to) {
    if (log_to == "." || log_to == ".." || log_to.find_first_of("/\\") != std::string::npos ||
        log_to.find('\0') != std::string::npos)
        throw std::invalid_argument("The log name \"" + log_to +
                                    "\" is not a plain file name and cannot name a log file.");
}

}  // namespace

Logger& init_logger(std::string_view name, const InitOptions& o, std::source_location caller) {
    Logger& logger = get_logger(name);
    // A second call for a configured logger either returns it untouched or, without exist_ok,
    // warns on standard error and still adds the new handlers.
    if (!logger.handlers().empty()) {
        if (o.exist_ok) return logger;
        std::cerr << fs::path(caller.file_name()).filename().string() << ":" << caller.line()
                  << ": RuntimeWarning: Logger " << display_name(name)
                  << " already has handlers. Are you sure you want to add more handlers to it? "
                     "This may lead to odd behaviour, such as duplicated output. Look the logger "
                     "up by name with get_logger() to reach it.\n"
                  << std::flush;
    }
    // This is the main logger's own level at this moment. Changing it later does not reach loggers
    // set up here.
    const int root_level = get_logger("").level();
    const fs::path folder = o.folder.value_or(fs::path("logs"));
    const std::string file_format = o.fmt.value_or(std::string(DEFAULT_FILE_FORMAT));
    const int level = o.level.value_or(root_level);
    const int con_level = o.console_level.value_or(root_level);
    const std::string log_to = o.log_to.value_or(std::string(name));
    if (o.to_file) check_log_name(log_to);

    if (o.make_dir) fs::create_directories(folder);  // throws while the logger is unchanged

    // Build every handler before touching the logger, so a bad format leaves it as it was.
    std::shared_ptr<Handler> console;
    if (o.to_console) {
        console = std::make_shared<ConsoleHandler>(con_level);
        console->set_format(console_format(o), CONSOLE_TIME_FORMAT);
    }
    std::shared_ptr<Handler> file;
    if (o.to_file) {
        // Without a date in the name, one file is kept with a single backup and rotated by size.
        // Otherwise the file changes with the day and has no size limit.
        if (o.no_date) {
            file = std::make_shared<RotatingFileHandler>(folder / (log_to + ".log"), MAX_LOG_BYTES,
                                                         1, /*delay=*/true, level);
            file->set_format(file_format, DEFAULT_TIME_FORMAT);
        } else {
            file = std::make_shared<DailyRotatingFileHandler>(log_to, folder, /*delay=*/true);
            file->set_level(level);
            file->set_format(file_format, DAILY_TIME_FORMAT);
        }
    }

    // With propagation off, records of this logger do not reach the main logger's handlers, which
    // would print them a second time.
    logger.set_propagate(false);
    if (console) logger.add_handler(console);
    if (file) logger.add_handler(file);
    // The logger must let through what the more verbose handler wants: a file at 30 and a console
    // at 10 need a logger at 10, and the file handler then drops records below 30. The console
    // level counts even when no console is made.
    logger.set_level(std::min(level, con_level));
    return logger;
}

void remove_handlers(Logger& logger, bool file_only) {
    for (const auto& handler : logger.handlers()) {
        if (file_only && !handler->is_file_handler()) continue;
        logger.remove_handler(handler);  // detached first: no record reaches a closed handler
        handler->flush();
        handler->close();
    }
}

void change_level(Logger& logger, int level) {
    logger.set_level(level);
    Logger& root = get_logger("");
    // With the root at 30 and no handlers, a change to 10 gives the root a console and lowers it
    // to 10. When logger is the root itself, its level already equals the new one, so no console
    // is added. Levels of existing handlers stay as they are.
    if (root.level() > level && root.handlers().empty()) {
        auto console = std::make_shared<ConsoleHandler>();
        console->set_format("%(levelname)s:%(name)s:%(message)s", DEFAULT_TIME_FORMAT);
        root.add_handler(console);
        root.set_level(level);
    }
}

}  // namespace vorpel_helpers::log
