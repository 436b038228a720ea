// Temporary minimal logging: records go to standard error. Replaced by the full layer.
#include "vorpel_helpers/log.h"

#include <iostream>
#include <map>
#include <mutex>

namespace vorpel_helpers::log {

class Handler {
public:
    virtual ~Handler() = default;
};

struct Logger::State {
    int level = NOTSET;
    bool propagate = true;
    std::vector<std::shared_ptr<Handler>> handlers;
};

namespace {
std::mutex registry_mutex;
}

std::string level_name(int level) {
    switch (level) {
        case DEBUG: return "DEBUG";
        case INFO: return "INFO";
        case WARNING: return "WARNING";
        case ERROR: return "ERROR";
        case CRITICAL: return "CRITICAL";
        default: return "Level " + std::to_string(level);
    }
}

Logger::Logger(std::string name) : name_(std::move(name)), state_(std::make_unique<State>()) {
    if (name_.empty()) state_->level = WARNING;
}
Logger::~Logger() = default;
int Logger::level() const { return state_->level; }
void Logger::set_level(int level) { state_->level = level; }
int Logger::effective_level() const {
    if (state_->level != NOTSET) return state_->level;
    return name_.empty() ? WARNING : get_logger("").effective_level();
}
bool Logger::propagate() const { return state_->propagate; }
void Logger::set_propagate(bool on) { state_->propagate = on; }
std::vector<std::shared_ptr<Handler>> Logger::handlers() const { return state_->handlers; }
void Logger::add_handler(std::shared_ptr<Handler> handler) { state_->handlers.push_back(handler); }
void Logger::remove_handler(const std::shared_ptr<Handler>&) {}
void Logger::log(int level, std::string_view message, std::source_location) {
    if (level < effective_level()) return;
    std::lock_guard lock(registry_mutex);
    std::cerr << level_name(level) << ":" << (name_.empty() ? "root" : name_) << ":" << message
              << "\n";
}
void Logger::debug(std::string_view m, std::source_location l) { log(DEBUG, m, l); }
void Logger::info(std::string_view m, std::source_location l) { log(INFO, m, l); }
void Logger::warning(std::string_view m, std::source_location l) { log(WARNING, m, l); }
void Logger::error(std::string_view m, std::source_location l) { log(ERROR, m, l); }
void Logger::critical(std::string_view m, std::source_location l) { log(CRITICAL, m, l); }
void Logger::log_with_traceback(int level, std::string_view m, std::string_view tb,
                                std::source_location l) {
    log(level, std::string(m) + "\n" + std::string(tb), l);
}

Logger& get_logger(std::string_view name) {
    static std::map<std::string, std::unique_ptr<Logger>, std::less<>> registry;
    std::lock_guard lock(registry_mutex);
    auto it = registry.find(name);
    if (it == registry.end())
        it = registry.emplace(std::string(name), std::make_unique<Logger>(std::string(name))).first;
    return *it->second;
}

Logger& init_logger(std::string_view name, const InitOptions&, std::source_location) {
    return get_logger(name);
}
void remove_handlers(Logger&, bool) {}
void change_level(Logger& logger, int level) { logger.set_level(level); }

}  // namespace vorpel_helpers::log
