/*
 * Checks the command line from the argument list to the log levels and texts that follow from it.
 * parse_args takes the arguments without the program name and answers with an action, the debug
 * level for a run, or a text and exit status for help and refusal. main_level and
 * is_development_run are separate decisions, tested on plain values.
 */
#include "helpers/cmdline.h"

#include <gtest/gtest.h>

namespace {

using helpers::cmdline::parse_args;
using Action = helpers::cmdline::ParseResult::Action;

struct Case {
    std::vector<std::string> argv;
    Action action;
    int debug;  // checked for Action::run
};

// Without the option the level is 30, with a bare option 10, and otherwise the value given.
// Arguments are taken from left to right and the first help or error decides, so -hdx shows help
// before x is tried as a number. In -hx the x is no flag at all, which is refused.
TEST(CmdlineTest, DebugLevelForms) {
    const Case cases[] = {
        {{}, Action::run, 30},
        {{"-d"}, Action::run, 10},
        {{"--debug"}, Action::run, 10},
        {{"-d", "5"}, Action::run, 5},
        {{"-d5"}, Action::run, 5},
        {{"--debug=40"}, Action::run, 40},
        {{"--debug", "20"}, Action::run, 20},
        {{"--deb", "7"}, Action::run, 7},  // unique abbreviation of the long option
        {{"-d", "-5"}, Action::run, -5},   // a negative number is a value, not an option
        {{"-d", "--debug"}, Action::run, 10},
        {{"-d", "3", "-d", "4"}, Action::run, 4},  // the last one counts
        {{"-d", "x"}, Action::refuse, 0},
        {{"-dx"}, Action::refuse, 0},
        {{"--debug="}, Action::refuse, 0},
        {{"-d", "2.5"}, Action::refuse, 0},
        {{"extra"}, Action::refuse, 0},
        {{"-d", "5", "6"}, Action::refuse, 0},
        {{"-x"}, Action::refuse, 0},
        {{"--verbose"}, Action::refuse, 0},
        {{"-h"}, Action::help, 0},
        {{"--help"}, Action::help, 0},
        {{"-d", "x", "--help"}, Action::refuse, 0},  // the bad value is met first
        {{"--help", "-d", "x"}, Action::help, 0},
        {{"-hd"}, Action::help, 0},  // joined flags
        {{"-hdx"}, Action::help, 0},
        {{"-hx"}, Action::refuse, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        // The brackets show where one argument ends, so "-d 5" as one argument differs from two in
        // a failure message.
        for (const auto& a : c.argv) shown += "[" + a + "]";
        const auto result = parse_args(c.argv);
        EXPECT_EQ(result.action, c.action) << shown;
        if (c.action == Action::run) {
            EXPECT_EQ(result.args.debug, c.debug) << shown;
        }
    }
}

TEST(CmdlineTest, HelpAndRefusalTextsAndStatuses) {
    const auto help = parse_args({"--help"});
    EXPECT_EQ(help.exit_status(), 0);
    EXPECT_NE(help.text.find("usage: ovu [-h] [-d [DEBUG]]"), std::string::npos);
    EXPECT_NE(help.text.find("run application with debug output"), std::string::npos);

    // The refusal is compared whole, with the usage line first and a newline at the end.
    const auto refused = parse_args({"-d", "x"});
    EXPECT_EQ(refused.exit_status(), 2);
    EXPECT_EQ(refused.text,
              "usage: ovu [-h] [-d [DEBUG]]\n"
              "ovu: error: argument -d/--debug: invalid int value: 'x'\n");
    EXPECT_NE(parse_args({"a", "b"}).text.find("unrecognized arguments: a b"), std::string::npos);
}

// The result is the smaller of the level and 20: 30 becomes 20, while 10 stays 10 and keeps its
// finer output.
TEST(CmdlineTest, MainLevelNeverAboveInfo) {
    EXPECT_EQ(helpers::cmdline::main_level(30), 20);
    EXPECT_EQ(helpers::cmdline::main_level(40), 20);
    EXPECT_EQ(helpers::cmdline::main_level(20), 20);
    EXPECT_EQ(helpers::cmdline::main_level(10), 10);
    EXPECT_EQ(helpers::cmdline::main_level(5), 5);
}

// What follows the last dot must be exactly dev. In /opt/ovu.dev/ovu that is dev/ovu, so a folder
// of that name does not count.
TEST(CmdlineTest, DevelopmentRunIsDecidedByTheStartPathsLastDot) {
    using helpers::cmdline::is_development_run;
    EXPECT_TRUE(is_development_run("build/ovu.dev"));
    EXPECT_TRUE(is_development_run("/opt/a.b/ovu.dev"));
    EXPECT_FALSE(is_development_run("/opt/ovu"));
    EXPECT_FALSE(is_development_run("/opt/ovu.dev/ovu"));  // the text after the last dot counts
    EXPECT_FALSE(is_development_run("ovu.DEV"));
    EXPECT_FALSE(is_development_run(""));
}

}  // namespace
