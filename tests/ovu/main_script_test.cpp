// Logging set-up, the exception hook, and the program's exit statuses before any window.
#include "ovu/main_script.h"

#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include "helpers/exception_report.h"
#include "ovu_fixture.h"

namespace {

using namespace ovu_test;
namespace log = vorpel_helpers::log;

// Sets the two logs up in a temporary working folder and takes them down again.
class LogsTest : public ::testing::Test {
  protected:
    // The loggers are shared by the whole test program, so handlers and levels left behind would
    // leak into later tests. The main logger ends at WARNING, the photo logger at NOTSET.
    void TearDown() override {
        for (log::Logger* logger : {&ovu::logger(), &ovu::logger_photo()}) {
            log::remove_handlers(*logger);
            logger->set_level(log::NOTSET);
        }
        ovu::logger().set_level(log::WARNING);
    }
    // Gives the levels in the order the handlers are attached, so a comparison checks their number
    // as well.
    static std::vector<int> handler_levels(log::Logger& logger) {
        std::vector<int> levels;
        for (const auto& h : logger.handlers()) levels.push_back(h->level());
        return levels;
    }
    TempDir dir;
    // Declared after dir because it needs the path. Members are destroyed in reverse order, so
    // this one ends before the folder it points into.
    ScopedCwd cwd{dir.path()};
};

TEST_F(LogsTest, LevelsFollowTheCommandLine) {
    struct Case {
        int command_line;
        int main;
        int photo_file;
    };
    // The main level is the smaller of the command line's level and 20, while the photo file takes
    // the command line's level as it is. So 30 gives 20 and 30, 40 gives 20 and 40, and 5 gives 5
    // for both.
    const Case cases[] = {{30, 20, 30}, {10, 10, 10}, {5, 5, 5}, {40, 20, 40}, {20, 20, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command_line);
        ovu::setup_logs(c.command_line);
        EXPECT_EQ(ovu::logger().level(), c.main);
        // The main logger has two handlers at the same level, the photo logger has one.
        EXPECT_EQ(handler_levels(ovu::logger()), (std::vector<int>{c.main, c.main}));
        EXPECT_EQ(handler_levels(ovu::logger_photo()), std::vector<int>{c.photo_file});
        // The photo logger itself is as open as the main one; its handler does the stricter
        // filtering. At 30, a record of level 20 passes the logger and is stopped at the file.
        EXPECT_EQ(ovu::logger_photo().level(), c.main);
        EXPECT_FALSE(ovu::logger_photo().propagate());
        // Called by hand so that the next case starts without handlers. GoogleTest calls it once
        // more after the test, which does no harm as it then finds nothing to remove.
        TearDown();
    }
}

TEST_F(LogsTest, PhotoRecordsStayOutOfTheMainLog) {
    ovu::setup_logs(30);
    ovu::logger().info("Application started v1");
    ovu::logger_photo().warning("picture missing");
    // With 30 on the command line the photo file holds back info records, although the main log
    // accepts them.
    ovu::logger_photo().info("below the photo level");
    // The files are read while the handlers are still attached, so buffered text has to be written
    // out first.
    for (log::Logger* logger : {&ovu::logger(), &ovu::logger_photo()})
        for (const auto& h : logger->handlers()) h->flush();
    const std::string main = read_file(dir / "logs/ovu.log");
    const std::string photo = read_file(dir / "logs/photos.log");
    EXPECT_NE(main.find("Application started v1"), std::string::npos);
    EXPECT_EQ(main.find("picture missing"), std::string::npos);
    EXPECT_NE(photo.find("picture missing"), std::string::npos);
    EXPECT_EQ(photo.find("Application started"), std::string::npos);
    EXPECT_EQ(photo.find("below the photo level"), std::string::npos);
}

TEST(ExceptionHookTest, HandlerExceptionIsLoggedCriticalAndTheLoopGoesOn) {
    auto capture = std::make_shared<CaptureHandler>();
    ovu::logger().add_handler(capture);
    bool go_on = false;
    try {
        throw std::out_of_range("row 7");
    } catch (...) {
        // The hook takes no argument and has to find the exception by itself, so it must be called
        // while a catch block is still handling it.
        go_on = ovu::handle_exception_in_main_loop();
    }
    // Taken off before the checks, since a failed ASSERT leaves the test at once and would leave
    // the handler on the shared logger.
    ovu::logger().remove_handler(capture);
    EXPECT_TRUE(go_on);
    const auto records = capture->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::CRITICAL);
    // The type appears under its readable name, and the traceback heading stands with nothing
    // below it.
    EXPECT_EQ(records[0].message,
              "Uncaught exception\nType: std::out_of_range\nValue: row 7\nTraceback:\n");
}

// Runs the built program in an empty working folder; returns its exit status.
int run_program(const std::filesystem::path& cwd, const std::string& arguments) {
    const auto program = build_dir() / "ovu";
    // Output goes to files in the working folder and is overwritten by each run, so a test must
    // read it before the next call. The paths are quoted but the arguments are not: "-d x" reaches
    // the program as two words.
    const std::string command = "cd '" + cwd.string() + "' && DISPLAY= '" + program.string() +
                                "' " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which no real exit status can equal, as those
    // run from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramTest, HelpAndRefusedCommandLinesNeedNoDisplayAndWriteNoLogs) {
    ASSERT_TRUE(std::filesystem::exists(build_dir() / "ovu")) << "build the ovu target first";
    TempDir dir;
    EXPECT_EQ(run_program(dir.path(), "--help"), 0);
    EXPECT_NE(read_file(dir / "out.txt").find("usage: ovu"), std::string::npos);
    EXPECT_EQ(run_program(dir.path(), "-d x"), 2);
    EXPECT_NE(read_file(dir / "err.txt").find("invalid int value: 'x'"), std::string::npos);
    EXPECT_EQ(run_program(dir.path(), "unexpected"), 2);
    // Checked after all three runs: the command line is dealt with before the log folder is
    // created.
    EXPECT_FALSE(std::filesystem::exists(dir / "logs"));
}

TEST(ProgramTest, WithoutADisplayTheStartFailsWithItsReasonInTheLog) {
    ASSERT_TRUE(std::filesystem::exists(build_dir() / "ovu")) << "build the ovu target first";
    TempDir dir;
    // An empty command line is accepted, so the program gets as far as logging and then fails with
    // 1, not with the 2 of a refused command line.
    EXPECT_EQ(run_program(dir.path(), ""), 1);
    const std::string log = read_file(dir / "logs/ovu.log");
    EXPECT_NE(log.find("Application started v"), std::string::npos);
    // On failure the whole log is printed, as the reason for the failed start is to be found
    // there.
    EXPECT_NE(log.find("DISPLAY"), std::string::npos) << log;
    EXPECT_EQ(log.find("Application exited normally."), std::string::npos);
}

}  // namespace
