/*
 * Turns an exception into log text in two steps: describe rethrows the pointer to sort it by type
 * and fills a Described, which uncaught_message or full_description then formats. Both formatters
 * take their trace entries from trace_lines.
 */
#include "helpers/exception_report.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace helpers::exception_report {

TracedError::TracedError(const std::string& message, std::source_location where)
    : std::runtime_error(message),
      trace_{{where.file_name(), where.line(), where.function_name()}} {}

std::string demangle(const char* mangled) {
    if (mangled == nullptr) return "unknown";
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the owner releases it with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

Described describe(const std::exception_ptr& error) {
    Described out;
    if (!error) return out;
    try {
        // TracedError must be caught before std::exception, its base, or the trace would be lost.
        std::rethrow_exception(error);
    } catch (const TracedError& e) {
        // typeid on the reference gives the dynamic type, so a derived class is reported under its
        // own name.
        out.type = demangle(typeid(e).name());
        out.value = e.what();
        out.trace = e.trace();
    } catch (const std::exception& e) {
        out.type = demangle(typeid(e).name());
        out.value = e.what();
    } catch (...) {
        // A thrown int, say, has no what(), so only its type is recorded and value stays empty.
        const std::type_info* type = abi::__cxa_current_exception_type();
        out.type = type != nullptr ? demangle(type->name()) : "unknown";
    }
    return out;
}

namespace {

std::string trace_lines(const std::vector<TraceEntry>& trace) {
    std::string out;
    for (const auto& entry : trace) {
        out += "  File \"" + entry.file + "\", line " + std::to_string(entry.line) + ", in " +
               entry.function + "\n";
    }
    return out;
}

}  // namespace

std::string uncaught_message(const Described& d) {
    return "Uncaught exception\nType: " + d.type + "\nValue: " + d.value + "\nTraceback:\n" +
           trace_lines(d.trace);
}

std::string full_description(const Described& d) {
    std::string out = d.type + ": " + d.value;
    // With a trace the text ends in a line break; without one it stays a single "type: value" with
    // none added.
    if (!d.trace.empty()) out += "\n" + trace_lines(d.trace);
    return out;
}

}  // namespace helpers::exception_report
