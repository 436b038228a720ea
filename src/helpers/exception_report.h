#pragma once
// The text with which an uncaught exception is logged: its type, its message and the places it
// passed. C++ keeps no traceback at the point where an exception is caught, so an exception of
// our own that wants its origin shown carries its throw site (TracedError); any other exception
// is reported without entries.
#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

namespace helpers::exception_report {

// One place an exception passed: file, line and function.
struct TraceEntry {
    std::string file;
    unsigned line = 0;
    std::string function;
};

// A runtime_error that remembers where it was thrown.
class TracedError : public std::runtime_error {
  public:
    explicit TracedError(const std::string& message,
                         std::source_location where = std::source_location::current());
    const std::vector<TraceEntry>& trace() const { return trace_; }

  private:
    std::vector<TraceEntry> trace_;
};

struct Described {
    std::string type;   // demangled type name of the exception object
    std::string value;  // its message
    std::vector<TraceEntry> trace;
};

// Type, message and trace of a caught exception; a null pointer describes nothing.
Described describe(const std::exception_ptr& error);

// "Uncaught exception\nType: <type>\nValue: <value>\nTraceback:\n" followed by one line per
// trace entry, outermost first, each ending in a line break.
std::string uncaught_message(const Described& described);

// "Type: value" with the trace, for a failure that is shown in one record.
std::string full_description(const Described& described);

std::string demangle(const char* mangled);

}  // namespace helpers::exception_report
