#include "helpers/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fakes/update_server.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using helpers::spawn::spawn_detached;
using helpers::spawn::SpawnError;

constexpr fs::perms OWNER_RW = fs::perms::owner_read | fs::perms::owner_write;

void write_program(const fs::path& file, const std::string& text, fs::perms perms) {
    ovu_test::write_file(file, text);
    fs::permissions(file, perms, fs::perm_options::replace);
}

// The errno a start of `argv` fails with, or 0 when it started.
int start_error(const std::vector<std::string>& argv) {
    try {
        spawn_detached(argv);
        return 0;
    } catch (const SpawnError& e) {
        EXPECT_NE(std::string(e.what()).find(argv.empty() ? "" : argv[0]), std::string::npos)
            << e.what();
        return e.code().value();
    }
}

// The program runs in the starter's folder with its environment and arguments, leads a process
// group of its own, holds none of the starter's files, and goes on after the starter has ended.
TEST(SpawnDetached, ProgramOutlivesItsStarterWithItsFolderAndEnvironment) {
    ovu_test::TempDir dir;
    const ovu_test::ScopedCwd cwd(dir.path());
    ::setenv("OVU_SPAWN_TEST", "from the starter", 1);
    write_program(dir / "program",
                  "#!/bin/sh\n"
                  "while [ ! -e go ]; do sleep 0.02; done\n"
                  "{ pwd; echo \"$OVU_SPAWN_TEST\"; echo \"$# $1\";\n"
                  "  [ \"$(cut -d' ' -f5 /proc/$$/stat)\" = \"$$\" ] && echo leader;\n"
                  "  [ -e /proc/$$/fd/$2 ] && echo inherited || echo closed; } > out.tmp\n"
                  "mv out.tmp out\n",
                  fs::perms::owner_all);
    // Not close-on-exec: only the start itself keeps it from the program.
    const int open_file = ::open((dir / "program").c_str(), O_RDONLY);
    ASSERT_GE(open_file, 3);

    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        try {
            spawn_detached({(dir / "program").string(), "one", std::to_string(open_file)});
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    ::close(open_file);
    int status = 0;
    ASSERT_EQ(::waitpid(starter, &status, 0), starter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start failed";

    ovu_test::write_file(dir / "go", "");  // the starter is gone by now
    ASSERT_TRUE(ovu_test::wait_for_file(dir / "out"));
    EXPECT_EQ(ovu_test::read_file(dir / "out"),
              fs::canonical(dir.path()).string() + "\nfrom the starter\n2 one\nleader\nclosed\n");
    ::unsetenv("OVU_SPAWN_TEST");
}

TEST(SpawnDetached, ProgramThatCannotRunIsAnErrorWithItsReason) {
    ovu_test::TempDir dir;
    const ovu_test::ScopedCwd cwd(dir.path());
    const std::string marker_script = "#!/bin/sh\necho ran > marker\n";
    write_program(dir / "not-executable", marker_script, OWNER_RW);
    // Executable, but no program and no interpreter line: a shell must not run it instead.
    write_program(dir / "plain-text", "echo ran > marker\n", fs::perms::owner_all);
    fs::create_directory(dir / "folder");
    const struct {
        const char* name;
        std::vector<std::string> argv;
        int error;
    } cases[] = {
        {"no execute permission", {(dir / "not-executable").string()}, EACCES},
        {"missing", {(dir / "missing").string()}, ENOENT},
        {"text without an interpreter line", {(dir / "plain-text").string()}, ENOEXEC},
        {"folder", {(dir / "folder").string()}, EACCES},
        {"nothing named", {}, EINVAL},
    };
    for (const auto& c : cases) EXPECT_EQ(start_error(c.argv), c.error) << c.name;
    EXPECT_FALSE(fs::exists(dir / "marker"));
}

TEST(SpawnDetached, ProgramOnANoexecFileSystemIsAnError) {
    ovu_test::TempDir dir;
    const ovu_test::NoexecMount noexec(dir / "noexec");
    if (!noexec.mounted()) GTEST_SKIP() << "no noexec file system can be mounted here";
    write_program(noexec.path() / "program", "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    EXPECT_EQ(start_error({(noexec.path() / "program").string()}), EACCES);
}

}  // namespace
