/*
 * Checks the logging module from level names and line layouts through logger set-up, propagation
 * and handler removal to rotation by size and by day. Most tests run in a fixture that moves into
 * a temporary folder, configure a logger there, log through it, and read back the file or the
 * captured stderr. Time stamps are masked before whole lines are compared, and checked separately
 * where their layout matters. Loggers are shared by the whole process, so handlers and levels
 * changed by a test have to be put back. The rotation boundary and the change of day are tested on
 * handlers built directly, the latter with a clock the test controls.
 */
#include "vorpel_helpers/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/test_paths.h"

namespace fs = std::filesystem;
using namespace vorpel_helpers::log;
using ovu_test::read_file;
using ovu_test::ScopedCwd;
using ovu_test::TempDir;

namespace {

// Replaces the time stamps of the three layouts so whole lines can be compared exactly.
std::string mask_times(const std::string& text) {
    // The two masks give different marks, <T> for the full date and <t> for the short console
    // form, so an expectation also shows which layout was used. The console pattern needs a dot
    // between its first two numbers and so cannot match inside a full stamp.
    static const std::regex full(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    static const std::regex console(R"(\d\d\.\d\d \d\d:\d\d:\d\d)");
    return std::regex_replace(std::regex_replace(text, full, "<T>"), console, "<t>");
}

// True when `stamp` is the local time of some second from `from` to `to` in the layout `format`:
// the masks above only see the shape, and would let day and month change places.
bool stamped_between(const std::string& stamp, const char* format, std::time_t from,
                     std::time_t to) {
    // A log call may fall on either side of a second's change, so each second in the range is
    // tried. An empty range gives false.
    for (std::time_t t = from; t <= to; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[64];
        // strftime returns 0 when the result does not fit, and the buffer's content is then
        // unspecified, so it must not be compared.
        if (std::strftime(buf, sizeof buf, format, &tm) > 0 && stamp == buf) return true;
    }
    return false;
}

// A final line break adds no empty entry: "a\nb\n" gives two lines and empty text gives none, so
// the size can be used directly as a count of lines written.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each test works in its own folder and leaves the loggers it configured without handlers.
class LogTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Must be declared after dir: it needs the folder's path when built, and being destroyed first
    // it leaves the folder before that is removed. Relative paths such as "logs" resolve inside
    // the temporary folder because of it.
    ScopedCwd cwd{dir.path()};
    std::vector<Logger*> used;
    // Read while the fixture is built, before the test body can change the root's level, so the
    // destructor restores the value from before the test.
    int root_level = get_logger().level();

    // Use this instead of init_logger when a test adds handlers, since only loggers noted here are
    // stripped afterwards. Configuring the same logger twice lists it twice, which does no harm
    // because removing handlers from a bare logger is allowed.
    Logger& configure(const std::string& name, InitOptions options) {
        Logger& l = init_logger(name, options);
        used.push_back(&l);
        return l;
    }
    // Loggers live as long as the process: the level of one a test sets is put back after it,
    // so the test runs the same the second time.
    Logger& level_kept(const std::string& name) {
        // Call it once per logger and before changing the level: the level is recorded at this
        // moment, and entries are put back in order, so a later recording of the same logger would
        // win.
        Logger& l = get_logger(name);
        kept_levels.emplace_back(&l, l.level());
        return l;
    }
    // Runs before the members are destroyed, so the handlers are detached while the temporary
    // folder still exists.
    ~LogTest() override {
        for (Logger* l : used) remove_handlers(*l);
        for (const auto& [l, level] : kept_levels) l->set_level(level);
        get_logger().set_level(root_level);
    }
    std::vector<std::pair<Logger*, int>> kept_levels;
};

// The descriptor flags of this process's open descriptor on `file`, if it has one.
std::optional<int> fd_flags_of(const fs::path& file) {
    // The links in /proc/self/fd hold resolved absolute paths, so the wanted path has to be
    // resolved as well. canonical throws if the file does not exist, so call this only after
    // something has been written.
    const fs::path wanted = fs::canonical(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Using an error code keeps an entry that cannot be read as a link from ending the search
        // with an exception.
        if (fs::read_symlink(entry.path(), ec) != wanted || ec) continue;
        return ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    }
    return std::nullopt;
}

// no_date gives a predictable file name, logs/<name>.log, that tests can read back. Leaving the
// level out makes init_logger take it from the root.
InitOptions file_only(std::optional<int> level = std::nullopt) {
    InitOptions o;
    o.no_date = true;
    o.level = level;
    return o;
}

}  // namespace

TEST(LogLevels, NamesOfKnownAndArbitraryLevels) {
    EXPECT_EQ(level_name(10), "DEBUG");
    EXPECT_EQ(level_name(20), "INFO");
    EXPECT_EQ(level_name(30), "WARNING");
    EXPECT_EQ(level_name(40), "ERROR");
    EXPECT_EQ(level_name(50), "CRITICAL");
    // A level without a name of its own is spelled out with its number, so custom levels stay
    // readable in the log.
    EXPECT_EQ(level_name(25), "Level 25");
}

TEST(LogLineFormat, PaddingNeverCutsAndBadFormatsAreRefused) {
    Record r;
    r.name = "a_long_logger_name";
    r.level = 25;
    r.message = "m";
    r.filename = "f.cpp";
    r.lineno = 7;
    // Widths only pad. The 18-character name runs past its width of 4 uncut, "Level 25" gains one
    // space to reach 9, 7 is right-aligned in 4 places, and %% prints a single percent sign.
    EXPECT_EQ(LineFormat("[%(name)-4s|%(levelname)-9s|%(lineno)d|%(lineno)4d|100%%]").format(r, ""),
              "[a_long_logger_name|Level 25 |7|   7|100%]");
    // The format is checked when LineFormat is built, so a mistake shows at set-up and not at the
    // first record. The cases are an unknown field, a missing and an unknown conversion, a stray
    // percent sign, a number conversion on a text field, and an unclosed bracket.
    for (const char* bad : {"%(nope)s", "%(name)", "%(name)x", "50%", "%(name)d", "%(name"})
        EXPECT_THROW(LineFormat{bad}, std::invalid_argument) << bad;
}

TEST_F(LogTest, DefaultFileLineLayout) {
    Logger& l = configure("layout_file", file_only(DEBUG));
    const std::time_t before = std::time(nullptr);
    // One location is taken and passed to both calls, so the expected line number is known and
    // equal for the two records.
    const auto here = std::source_location::current();
    l.log(25, "hello", here);
    l.log_with_traceback(ERROR, "two\nlines", "Traceback:\n  frame\n", here);
    const std::time_t after = std::time(nullptr);
    const std::string n = std::to_string(here.line());
    // "layout_file" and the space after it fill the first 12 characters, and a stamp like
    // 2024-05-01 23:59:59 takes the next 19. Renaming the logger means changing the offset.
    EXPECT_TRUE(stamped_between(read_file(dir / "logs/layout_file.log").substr(12, 19),
                                "%Y-%m-%d %H:%M:%S", before, after));
    // A line break inside a message is written as it is, and the traceback starts on the line
    // after the message. As the traceback already ends in a break, no blank line follows it.
    EXPECT_EQ(mask_times(read_file(dir / "logs/layout_file.log")),
              "layout_file <T> Level 25 [log_test.cpp: " + n + "] hello\n" +
                  "layout_file <T> ERROR    [log_test.cpp: " + n + "] two\nlines\nTraceback:\n" +
                  "  frame\n");
}

TEST_F(LogTest, RootPrintsAsRootAndPaddedToNine) {
    InitOptions o = file_only(INFO);
    // The root's name is empty, so the log file is named explicitly here.
    o.log_to = "main";
    Logger& root = configure("", o);
    root.info("started");
    const auto lines = lines_of(mask_times(read_file(dir / "logs/main.log")));
    ASSERT_EQ(lines.size(), 1u);
    // Four letters padded to nine plus the separating space make the six spaces seen before the
    // stamp.
    EXPECT_TRUE(lines[0].starts_with("root      <T> INFO     [log_test.cpp: ")) << lines[0];
}

TEST_F(LogTest, ConsoleLayoutsFromPaddingAndLineNumber) {
    struct Case {
        int padding;
        bool line_number;
        std::string expected;  // "<N>" stands for the line number
    };
    // Padding sets the width of the name column: 12 pads "con" with nine spaces, 0 prints the name
    // without padding, and -1 leaves the name out altogether. The line number comes only when
    // asked for.
    const std::vector<Case> cases = {
        {12, false, "<t> WARNING  con          msg"},
        {0, false, "<t> WARNING  con msg"},
        {-1, false, "<t> WARNING  msg"},
        {20, true, "<t> WARNING  con                  [log_test.cpp: <N>] msg"},
    };
    for (const Case& c : cases) {
        InitOptions o;
        o.to_file = false;
        o.to_console = true;
        o.logger_padding = c.padding;
        o.add_line_number = c.line_number;
        Logger& l = configure("con", o);
        testing::internal::CaptureStderr();
        const std::time_t before = std::time(nullptr);
        const auto here = std::source_location::current();
        l.warning("msg", here);
        const std::time_t after = std::time(nullptr);
        const std::string out = testing::internal::GetCapturedStderr();
        // The same logger is configured again for the next case, so its handler has to go first;
        // otherwise each message would be printed once per earlier case as well.
        remove_handlers(l);
        // The console stamp is 14 characters long: five for day and month, a space, and eight for
        // the time.
        EXPECT_TRUE(stamped_between(out.substr(0, 14), "%d.%m %H:%M:%S", before, after)) << out;
        const std::string expected =
            std::regex_replace(c.expected, std::regex("<N>"), std::to_string(here.line()));
        EXPECT_EQ(mask_times(out), expected + "\n") << c.padding;
    }
}

TEST_F(LogTest, CallerFormatChangesOnlyTheFile) {
    InitOptions o = file_only(INFO);
    o.to_console = true;
    // A caller's format applies to the file alone. The console line keeps its own layout, with
    // page1 padded to 12, and the file is named by log_to instead of by the logger.
    o.fmt = "%(asctime)s %(name)-15s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s";
    o.log_to = "shared";
    o.console_level = INFO;
    Logger& l = configure("page1", o);
    testing::internal::CaptureStderr();
    l.info("x");
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mask_times(console), "<t> INFO     page1        x\n");
    EXPECT_TRUE(mask_times(read_file(dir / "logs/shared.log"))
                    .starts_with("<T> page1           INFO     [log_test.cpp: "));
}

TEST_F(LogTest, FactoryHandlerOrderLevelsAndPropagation) {
    // The root is set apart from the levels asked for below, so the test would notice if they were
    // taken from it.
    get_logger().set_level(WARNING);
    InitOptions o = file_only(DEBUG);
    o.to_console = true;
    o.console_level = WARNING;
    Logger& l = configure("levels", o);
    const auto hs = l.handlers();
    ASSERT_EQ(hs.size(), 2u);
    // Handlers are added console first and file second, and each keeps its own level.
    EXPECT_FALSE(hs[0]->is_file_handler());
    EXPECT_TRUE(hs[1]->is_file_handler());
    EXPECT_EQ(hs[0]->level(), WARNING);
    EXPECT_EQ(hs[1]->level(), DEBUG);
    // The logger takes the lower of the two handler levels, DEBUG here, because a higher one would
    // drop records before the file handler could see them.
    EXPECT_EQ(l.level(), DEBUG);
    // A configured logger writes through its own handlers only. If it also propagated, handlers on
    // the root would print its lines a second time.
    EXPECT_FALSE(l.propagate());

    testing::internal::CaptureStderr();
    l.debug("d");
    l.warning("w");
    const std::string console = testing::internal::GetCapturedStderr();
    // Both records pass the logger. The console, at WARNING, shows just one of them, while the
    // file holds both.
    EXPECT_EQ(lines_of(console).size(), 1u);
    EXPECT_EQ(lines_of(read_file(dir / "logs/levels.log")).size(), 2u);
}

TEST_F(LogTest, AbsentLevelsTakeTheRootLevelAtCallTimeAndZeroCountsAsGiven) {
    // The root's level is read when init_logger runs, for the logger and its handler alike.
    get_logger().set_level(INFO);
    Logger& a = configure("absent_levels", file_only());
    EXPECT_EQ(a.level(), INFO);
    EXPECT_EQ(a.handlers()[0]->level(), INFO);

    InitOptions o = file_only(0);
    o.console_level = 10;  // no console handler, yet the logger is at the lower level
    // Replaces the 0 given above. The logger ends at 10, the lower of 10 and 30, although no
    // console handler is made.
    o.level = 30;
    Logger& b = configure("no_console", o);
    EXPECT_EQ(b.level(), 10);
    // INFO is 20: it passes the logger at 10 but not the file handler at 30, so the file is not
    // even created.
    b.info("dropped by the file handler");
    EXPECT_FALSE(fs::exists(dir / "logs/no_console.log"));

    // Zero is a given level and must not be mistaken for an absent one, which would yield the
    // root's INFO.
    Logger& c = configure("zero_level", file_only(0));
    EXPECT_EQ(c.level(), 0);
}

TEST_F(LogTest, DelayedOpenAndFolderMadeWithoutFile) {
    InitOptions none;
    none.to_file = false;
    // A nested folder is created even though no file handler is requested, and the logger still
    // stops propagating, so its records go nowhere.
    none.folder = "made/here";
    Logger& l = configure("nowhere", none);
    EXPECT_TRUE(fs::is_directory(dir / "made/here"));
    EXPECT_TRUE(l.handlers().empty());
    EXPECT_FALSE(l.propagate());

    Logger& f = configure("delayed", file_only(ERROR));
    // The file is opened by the first record that passes its handler, so a quiet logger leaves no
    // empty file behind.
    f.warning("below the file level");
    EXPECT_FALSE(fs::exists(dir / "logs/delayed.log"));
    f.error("now");
    EXPECT_TRUE(fs::exists(dir / "logs/delayed.log"));
    // The open log file must not leak into programs the client starts.
    const auto flags = fd_flags_of(dir / "logs/delayed.log");
    ASSERT_TRUE(flags);
    EXPECT_TRUE(*flags & FD_CLOEXEC);
}

TEST_F(LogTest, RepeatedInitWarnsAndDoublesOutputExistOkChangesNothing) {
    Logger& l = configure("twice", file_only(INFO));
    testing::internal::CaptureStderr();
    const auto here = std::source_location::current();
    // The call's location is passed in because the warning names the caller's file and line, not a
    // place inside the logging module.
    init_logger("twice", file_only(INFO), here);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning, "log_test.cpp:" + std::to_string(here.line()) +
                           ": RuntimeWarning: Logger twice already has handlers. Are you sure you "
                           "want to add more handlers to it? This may lead to odd behaviour, such "
                           "as duplicated output. Look the logger up by name with get_logger() to "
                           "reach it.\n");
    // The warning does not stop the second handler from being added, so the single record below
    // appears twice in the file.
    EXPECT_EQ(l.handlers().size(), 2u);
    l.info("once");
    EXPECT_EQ(lines_of(read_file(dir / "logs/twice.log")).size(), 2u);

    // A level set by hand, so the test can see that exist_ok returns the existing logger before
    // touching its level, handlers or folder.
    l.set_level(40);
    InitOptions again = file_only(DEBUG);
    again.exist_ok = true;
    again.folder = "never_made";
    testing::internal::CaptureStderr();
    EXPECT_EQ(&init_logger("twice", again), &l);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(l.level(), 40);
    EXPECT_EQ(l.handlers().size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "never_made"));

    // Once its handlers are gone, the logger can be configured anew without a warning.
    remove_handlers(l);
    testing::internal::CaptureStderr();
    configure("twice", file_only(INFO));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LogTest, UnconfiguredLoggersPropagateToAncestorHandlers) {
    get_logger().set_level(INFO);
    auto sink = std::make_shared<std::ostringstream>();
    // Writes to a string stream the test can read. The ERROR level sits on the handler, so it
    // filters whatever reaches it from any logger below the root.
    auto root_handler = std::make_shared<ConsoleHandler>(*sink, ERROR);
    root_handler->set_format("%(name)s:%(levelname)s:%(message)s", DEFAULT_TIME_FORMAT);
    get_logger().add_handler(root_handler);
    auto parent_sink = std::make_shared<std::ostringstream>();
    auto parent_handler = std::make_shared<ConsoleHandler>(*parent_sink);
    parent_handler->set_format("%(name)s", DEFAULT_TIME_FORMAT);
    Logger& parent = level_kept("prop_a");
    parent.set_level(CRITICAL);  // an ancestor's level is not consulted on the way up
    parent.add_handler(parent_handler);

    Logger& child = level_kept("prop_a.b");
    child.info("dropped");  // the child inherits 50 from prop_a
    child.set_level(DEBUG);
    // The child now has its own level and lets INFO through. The parent's handler has no threshold
    // set and takes it, while the root's handler, at ERROR, drops it; the error below reaches
    // both.
    child.info("to the parent only");
    child.error("to both");
    // The name of the main log file is an ordinary logger below the main one, not the main one.
    Logger& named_like_the_file = get_logger("ovu");
    EXPECT_NE(&named_like_the_file, &get_logger());
    named_like_the_file.error("from ovu");
    // These handlers were attached without configure, so the fixture does not know them and the
    // test has to detach them itself.
    get_logger("prop_a").remove_handler(parent_handler);
    get_logger().remove_handler(root_handler);
    EXPECT_EQ(parent_sink->str(), "prop_a.b\nprop_a.b\n");
    EXPECT_EQ(sink->str(), "prop_a.b:ERROR:to both\novu:ERROR:from ovu\n");
    EXPECT_EQ(&get_logger("prop_a.b"), &child);
}

TEST_F(LogTest, MissingFolderWithoutMakeDirFailsPerRecordAndRecovers) {
    InitOptions o = file_only(INFO);
    o.make_dir = false;
    o.folder = "later";
    Logger& l = configure("late", o);
    testing::internal::CaptureStderr();
    // A file that cannot be opened costs this record and a note on stderr, but does not throw into
    // the code that logs.
    l.info("lost");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open the log file"),
              std::string::npos);
    fs::create_directory(dir / "later");
    // Opening is tried again for the next record, so logging recovers as soon as the folder
    // exists. The lost record is not written later.
    l.info("kept");
    EXPECT_NE(read_file(dir / "later/late.log").find("kept"), std::string::npos);
}

TEST_F(LogTest, FolderThatCannotBeMadeFailsAndLeavesTheLoggerUnchanged) {
    // A plain file sits where a folder is needed, which makes creating blocked/sub fail.
    ovu_test::write_file(dir / "blocked", "a file");
    InitOptions o = file_only(INFO);
    o.folder = "blocked/sub";
    Logger& l = get_logger("blocked_logger");
    EXPECT_THROW(init_logger("blocked_logger", o), fs::filesystem_error);
    // The folder has to be made before the logger is touched: after the exception it still has no
    // handlers, still propagates and has no level of its own.
    EXPECT_TRUE(l.handlers().empty());
    EXPECT_TRUE(l.propagate());
    EXPECT_EQ(l.level(), NOTSET);

    o.folder = std::nullopt;
    // A file name that climbs out of the log folder is refused as a bad argument, unlike the file
    // system error above.
    o.log_to = "../escape";
    EXPECT_THROW(init_logger("blocked_logger", o), std::invalid_argument);
}

TEST_F(LogTest, RemoveHandlersFileOnlyKeepsTheConsole) {
    InitOptions o = file_only(INFO);
    o.to_console = true;
    Logger& l = configure("removing", o);
    // The flag limits removal to file handlers; without it the call below takes the console away
    // as well.
    remove_handlers(l, true);
    ASSERT_EQ(l.handlers().size(), 1u);
    EXPECT_FALSE(l.handlers()[0]->is_file_handler());
    remove_handlers(l);
    EXPECT_TRUE(l.handlers().empty());
    remove_handlers(l);  // nothing left: no error
}

TEST_F(LogTest, ChangeLevelGivesAHandlerlessRootABasicConsole) {
    auto saved = get_logger().handlers();
    // The root must be bare for this test, so its handlers are set aside and put back at the end.
    // The loop runs over the saved list and not over the one being emptied.
    for (const auto& h : saved) get_logger().remove_handler(h);
    get_logger().set_level(WARNING);

    Logger& l = get_logger("change_me");
    // With no handler on the root, change_level also gives it a basic console and the same level.
    // The logger itself has no handler, so its record is printed by propagating to the root.
    change_level(l, DEBUG);
    EXPECT_EQ(l.level(), DEBUG);
    EXPECT_EQ(get_logger().level(), DEBUG);
    ASSERT_EQ(get_logger().handlers().size(), 1u);
    testing::internal::CaptureStderr();
    l.debug("basic");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DEBUG:change_me:basic\n");

    // With handlers already on the root, only the logger changes.
    get_logger().set_level(INFO);
    change_level(l, 5);
    EXPECT_EQ(l.level(), 5);
    EXPECT_EQ(get_logger().level(), INFO);
    EXPECT_EQ(get_logger().handlers().size(), 1u);

    // Takes off the basic console that change_level added, so that only the saved handlers return.
    remove_handlers(get_logger());
    for (const auto& h : saved) get_logger().add_handler(h);
    l.set_level(NOTSET);
}

// ---------------------------------------------------------------- rotation

namespace {
void fill(const fs::path& p, std::size_t bytes) {
    ovu_test::write_file(p, std::string(bytes, 'x'));
}
}  // namespace

TEST_F(LogTest, RotatesWhenSizePlusLineReachesTheLimit) {
    // message length chosen so that the whole line plus its break is `line_bytes`
    struct Case {
        std::uintmax_t existing;
        std::size_t line_bytes;
        bool rotates;
    };
    const std::vector<Case> cases = {
        {2'097'100, 61, true},   // 2,097,161
        {2'097'100, 52, true},   // exactly 2,097,152
        {2'097'100, 51, false},  // one byte short
        {0, 2'097'152, true},    // a single huge line rotates even an empty file
    };
    // Rotation is decided before writing, from the size so far plus the whole new line, and
    // reaching the limit is enough: 2,097,100 + 52 rotates, 2,097,100 + 51 does not.
    for (const Case& c : cases) {
        TempDir d;
        const fs::path file = d / "ovu.log";
        fill(file, c.existing);
        ovu_test::write_file(d / "ovu.log.1", "old backup");
        RotatingFileHandler h(file, MAX_LOG_BYTES, 1, true);
        Record r;
        // One byte less than the line, because the handler adds a line break. No format is set
        // here, so the line consists of the message alone.
        r.message = std::string(c.line_bytes - 1, 'm');
        h.handle(r);
        h.close();
        if (c.rotates) {
            // The rotated file replaces the old backup, which shows in its size. For the empty
            // file the backup becomes empty too.
            EXPECT_EQ(fs::file_size(d / "ovu.log.1"), c.existing) << c.line_bytes;
            EXPECT_EQ(read_file(file), r.message + "\n");
        } else {
            EXPECT_EQ(read_file(d / "ovu.log.1"), "old backup");
            EXPECT_EQ(fs::file_size(file), c.existing + c.line_bytes);
        }
        // Just the log and a single backup may remain, so older backups are not kept under further
        // numbers.
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2);
    }
}

TEST_F(LogTest, HandlersOnOneFileShareTheWriterAndRotateOnce) {
    get_logger().set_level(INFO);
    InitOptions main_opts = file_only(INFO);
    main_opts.log_to = "ovu";
    Logger& root = configure("", main_opts);
    InitOptions page = main_opts;
    page.fmt = "%(asctime)s %(name)-15s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s";
    Logger& module = configure("rcv1", page);

    const std::string payload(1000, 'p');
    // 2,200 payloads of 1,000 bytes pass the limit of 2,097,152 once and stay far from a second
    // time. Even numbers go through rcv1 and odd ones through the root, so two handlers take turns
    // on one file; if each kept its own idea of the size, the file would rotate at the wrong point
    // or twice.
    for (int i = 0; i < 2200; ++i) {
        (i % 2 ? root : module).info(std::to_string(i) + " " + payload);
    }
    const auto current = lines_of(read_file(dir / "logs/ovu.log"));
    const auto backup = lines_of(read_file(dir / "logs/ovu.log.1"));
    // Exactly one rotation: every line is in one of the two files, in order, none lost.
    ASSERT_EQ(current.size() + backup.size(), 2200u);
    // ... and at the boundary: the backup plus the first line of the new file reach the limit.
    EXPECT_LT(fs::file_size(dir / "logs/ovu.log.1"), MAX_LOG_BYTES);
    // The added 1 stands for the line break that lines_of strips off.
    EXPECT_GE(fs::file_size(dir / "logs/ovu.log.1") + current.front().size() + 1, MAX_LOG_BYTES);
    // Records are numbered from 0, so a backup of n lines ends with n - 1 and the new file has to
    // start with n.
    EXPECT_NE(current.front().find(std::to_string(backup.size()) + " p"), std::string::npos);
    EXPECT_NE(current.back().find("2199 p"), std::string::npos);
}

TEST_F(LogTest, ConcurrentLinesNeverInterleave) {
    InitOptions o = file_only(INFO);
    o.fmt = "%(message)s";
    o.log_to = "threads";
    Logger& a = configure("thread_a", o);
    Logger& b = configure("thread_b", o);
    std::vector<std::thread> threads;
    // Two threads share each logger and both loggers share one file, so the lines are contended
    // within a handler as well as between handlers.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i)
                (t % 2 ? a : b).info(std::string(200, static_cast<char>('a' + t)));
        });
    for (auto& th : threads) th.join();
    const auto lines = lines_of(read_file(dir / "logs/threads.log"));
    ASSERT_EQ(lines.size(), 1200u);
    // Each thread writes 200 copies of its own letter, so a line mixed from two threads cannot
    // equal 200 copies of its first character.
    for (const auto& line : lines) ASSERT_EQ(line, std::string(200, line[0]));
}

// ---------------------------------------------------------------- daily file

namespace {
// std::tm counts years from 1900 and months from 0, hence the two adjustments.
std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving time applies on that date; a
    // fixed 0 could shift the result by an hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}
}  // namespace

TEST_F(LogTest, DailyFileSwitchesAtTheFirstRecordOfAnotherDay) {
    auto now = local_time(2024, 5, 1, 23, 59, 59);
    // The clock captures `now` by reference, so assigning to it moves the handler's time without
    // waiting or rebuilding the handler.
    DailyRotatingFileHandler h("ovu", "logs", true, [&] { return now; });
    h.set_format("%(message)s", DAILY_TIME_FORMAT);
    // The name follows from the clock alone and is available before the folder or a record exists.
    EXPECT_EQ(h.getFileName(), (fs::path("logs") / "2024-05-01_ovu.log").string());
    fs::create_directory(dir / "logs");
    Record r;
    r.message = "first";
    h.handle(r);
    now = local_time(2024, 5, 2, 0, 0, 1);
    r.message = "second";
    h.handle(r);
    // A different day is what counts, not a later one. The handler returns to the first file and
    // appends, so "third" follows "first" there.
    now = local_time(2024, 5, 1, 12, 0, 0);  // clock set back a day
    r.message = "third";
    h.handle(r);
    h.close();
    EXPECT_EQ(read_file(dir / "logs/2024-05-01_ovu.log"), "first\nthird\n");
    EXPECT_EQ(read_file(dir / "logs/2024-05-02_ovu.log"), "second\n");
}

TEST_F(LogTest, FactoryDailyHandlerWritesTimeOnly) {
    // With no_date left alone, the factory picks the daily file, and the date goes into the file's
    // name.
    InitOptions o;
    o.level = INFO;
    Logger& l = configure("daily", o);
    l.info("x");
    ASSERT_EQ(std::distance(fs::directory_iterator(dir / "logs"), fs::directory_iterator()), 1);
    const fs::path file = fs::directory_iterator(dir / "logs")->path();
    EXPECT_TRUE(
        std::regex_match(file.filename().string(), std::regex(R"(\d{4}-\d\d-\d\d_daily\.log)")));
    // The name is padded to nine as in the plain file layout, but the stamp holds the time only,
    // since the file name already carries the date.
    EXPECT_TRUE(std::regex_match(
        read_file(file),
        std::regex(R"(daily     \d\d:\d\d:\d\d INFO     \[log_test\.cpp: \d+\] x\n)")));
}
