/*
 * Follows an exception from throw to report text: a lambda throws, thrown() catches it as an
 * exception_ptr, describe() takes out its type and value, and uncaught_message() lays these out
 * above a traceback, which names a source position for a TracedError but stays empty for a
 * standard exception.
 */
#include "helpers/exception_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace report = helpers::exception_report;

struct Odd {};

// Gives null when make() returns without throwing, so the callers pass lambdas that throw.
std::exception_ptr thrown(auto&& make) {
    try {
        make();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ExceptionReportTest, ForeignExceptionHasNoTraceEntries) {
    const auto message = report::uncaught_message(
        report::describe(thrown([] { throw std::invalid_argument("bad level"); })));
    EXPECT_EQ(message,
              "Uncaught exception\nType: std::invalid_argument\nValue: bad level\n"
              "Traceback:\n");
}

TEST(ExceptionReportTest, TracedErrorNamesItsThrowSite) {
    // The throw has to stay on the very next line, or the expected number no longer matches the
    // reported one.
    const unsigned line = __LINE__ + 1;
    const auto error = thrown([] { throw report::TracedError("lost the service"); });
    const auto described = report::describe(error);
    EXPECT_EQ(described.type, "helpers::exception_report::TracedError");
    EXPECT_EQ(described.value, "lost the service");
    const auto message = report::uncaught_message(described);
    EXPECT_NE(message.find("exception_report_test.cpp\", line " + std::to_string(line)),
              std::string::npos)
        << message;
    EXPECT_EQ(message.back(), '\n');
}

TEST(ExceptionReportTest, NonStandardExceptionGivesItsTypeAndAnEmptyValue) {
    const auto described = report::describe(thrown([] { throw Odd{}; }));
    EXPECT_NE(described.type.find("Odd"), std::string::npos);
    EXPECT_EQ(described.value, "");
}

}  // namespace
